#include "support/sha256.hpp"

#include <cstdio>
#include <cstdlib>

#include <openssl/evp.h>

#include "support/hex.hpp"

namespace brinkel {

Sha256Digest sha256(std::span<std::uint8_t const> bytes)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    // With the default provider this fails only when memory runs out; there is no
    // digest to hand back then, and a made-up one would be worse than stopping.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1
        || length != digest.size()) {
        std::fputs("brinkel: SHA-256 computation failed\n", stderr);
        std::abort();
    }
    return digest;
}

Sha256Digest sha256(std::string_view bytes)
{
    return sha256(std::span(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()));
}

std::string sha256_hex(std::span<std::uint8_t const> bytes)
{
    return lower_hex(sha256(bytes));
}

std::string sha256_hex(std::string_view bytes)
{
    return lower_hex(sha256(bytes));
}

} // namespace brinkel
