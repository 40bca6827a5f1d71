/*
 * Checks how the client id and tenant are resolved from two environment variables, an explicit
 * request and built-in defaults. Each row sets or clears both variables, calls load_entra_config
 * and compares either the configuration or the refusal. The environment is shared by the whole
 * process, so scoped guards put the old values back after every row. Two further tests pin the
 * shape of the built-in client id and the fact that variables are read afresh on each call.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/entra_config.hpp"
#include "tests/infrastructure/entra/entra_test_support.hpp"

namespace brinkel::auth {
namespace {

using testing::ScopedEnvironment;

constexpr std::string_view client_id_missing = "BRINKEL_ENTRA_CLIENT_ID 가 설정되지 않았습니다";
constexpr std::string_view tenant_refused =
    "BRINKEL_ENTRA_TENANT는 organizations, tenant GUID 또는 확인된 도메인이어야 합니다";

struct Row {
    std::string_view name;
    // No value clears the variable, which differs from a blank one: an unset client id gives the
    // built-in, a blank one is refused.
    std::optional<std::string> client_variable;
    std::optional<std::string> tenant_variable;
    std::optional<std::string> requested;
    // Either the configuration or the carried text of AUTH_NOT_CONFIGURED.
    std::optional<EntraConfig> expected;
    // Filled in only by rows without an expected configuration, and compared in full.
    std::string_view refusal = {};
};

EntraConfig builtin(std::string tenant) { return {std::string(builtin_entra_client_id), std::move(tenant)}; }

// For the tenant, a request comes before the variable, and the variable before "organizations". A
// blank value falls through to the next source, but a refused one does not: requesting "common"
// fails even though the variable holds contoso.com.
TEST(EntraConfig, ResolvesClientIdAndTenant)
{
    // A DNS label may have at most 63 bytes, so these two lie on either side of the limit.
    std::string const label63(63, 'a');
    std::string const label64(64, 'a');
    // The Unicode row uses U+3000 and U+00A0, so trimming must go beyond ASCII white space.
    // \xFF\xFE is not UTF-8 and counts as unset. In the "non-ASCII letter" row the literal is
    // split because the "c" after \xBC would otherwise be read as another hex digit.
    Row const rows[] = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, builtin("organizations")},
        {"client id trimmed", "  my-client\t", std::nullopt, std::nullopt, EntraConfig{"my-client", "organizations"}},
        {"client id of Unicode spaces only", "\xE3\x80\x80 \xC2\xA0", std::nullopt, std::nullopt, std::nullopt,
         client_id_missing},
        {"client id not valid text: built-in", "\xFF\xFE", std::nullopt, std::nullopt, builtin("organizations")},
        {"client id failure wins over tenant", " ", "common", std::nullopt, std::nullopt, client_id_missing},
        {"tenant variable white space", std::nullopt, "   ", std::nullopt, builtin("organizations")},
        {"tenant variable used", std::nullopt, " contoso.com ", std::nullopt, builtin("contoso.com")},
        {"requested wins", std::nullopt, "contoso.com", "fabrikam.com", builtin("fabrikam.com")},
        {"blank request falls back", std::nullopt, "contoso.com", " \t", builtin("contoso.com")},
        {"refused request does not fall back", std::nullopt, "contoso.com", "common", std::nullopt, tenant_refused},
        {"capitalised Organizations", std::nullopt, std::nullopt, "Organizations", std::nullopt, tenant_refused},
        {"consumers", std::nullopt, std::nullopt, "consumers", std::nullopt, tenant_refused},
        {"upper-case GUID kept", std::nullopt, std::nullopt, "0F3A54C2-1B2C-4D5E-8F90-ABCDEF012345",
         builtin("0F3A54C2-1B2C-4D5E-8F90-ABCDEF012345")},
        {"GUID with a non-hex digit", std::nullopt, std::nullopt, "0g3a54c2-1b2c-4d5e-8f90-abcdef012345", std::nullopt,
         tenant_refused},
        {"GUID without dashes", std::nullopt, std::nullopt, "0f3a54c21b2c4d5e8f90abcdef012345", std::nullopt,
         tenant_refused},
        {"trailing dot", std::nullopt, std::nullopt, "contoso.com.", std::nullopt, tenant_refused},
        {"label of 63", std::nullopt, std::nullopt, label63 + ".com", builtin(label63 + ".com")},
        {"label of 64", std::nullopt, std::nullopt, label64 + ".com", std::nullopt, tenant_refused},
        {"label starting with dash", std::nullopt, std::nullopt, "-contoso.com", std::nullopt, tenant_refused},
        {"label ending with dash", std::nullopt, std::nullopt, "contoso-.com", std::nullopt, tenant_refused},
        {"inner dash", std::nullopt, std::nullopt, "my-org.co.uk", builtin("my-org.co.uk")},
        {"underscore", std::nullopt, std::nullopt, "con_toso.com", std::nullopt, tenant_refused},
        {"non-ASCII letter", std::nullopt, std::nullopt, "b\xC3\xBC" "cher.de", std::nullopt, tenant_refused},
        {"refused variable", std::nullopt, "common", std::nullopt, std::nullopt, tenant_refused},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Named and inside the loop: the guards last for one row, while an unnamed temporary would
        // restore the variable before the call.
        ScopedEnvironment const client(entra_client_id_variable, row.client_variable);
        ScopedEnvironment const tenant(entra_tenant_variable, row.tenant_variable);
        // The view points into the row, which outlives the call.
        auto const config = load_entra_config(row.requested ? std::optional<std::string_view>(*row.requested)
                                                            : std::nullopt);
        if (row.expected) {
            // The streamed text is evaluated only when the assertion fails, so error() is not
            // touched on a good result.
            ASSERT_TRUE(config) << config.error().text();
            EXPECT_EQ(config->client_id, row.expected->client_id);
            EXPECT_EQ(config->tenant, row.expected->tenant);
        } else {
            ASSERT_FALSE(config) << config->tenant;
            EXPECT_EQ(config.error().kind(), AppErrorKind::auth_not_configured);
            EXPECT_EQ(config.error().text(), row.refusal);
        }
    }
}

TEST(EntraConfig, BuiltInClientIdIsAGuid)
{
    ASSERT_EQ(builtin_entra_client_id.size(), 36u);
    // In the 8-4-4-4-12 layout the dashes fall at 8, 13, 18 and 23. The size is asserted first so
    // that these indexes are in range.
    for (std::size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(builtin_entra_client_id[i], '-');
}

TEST(EntraConfig, ReadsTheVariablesAtEveryCall)
{
    ScopedEnvironment const client(entra_client_id_variable, std::nullopt);
    // Saves the original value at construction, so its destructor also undoes the direct setenv
    // below.
    ScopedEnvironment tenant(entra_tenant_variable, "contoso.com");
    ASSERT_EQ(load_entra_config(std::nullopt)->tenant, "contoso.com");
    ::setenv(entra_tenant_variable, "fabrikam.com", 1);
    // A value cached by the first call would still give contoso.com here.
    EXPECT_EQ(load_entra_config(std::nullopt)->tenant, "fabrikam.com");
}

} // namespace
} // namespace brinkel::auth
