/*
 * Makes the random state and the PKCE verifier with its challenge, all as unpadded URL-safe Base64
 * that needs no escaping in a query.
 */
#include "infrastructure/auth/entra_pkce/pkce_values.hpp"

#include <array>
#include <cstdint>

#include "support/base64.hpp"
#include "support/random.hpp"
#include "support/sha256.hpp"

namespace brinkel::auth {
namespace {

// Base64 carries six bits a character, so 48 bytes give 64 characters, within PKCE's range of 43
// to 128.
template <std::size_t Count>
std::string random_url_safe_text()
{
    std::array<std::uint8_t, Count> bytes{};
    fill_random_bytes(bytes);
    auto text = base64_encode(bytes, Base64Alphabet::url_safe, Base64Padding::unpadded);
    bytes.fill(0);
    return text;
}

} // namespace

std::string pkce_new_state() { return random_url_safe_text<16>(); }

PkcePair pkce_new_verifier_and_challenge()
{
    PkcePair pair;
    pair.verifier = random_url_safe_text<48>();
    // Hashes the verifier's text, not the random bytes behind it.
    pair.challenge = pkce_challenge_for(pair.verifier);
    return pair;
}

std::string pkce_challenge_for(std::string_view verifier)
{
    auto const digest = sha256(verifier);
    return base64_encode(digest, Base64Alphabet::url_safe, Base64Padding::unpadded);
}

} // namespace brinkel::auth
