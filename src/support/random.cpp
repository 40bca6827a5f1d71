#include "support/random.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <openssl/rand.h>

#include "support/hex.hpp"

namespace brinkel {

void fill_random_bytes(std::span<std::uint8_t> out)
{
    std::size_t filled = 0;
    while (filled < out.size()) {
        auto const chunk = std::min<std::size_t>(out.size() - filled, INT_MAX);
        // Fails only when the system's entropy source is unusable; carrying on with
        // guessable keys and identifiers would be worse than stopping.
        if (RAND_bytes(out.data() + filled, static_cast<int>(chunk)) != 1) {
            std::fputs("brinkel: the secure random generator failed\n", stderr);
            std::abort();
        }
        filled += chunk;
    }
}

std::vector<std::uint8_t> random_bytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    fill_random_bytes(bytes);
    return bytes;
}

std::string generate_random_id()
{
    std::array<std::uint8_t, 16> bits{};
    fill_random_bytes(bits);
    return lower_hex(bits);
}

} // namespace brinkel
