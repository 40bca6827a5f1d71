/*
 * Checks the exact JSON text that account, login result, workspace selection and project payloads
 * turn into. Domain values go through a mapping function to a DTO, json::write_json turns the DTO
 * into text, and the text is compared with a literal. Because text is compared, key order, spacing
 * and escaping matter as much as the values. The account tests start from fresh copies of one
 * fixture, so a change to it must be matched in the literals.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application/commands/payloads/account_payloads.hpp"
#include "support/json/writer.hpp"

namespace brinkel::commands {
namespace {

// session_only is not set here, so the false expected in the JSON comes from the member's default.
Account signed_in_account()
{
    return {
        .id = "a1b2",
        .display_name = "Kim \"K\"",
        .auth_method = AuthMethod::entra_pkce,
        .organizations = {
            {.name = "contoso", .id = "org-1", .url = "https://dev.azure.com/contoso/"},
            {.name = "fabrikam", .id = "fabrikam", .url = "https://dev.azure.com/fabrikam"},
        },
        .offline = false,
    };
}

TEST(AccountPayloads, AccountAndSignInResultAreWrittenKeyForKey)
{
    constexpr std::string_view account_json =
        R"({"id":"a1b2","displayName":"Kim \"K\"","authMethod":"entra_pkce","organizations":[)"
        R"({"name":"contoso","id":"org-1","url":"https://dev.azure.com/contoso/"},)"
        R"({"name":"fabrikam","id":"fabrikam","url":"https://dev.azure.com/fabrikam"}],"offline":false,"sessionOnly":false})";
    EXPECT_EQ(json::write_json(account_dto_from_account(signed_in_account())), account_json);
    Account offline = signed_in_account();
    offline.offline = true;
    // The full text is already pinned above, so comparing the tail is enough to show that this
    // flag reaches its own key and leaves its neighbour false.
    EXPECT_TRUE(json::write_json(account_dto_from_account(offline)).ends_with(R"(,"offline":true,"sessionOnly":false})"));
    Account session_only = signed_in_account();
    session_only.session_only = true;
    EXPECT_TRUE(json::write_json(account_dto_from_account(session_only)).ends_with(R"(,"offline":false,"sessionOnly":true})"));
    // The login result nests the same account text unchanged behind the success state.
    EXPECT_EQ(json::write_json(login_result_dto_from_account(signed_in_account())),
        R"({"state":"success","account":)" + std::string(account_json) + "}");
}

TEST(AccountPayloads, AuthMethodIsWrittenAsItsWord)
{
    struct Case {
        AuthMethod method;
        std::string_view word;
    };
    Case const cases[] = {
        {AuthMethod::entra_device_code, "entra_device_code"},
        {AuthMethod::entra_pkce, "entra_pkce"},
        {AuthMethod::pat, "pat"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.word);
        Account account = signed_in_account();
        account.auth_method = row.method;
        // Clearing the list keeps the literal short and also shows that an empty list is written
        // as [], not null.
        account.organizations.clear();
        EXPECT_EQ(json::write_json(account_dto_from_account(account)),
            R"({"id":"a1b2","displayName":"Kim \"K\"","authMethod":")" + std::string(row.word)
                + R"(","organizations":[],"offline":false,"sessionOnly":false})");
    }
}

TEST(AccountPayloads, NobodySignedInAndNoSavedWorkspaceAnswerNull)
{
    // An empty optional becomes the bare word null as the whole document, not an object with empty
    // keys.
    EXPECT_EQ(json::write_json(std::optional<AccountDto>{}), "null");
    EXPECT_EQ(json::write_json(std::optional<WorkspaceSelectionDto>{}), "null");
    EXPECT_EQ(json::write_json(std::optional<WorkspaceSelectionDto>{WorkspaceSelectionDto{"org-1", "p1"}}),
        R"({"organizationId":"org-1","projectId":"p1"})");
}

TEST(AccountPayloads, ProjectsNameTheOrganisationTheyWereListedFor)
{
    std::vector<ProjectDto> projects;
    for (auto const& project : std::vector<OrganizationProject>{{"p1", "Alpha", "contoso"}, {"p2", "Beta", "contoso"}})
        projects.push_back(project_dto_from_project(project));
    EXPECT_EQ(json::write_json(projects),
        R"([{"id":"p1","name":"Alpha","orgName":"contoso"},{"id":"p2","name":"Beta","orgName":"contoso"}])");
}

} // namespace
} // namespace brinkel::commands
