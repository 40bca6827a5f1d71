#pragma once

#include <string_view>

#include <cstddef>

namespace brinkel::session {

// The service allows 50 characters; the margin leaves room for names in other scripts. The
// name is kept in the credential store's index, read at every sign-in.
inline constexpr std::size_t max_pat_organization_bytes = 256;

// Whether a (trimmed) organisation name may key a personal access token. The name becomes
// a credential-store key beside the store's own "@index" and "@entra" and a URL segment,
// so it must not be blank, longer than the bound, "." or "..", begin with "@", or hold "::",
// "/", "\", "?", "#", "%" or a control character (C0, DEL or C1).
bool is_acceptable_pat_organization(std::string_view organization);

} // namespace brinkel::session
