#pragma once

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace brinkel::http {

// The base addresses of the services the program talks to; every path and query is
// appended by the caller.
struct ServiceEndpoints {
    std::string organization_base; // Azure DevOps organisations; ends with "/"
    std::string profile_base;      // profile and accounts; no trailing "/"
    std::string authority;         // Microsoft Entra ID; no trailing "/"
    std::string update_manifest;   // the release manifest of this platform, a whole address

    bool operator==(ServiceEndpoints const&) const = default;
};

// The published addresses of the real services.
ServiceEndpoints public_service_endpoints();

// Reads {"organization_base": …, "profile_base": …, "authority": …, "update_manifest": …}:
// the first three required, no other key, each an http or https address, only the first
// ending with "/"; without "update_manifest" the published one stays.
Result<ServiceEndpoints> parse_service_endpoints(std::string_view json_text);

// The addresses this process uses, fixed at the first call. Only a build with test hooks
// lets BRINKEL_TEST_ENDPOINTS replace them (a malformed value stops the process); any other
// build never looks at the environment, so no setting can send a token elsewhere.
ServiceEndpoints const& service_endpoints();

} // namespace brinkel::http
