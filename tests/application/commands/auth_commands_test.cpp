/*
 * Runs account commands by name with JSON arguments and checks both the answer and what reached a
 * fake account object. Each test builds its own Rig, presets a result on the fake where the
 * command needs one, and then compares the outcome, which is either JSON text or an error.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/commands/session_commands_support.hpp"

namespace brinkel {
namespace {

using testing::FakeAccounts;
using testing::outcome_code;

struct Rig {
    // Held here by its concrete type and also placed in state.account, so a test can preset
    // results and read recorded calls on the same object the command uses.
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    AppState state;

    Rig() { state.account = accounts; }

    CommandOutcome run(std::string_view name, nlohmann::json arguments = nlohmann::json::object())
    {
        return testing::run_command(name, std::move(arguments), state);
    }
};

// Matched as exact text, so key order and spacing count; it has to stay in step with
// testing::dana().
constexpr std::string_view dana_dto
    = R"({"id":"user-1","displayName":"Dana","authMethod":"pat","organizations":[{"name":"contoso","id":"org-1","url":"https://dev.azure.com/contoso"}],"offline":false,"sessionOnly":false})";

TEST(GetAccountCommand, NullWhenSignedOutElseTheAccount)
{
    Rig rig;
    EXPECT_EQ(rig.run("get_account"), "null");
    rig.accounts->account = std::optional(testing::dana());
    EXPECT_EQ(rig.run("get_account"), dana_dto);
}

TEST(LoginCommands, AnswerTheLoginResultAndPassArgumentsUntouched)
{
    Rig rig;
    rig.accounts->sign_in_result = testing::dana();
    auto const answer = rig.run("login_with_pat", {{"org", "  contoso "}, {"pat", " token "}});
    EXPECT_EQ(answer, R"({"state":"success","account":)" + std::string(dana_dto) + "}");
    // Stops the test on a wrong count, because the next lines index element 0.
    ASSERT_EQ(rig.accounts->pat_logins.size(), 1u);
    EXPECT_EQ(rig.accounts->pat_logins[0].first, "  contoso ");
    EXPECT_TRUE(rig.accounts->pat_logins[0].second == " token ");

    struct Row {
        char const* name;
        nlohmann::json arguments;
        std::optional<std::string> tenant;
    };
    // An absent key and an explicit null both arrive as nullopt, while "" stays a present but
    // empty string.
    std::vector<Row> const rows{
        {"absent", nlohmann::json::object(), std::nullopt},
        {"null", {{"tenant", nullptr}}, std::nullopt},
        {"empty", {{"tenant", ""}}, std::string()},
        {"given", {{"tenant", "contoso.com"}}, std::string("contoso.com")},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The fake appends across calls, so without this the second row would see two entries
        // instead of one.
        rig.accounts->tenants.clear();
        EXPECT_EQ(outcome_code(rig.run("start_pkce_login", row.arguments)), "success");
        EXPECT_EQ(rig.accounts->tenants, (std::vector<std::optional<std::string>>{row.tenant}));
    }
}

TEST(LoginCommands, RepositoryErrorsBecomeCommandErrors)
{
    Rig rig;
    rig.accounts->sign_in_result = std::unexpected(AppError(AppErrorKind::auth_pat_invalid));
    EXPECT_EQ(outcome_code(rig.run("login_with_pat", {{"org", "contoso"}, {"pat", ""}})), "AUTH_PAT_INVALID");
    rig.accounts->sign_in_result = std::unexpected(AppError(AppErrorKind::auth_login_in_progress));
    EXPECT_EQ(outcome_code(rig.run("start_pkce_login")), "AUTH_LOGIN_IN_PROGRESS");
}

TEST(LoginCommands, AMissingPatIsTheShellsArgumentError)
{
    Rig rig;
    auto const answer = rig.run("login_with_pat", {{"org", "contoso"}});
    // These two asserts guard the reads of error() and the dereference of refusal_text() below.
    ASSERT_FALSE(answer.has_value());
    ASSERT_TRUE(answer.error().is_refusal());
    EXPECT_EQ(*answer.error().refusal_text(),
              "invalid args `pat` for command `login_with_pat`: command login_with_pat missing required key pat");
    // The refusal comes before any login call, so the fake has recorded nothing.
    EXPECT_TRUE(rig.accounts->pat_logins.empty());
}

TEST(LoginCommands, CancelAnswersNull)
{
    Rig rig;
    EXPECT_EQ(rig.run("cancel_pkce_login"), "null");
    EXPECT_EQ(rig.accounts->cancels, 1);
}

} // namespace
} // namespace brinkel
