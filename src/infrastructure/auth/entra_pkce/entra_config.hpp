#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::auth {

// The public client that Microsoft's developer tools use for Azure DevOps; its registration
// accepts loopback redirects, so sign-in works without an app registration of the user's.
inline constexpr std::string_view builtin_entra_client_id = "872cd9fa-d31f-45e0-9eab-6e460a02d1f1";
inline constexpr std::string_view default_entra_tenant = "organizations";

inline constexpr char const* entra_client_id_variable = "BRINKEL_ENTRA_CLIENT_ID";
inline constexpr char const* entra_tenant_variable = "BRINKEL_ENTRA_TENANT";

// Which Entra application and tenant a sign-in or refresh talks to.
struct EntraConfig {
    std::string client_id; // trimmed, never empty
    std::string tenant;    // trimmed, an accepted tenant, letter case as given

    bool operator==(EntraConfig const&) const = default;
};

// Reads both variables afresh on every call. The client id is settled first, so its
// failure wins over a bad tenant. A refused requested tenant never falls back to the
// variable. Fails only with AUTH_NOT_CONFIGURED.
Result<EntraConfig> load_entra_config(std::optional<std::string_view> requested_tenant);

} // namespace brinkel::auth
