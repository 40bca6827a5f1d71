/*
 * Supplies the process with one fixed set of service addresses. The published set is the default
 * and also the base that parsed JSON is laid over. A key table drives the parser, which rejects
 * the whole document at the first problem, so callers get a complete set or an error. With test
 * hooks built in, the first request for the addresses may take them from the environment.
 */
#include "infrastructure/http/service_endpoints.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/json/value_tree.hpp"

namespace brinkel::http {
namespace {

// One row per accepted JSON key; the member pointer lets a single loop check and store every
// address. A new field of ServiceEndpoints needs a row here before JSON can set it.
struct EndpointKey {
    std::string_view name;
    std::string ServiceEndpoints::*member;
    bool ends_with_slash;
    bool required;
};

constexpr std::array<EndpointKey, 4> endpoint_keys{{
    {"organization_base", &ServiceEndpoints::organization_base, true, true},
    {"profile_base", &ServiceEndpoints::profile_base, false, true},
    {"authority", &ServiceEndpoints::authority, false, true},
    // Test tools that know nothing of updates keep sending the first three only.
    {"update_manifest", &ServiceEndpoints::update_manifest, false, false},
}};

AppError endpoints_error(std::string_view what)
{
    return AppError::internal(fmt::format("service endpoints: {}", what));
}

bool is_web_address(std::string_view text)
{
    for (std::string_view const scheme : {"http://", "https://"})
        if (text.starts_with(scheme) && text.size() > scheme.size())
            return true;
    return false;
}

#ifdef BRINKEL_TEST_HOOKS
ServiceEndpoints endpoints_from_environment()
{
    char const* const text = std::getenv("BRINKEL_TEST_ENDPOINTS");
    if (!text)
        return public_service_endpoints();
    // A set variable must hold the full JSON document, not a single address.
    auto endpoints = parse_service_endpoints(text);
    if (!endpoints) {
        // A test pointed at nowhere must not quietly run against the real services.
        std::fprintf(stderr, "BRINKEL_TEST_ENDPOINTS: %s\n", std::string(endpoints.error().text()).c_str());
        std::abort();
    }
    return std::move(*endpoints);
}
#endif

} // namespace

ServiceEndpoints public_service_endpoints()
{
    return {
        .organization_base = "https://dev.azure.com/",
        .profile_base = "https://app.vssps.visualstudio.com",
        .authority = "https://login.microsoftonline.com",
        .update_manifest = "https://releases.talmerc.com/brinkel/linux-x86_64/latest.json",
    };
}

Result<ServiceEndpoints> parse_service_endpoints(std::string_view json_text)
{
    auto const parsed = json::parse_json_document(json_text);
    if (!parsed || !parsed->is_object())
        return std::unexpected(endpoints_error("not a JSON object"));
    auto const& value = *parsed;
    // Runs before the values are read, so a misspelt "authorty" is reported as an unknown key, not
    // as a missing "authority".
    for (auto const& item : value.items()) {
        bool known = false;
        for (auto const& key : endpoint_keys)
            known = known || item.key() == key.name;
        if (!known)
            return std::unexpected(endpoints_error(fmt::format("unknown key {}", item.key())));
    }
    // Starts from the published set so that a skipped optional key keeps a usable address.
    ServiceEndpoints endpoints = public_service_endpoints();
    for (auto const& key : endpoint_keys) {
        auto const found = value.find(key.name);
        // Only absence is excused: an optional key that is present must still pass every check
        // below.
        if (found == value.end() && !key.required)
            continue;
        if (found == value.end() || !found->is_string())
            return std::unexpected(endpoints_error(fmt::format("{} must be a text", key.name)));
        auto const& address = found->get_ref<std::string const&>();
        if (!is_web_address(address))
            return std::unexpected(endpoints_error(fmt::format("{} must be an http or https address", key.name)));
        if (address.ends_with('/') != key.ends_with_slash)
            return std::unexpected(endpoints_error(
                fmt::format("{} must {} with \"/\"", key.name, key.ends_with_slash ? "end" : "not end")));
        endpoints.*key.member = address;
    }
    return endpoints;
}

ServiceEndpoints const& service_endpoints()
{
#ifdef BRINKEL_TEST_HOOKS
    // Initialised once even when several threads make the first call together; changing the
    // variable afterwards has no effect, and the returned reference stays valid until the statics
    // are destroyed at exit.
    static ServiceEndpoints const endpoints = endpoints_from_environment();
#else
    static ServiceEndpoints const endpoints = public_service_endpoints();
#endif
    return endpoints;
}

} // namespace brinkel::http
