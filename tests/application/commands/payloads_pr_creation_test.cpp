/*
 * Pins the JSON for creating a pull request: readiness answers, attempt states, branch lists and
 * the short names of branches. Readiness and attempts come in several variants, and the state key
 * is written first so that a reader can tell which other keys follow. Readiness and branch lists
 * go through json::write_json, whereas attempts use their own writer, which embeds an error in the
 * same text form the error has alone. Shared fixtures feed several tests, and their literals must
 * change with them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application/commands/command_error.hpp"
#include "application/commands/payloads/pr_creation_payloads.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// The id is the largest value 32 unsigned bits can hold, so passing it through a signed 32-bit
// type would show up as a different number. The quotes in the project name test escaping.
PrCreationPrRef created_pr()
{
    return {.repo_id = "3f2b0000-0000-4000-8000-00000000000a", .repo_name = "app", .project_id = "p1",
        .project_name = "Project \"One\"", .pr_id = 4294967295u};
}

// The expected text for created_pr(), spliced into larger literals below. The id comes first here,
// unlike the member order in the fixture.
constexpr std::string_view created_pr_json =
    R"({"prId":4294967295,"repoId":"3f2b0000-0000-4000-8000-00000000000a","repoName":"app","projectId":"p1",)"
    R"("projectName":"Project \"One\""})";

PrCreationReadiness stored_readiness()
{
    // The source commit mixes upper and lower case, and the expected texts repeat it unchanged, so
    // normalising the case would fail these tests.
    PrCreationReadiness readiness;
    readiness.source_branch = {.ref_name = "refs/heads/feature/x",
        .commit_id = "ABCDEF0123456789abcdef0123456789ABCDEF01", .is_default = false, .is_locked = false};
    readiness.target_branch = {.ref_name = "refs/heads/main",
        .commit_id = "0123456789abcdef0123456789abcdef01234567", .is_default = true, .is_locked = true};
    return readiness;
}

TEST(PrCreationPayloads, ReadinessVariantsNameTheirStateFirst)
{
    struct Case {
        std::string name;
        PrCreationReadinessDto readiness;
        std::string json;
    };
    std::vector<PrCreationPrRef> const prs{created_pr()};
    // The ready variant takes just the two commit ids from the stored readiness; the branch names
    // do not appear. Its expiry keeps nine fraction digits, since fewer would lose 123456789
    // nanoseconds.
    Case const cases[] = {
        {"ready",
         pr_creation_ready_dto("0123456789abcdef0123456789abcdef", instant("2025-03-01T09:06:07.123456789Z"),
             stored_readiness(), 3),
         R"({"state":"ready","readinessId":"0123456789abcdef0123456789abcdef",)"
         R"("expiresAt":"2025-03-01T09:06:07.123456789+00:00","sourceCommitId":"ABCDEF0123456789abcdef0123456789ABCDEF01",)"
         R"("targetCommitId":"0123456789abcdef0123456789abcdef01234567","aheadCount":3})"},
        {"existing", pr_creation_existing_readiness_dto(prs),
         R"({"state":"existing","prs":[)" + std::string(created_pr_json) + "]}"},
        {"blocked same ref", pr_creation_blocked_readiness_dto(PrCreationBlockedReason::same_ref),
         R"({"state":"blocked","reason":"same_ref"})"},
        {"blocked repository", pr_creation_blocked_readiness_dto(PrCreationBlockedReason::repository_unavailable),
         R"({"state":"blocked","reason":"repository_unavailable"})"},
        {"blocked branch", pr_creation_blocked_readiness_dto(PrCreationBlockedReason::branch_missing),
         R"({"state":"blocked","reason":"branch_missing"})"},
        {"blocked commits", pr_creation_blocked_readiness_dto(PrCreationBlockedReason::no_new_commits),
         R"({"state":"blocked","reason":"no_new_commits"})"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(json::write_json(row.readiness), row.json);
    }
}

TEST(PrCreationPayloads, AttemptStatesNameTheirStateThenTheAttempt)
{
    // A failure holds either an application error or a refusal, and both convert to it implicitly.
    // The first is used for the rejected state and the second for the not-sent state.
    PrCreationFailure const rate_limited = AppError::ado_rate_limited(90);
    PrCreationFailure const branch_changed = PrCreationRefusal::branch_changed;
    struct Case {
        std::string name;
        PrCreationAttemptState state;
        std::string json;
    };
    // In the rejected row the 90 seconds must appear twice, as a number in hintArgs and inside the
    // hint text. The refusal has no hint: hintKey and hintArgs are left out altogether, while hint
    // stays as null. The existing row lists the same pull request twice and expects both, so
    // duplicates are not merged.
    Case const cases[] = {
        {"submitting", PrCreationSubmitting{"a1"}, R"({"state":"submitting","attemptId":"a1"})"},
        {"created", PrCreationCreatedState{"a1", created_pr(), true},
         R"({"state":"created","attemptId":"a1","pr":)" + std::string(created_pr_json) + R"(,"refreshRequired":true})"},
        {"existing", PrCreationExistingState{"a1", {created_pr(), created_pr()}},
         R"({"state":"existing","attemptId":"a1","prs":[)" + std::string(created_pr_json) + ","
             + std::string(created_pr_json) + "]}"},
        {"unknown, never checked", PrCreationUnknownState{"a1", std::nullopt, false},
         R"({"state":"unknown","attemptId":"a1","checkedAt":null,"noMatchObserved":false})"},
        {"unknown, checked", PrCreationUnknownState{"a1", instant("2025-03-01T09:05:07.250Z"), true},
         R"({"state":"unknown","attemptId":"a1","checkedAt":"2025-03-01T09:05:07.250+00:00","noMatchObserved":true})"},
        {"rejected", PrCreationRejectedState{"a1", rate_limited},
         R"({"state":"rejected","attemptId":"a1","error":{"messageKey":"errors.ADO_RATE_LIMITED",)"
         R"("hintKey":"errors.retryAfter","hintArgs":{"seconds":90},"code":"ADO_RATE_LIMITED",)"
         R"("message":"요청 한도를 초과했습니다","retryable":true,"hint":"90초 후 다시 시도됩니다."}})"},
        {"not sent", PrCreationNotSentState{"a1", branch_changed},
         R"({"state":"not_sent","attemptId":"a1","error":{"messageKey":"errors.PR_CREATION_BRANCH_CHANGED",)"
         R"("code":"PR_CREATION_BRANCH_CHANGED","message":"PR 생성 요청을 확인해 주세요","retryable":false,"hint":null}})"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto const text = write_pr_creation_attempt_dto(pr_creation_attempt_dto_from_state(row.state));
        EXPECT_EQ(text, row.json);
        // Parsing the text as well catches a literal that repeats the same malformed JSON as the
        // writer.
        EXPECT_TRUE(nlohmann::json::accept(text));
    }
}

TEST(PrCreationPayloads, NestedErrorIsTheErrorsOwnTextForm)
{
    // The quotes in the scope name would break the outer object if the nested text were not
    // escaped correctly, and would come out wrong if it were escaped twice.
    AppError const error = AppError::ado_forbidden("Code (Read \"& Write\")");
    auto const text = write_pr_creation_attempt_dto(pr_creation_attempt_dto_from_state(PrCreationRejectedState{"a1", error}));
    // The expected error is produced by the code that writes a command error alone, so this test
    // checks that the two forms agree, not what the wording is.
    EXPECT_EQ(text, R"({"state":"rejected","attemptId":"a1","error":)" + command_error_to_json_text(map_app_error(error)) + "}");
}

TEST(PrCreationPayloads, BranchShortNameDropsEveryLeadingHeadsPrefix)
{
    struct Case {
        std::string_view ref_name;
        std::string_view short_name;
    };
    // The prefix is removed repeatedly, but just from the front: refs/heads/refs/heads/x becomes
    // x, while the inner refs/heads/ in the second row stays. The match is case-sensitive, other
    // kinds of ref pass through whole, and a bare prefix leaves an empty name.
    Case const cases[] = {
        {"refs/heads/main", "main"},
        {"refs/heads/feature/refs/heads/x", "feature/refs/heads/x"},
        {"refs/heads/refs/heads/x", "x"},
        {"refs/heads/", ""},
        {"refs/tags/v1", "refs/tags/v1"},
        {"Refs/heads/main", "Refs/heads/main"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.ref_name);
        EXPECT_EQ(pr_creation_branch_short_name(row.ref_name), row.short_name);
    }
}

TEST(PrCreationPayloads, BranchListIsWrittenKeyForKey)
{
    auto const readiness = stored_readiness();
    // The target is put before the source, and the output must keep that order.
    std::vector<PrCreationBranch> const branches{readiness.target_branch, readiness.source_branch};
    // Stops after the comma that follows the array, so that each check can add its own nextCursor
    // and the closing brace.
    std::string const branches_json = R"({"branches":[{"refName":"refs/heads/main","name":"main",)"
                                      R"("commitId":"0123456789abcdef0123456789abcdef01234567","isDefault":true,)"
                                      R"("isLocked":true},{"refName":"refs/heads/feature/x","name":"feature/x",)"
                                      R"("commitId":"ABCDEF0123456789abcdef0123456789ABCDEF01","isDefault":false,)"
                                      R"("isLocked":false}],)";
    EXPECT_EQ(json::write_json(pr_creation_branch_list_dto(branches, std::nullopt)), branches_json + R"("nextCursor":null})");
    EXPECT_EQ(json::write_json(pr_creation_branch_list_dto(branches, "c0ffee")), branches_json + R"("nextCursor":"c0ffee"})");
}

} // namespace
} // namespace brinkel::commands
