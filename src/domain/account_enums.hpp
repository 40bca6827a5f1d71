#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// How the user signed in. No sign-in flow creates entra_device_code; it only comes back
// from a stored sign-in written with that word.
enum class AuthMethod : std::uint8_t { entra_device_code, entra_pkce, pat };

// The `kind` tag of a stored sign-in.
enum class CredentialKind : std::uint8_t { pat, entra };

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<AuthMethod> {
    static constexpr std::array<std::string_view, 3> words{"entra_device_code", "entra_pkce", "pat"};
};
static_assert(one_word_per_enumerator<AuthMethod>);

template <>
struct EnumTraits<CredentialKind> {
    static constexpr std::array<std::string_view, 2> words{"pat", "entra"};
};
static_assert(one_word_per_enumerator<CredentialKind>);

} // namespace brinkel::json
