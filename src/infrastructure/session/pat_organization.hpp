#pragma once

#include <string_view>

namespace brinkel::session {

// Whether a (trimmed) organisation name may key a personal access token. The name becomes
// a credential-store key beside the store's own "@index" and "@entra" and a URL segment,
// so it must not be blank, begin with "@", or hold "::", "/", "\", "?", "#", "%" or a
// control character (C0, DEL or C1).
bool is_acceptable_pat_organization(std::string_view organization);

} // namespace brinkel::session
