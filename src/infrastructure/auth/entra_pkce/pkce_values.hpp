#pragma once

#include <string>
#include <string_view>

namespace brinkel::auth {

// Secrets of one sign-in: never logged, never part of an error text.
struct PkcePair {
    std::string verifier;  // 64 characters: 48 random bytes, URL-safe Base64 without padding
    std::string challenge; // 43 characters: S256 of the verifier
};

// 22 characters: 16 random bytes, URL-safe Base64 without padding.
std::string pkce_new_state();

PkcePair pkce_new_verifier_and_challenge();

// The S256 transform: URL-safe, unpadded Base64 of the SHA-256 of the verifier's ASCII bytes.
std::string pkce_challenge_for(std::string_view verifier);

} // namespace brinkel::auth
