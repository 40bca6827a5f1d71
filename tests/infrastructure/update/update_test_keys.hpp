/*
 * Loads key fixtures as text and signs messages with them through OpenSSL. A signature starts as
 * the PEM text of the private key, which is parsed into a key, used to sign in one step, and
 * encoded as Base64. Failures come back as an empty string, so a caller sees them as a signature
 * that does not match.
 */
#pragma once

// The key pairs of the fixtures and signing with them, for the update tests.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "support/base64.hpp"

namespace brinkel::update::testing {

inline std::string fixture_text(std::string_view name)
{
    // A file that cannot be opened yields an empty string and no error.
    std::ifstream file(std::string(BRINKEL_UPDATE_KEYS) + "/" + std::string(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The standard Base64 of the Ed25519 signature of `message` by the private key in the fixture.
inline std::string sign_with(std::string_view private_key_file, std::string_view message)
{
    auto const pem = fixture_text(private_key_file);
    // The BIO reads pem's own memory without copying it, so pem must be declared first and outlive
    // it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                             &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 hashes the message itself; naming a digest
    // makes the init fail.
    if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    // An Ed25519 signature is 64 bytes.
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<unsigned char const*>(message.data()), message.size())
        != 1)
        return {};
    return base64_encode(std::string_view(signature.data(), length));
}

inline std::string test_public_key() { return fixture_text("test_update_key.pub.pem"); }

} // namespace brinkel::update::testing
