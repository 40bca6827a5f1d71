/*
 * Settles which client and tenant a sign-in uses, from the caller's request, environment variables
 * and built-in defaults. Values are trimmed first, and the tenant is then checked by its form
 * alone. The result owns its strings, as the views used on the way may point into the environment
 * or the caller's text.
 */
#include "infrastructure/auth/entra_pkce/entra_config.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "domain/white_space.hpp"
#include "infrastructure/http/utf8_lossy.hpp"

namespace brinkel::auth {
namespace {


// A variable that is not set, or whose bytes are not text, counts as absent.
std::optional<std::string_view> text_variable(char const* name)
{
    char const* const value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    std::string_view const text(value);
    if (http::decode_utf8_lossy(text).replaced)
        return std::nullopt;
    return text;
}

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_ascii_alphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The dashes split 36 characters into groups of 8, 4, 4, 4 and 12, which puts them at indexes 8,
// 13, 18 and 23.
bool is_guid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool const dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_place ? text[i] != '-' : !is_hex_digit(text[i]))
            return false;
    }
    return true;
}

// 63 is the DNS limit for one label; a dash may stand inside it but not at either end.
bool is_domain_label(std::string_view label)
{
    if (label.empty() || label.size() > 63)
        return false;
    if (!is_ascii_alphanumeric(label.front()) || !is_ascii_alphanumeric(label.back()))
        return false;
    for (char const c : label)
        if (!is_ascii_alphanumeric(c) && c != '-')
            return false;
    return true;
}

// "example.com" has two labels and passes. "example" has one and fails, and "example." fails on
// the empty label after the dot.
bool is_domain(std::string_view text)
{
    std::size_t labels = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t const dot = text.find('.', start);
        if (!is_domain_label(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        ++labels;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return labels >= 2;
}

bool is_acceptable_tenant(std::string_view tenant)
{
    // A lone word without a dot, such as organizations, fails is_domain, so the default needs its
    // own test.
    return tenant == default_entra_tenant || is_guid(tenant) || is_domain(tenant);
}

} // namespace

Result<EntraConfig> load_entra_config(std::optional<std::string_view> requested_tenant)
{
    // The built-in id stands in for an absent variable, not a blank one: a variable of spaces is
    // trimmed to nothing and fails below.
    std::string_view const client_id =
        trim_white_space(text_variable(entra_client_id_variable).value_or(builtin_entra_client_id));
    if (client_id.empty())
        return std::unexpected(
            AppError::auth_not_configured(fmt::format("{} 가 설정되지 않았습니다", entra_client_id_variable)));

    std::string_view tenant = default_entra_tenant;
    std::string_view const requested = trim_white_space(requested_tenant.value_or(std::string_view{}));
    std::string_view const configured = trim_white_space(text_variable(entra_tenant_variable).value_or(""));
    // The request comes before the variable, and a blank one counts as not given. If the chosen
    // tenant fails the check, the call fails; the next source is not tried.
    if (!requested.empty())
        tenant = requested;
    else if (!configured.empty())
        tenant = configured;
    if (!is_acceptable_tenant(tenant))
        return std::unexpected(AppError::auth_not_configured(
            fmt::format("{}는 organizations, tenant GUID 또는 확인된 도메인이어야 합니다", entra_tenant_variable)));

    return EntraConfig{.client_id = std::string(client_id), .tenant = std::string(tenant)};
}

} // namespace brinkel::auth
