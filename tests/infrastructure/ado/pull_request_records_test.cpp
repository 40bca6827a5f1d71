/*
 * Pins how pull requests, their reviewers and lists of them are read from JSON. Nearly every
 * member has a default or may be absent, but the pull request id is required, so the tests start
 * from a bare record, go on to a full one, and then to lists. Most reads go through read_ok or
 * outcome; one goes through parse_response_body to check how a reading failure becomes an
 * application error.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/pull_request_records.hpp"
#include "support/json/parse_response_body.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

TEST(PullRequestRecords, BarePullRequestInBothForms)
{
    // The three inputs must give the same record. In the last, null stands for an absent optional
    // member, and "isdraft" does not match isDraft because keys are case-sensitive, so the draft
    // flag stays false.
    for (auto const* input : {R"({"pullRequestId":42})", "[42]", R"({"pullRequestId":42,"description":null,"statuses":null,"isdraft":true})"}) {
        SCOPED_TRACE(input);
        auto pr = read_ok<PullRequestEntry>(input);
        EXPECT_EQ(pr.pull_request_id, 42u);
        // The joined text is empty only if each of the five strings is empty, so one check covers
        // them.
        EXPECT_EQ(pr.title + pr.status + pr.source_ref_name + pr.target_ref_name + pr.merge_status, "");
        EXPECT_FALSE(pr.description || pr.created_by || pr.creation_date || pr.repository || pr.statuses);
        EXPECT_FALSE(pr.last_merge_source_commit || pr.last_merge_target_commit || pr.last_merge_commit);
        EXPECT_TRUE(pr.reviewers.empty());
        EXPECT_FALSE(pr.is_draft);
    }
}

TEST(PullRequestRecords, MembersAsSent)
{
    // The input mixes the forms a member can take: an empty object for the source commit gives a
    // commit with an empty id, null for the target commit gives none, and the last reviewer is an
    // empty array that takes the defaults.
    auto pr = read_ok<PullRequestEntry>(R"({
        "pullRequestId": 7, "title": "Fix", "status": "active", "isDraft": true,
        "createdBy": {"displayName": "Ann", "id": "a"}, "creationDate": "2025-03-01T09:00:00.1234567Z",
        "repository": {"id": "r", "name": "api", "project": {"id": "p", "name": "P"}},
        "reviewers": [{"id": "u", "displayName": "U", "vote": -10, "isRequired": true}, {"vote": 10}, []],
        "statuses": [],
        "lastMergeSourceCommit": {}, "lastMergeTargetCommit": null, "lastMergeCommit": {"commitId": "c0ffee"},
        "mergeStatus": "succeeded", "_links": {"web": {"href": "w"}}
    })");
    EXPECT_TRUE(pr.is_draft);
    EXPECT_EQ(pr.created_by->display_name, "Ann");
    // The date stays text, so its seven fractional digits and the Z survive unchanged.
    EXPECT_EQ(pr.creation_date, "2025-03-01T09:00:00.1234567Z");
    EXPECT_EQ(pr.repository->project->name, "P");
    ASSERT_EQ(pr.reviewers.size(), 3u);
    EXPECT_EQ(pr.reviewers[0].vote, -10);
    EXPECT_TRUE(pr.reviewers[0].is_required);
    EXPECT_EQ(pr.reviewers[1].vote, 10);
    EXPECT_EQ(pr.reviewers[2].id + pr.reviewers[2].display_name, "");
    EXPECT_EQ(pr.reviewers[2].vote, 0);
    EXPECT_FALSE(pr.reviewers[2].is_required);
    // An empty list of statuses is present but empty, which differs from the null in the bare
    // test, where the optional itself is empty.
    ASSERT_TRUE(pr.statuses);
    EXPECT_TRUE(pr.statuses->empty());
    ASSERT_TRUE(pr.last_merge_source_commit);
    EXPECT_EQ(pr.last_merge_source_commit->commit_id, "");
    EXPECT_FALSE(pr.last_merge_target_commit);
    EXPECT_EQ(pr.last_merge_commit->commit_id, "c0ffee");
    EXPECT_EQ(pr.merge_status, "succeeded");

    EXPECT_EQ(read_ok<PullRequestEntry>(R"({"pullRequestId":1,"statuses":[{"state":"failed"},[]]})").statuses->at(0).state, "failed");
    EXPECT_EQ(read_ok<ReviewerEntry>(R"({"vote":-5,"reviewerUrl":"u"})").vote, -5);
}

TEST(PullRequestRecords, ListReadsWhole)
{
    EXPECT_TRUE(read_ok<PullRequestListResponse>("{}").value.empty());
    EXPECT_TRUE(read_ok<PullRequestListResponse>("[]").value.empty());
    // The second entry is in array form, where the id comes first and the title second.
    auto list = read_ok<PullRequestListResponse>(R"({"value":[{"pullRequestId":1},[2,"t"]],"count":2})");
    ASSERT_EQ(list.value.size(), 2u);
    EXPECT_EQ(list.value[1].pull_request_id, 2u);
    EXPECT_EQ(list.value[1].title, "t");
    // The outer array is the list record itself, and its first element is the value sequence that
    // holds the pull request.
    EXPECT_EQ(read_ok<PullRequestListResponse>(R"([[{"pullRequestId":3}]])").value.at(0).pull_request_id, 3u);
}

TEST(PullRequestRecords, UnreadableAnswerIsAMappingFailure)
{
    // This path wraps the reader's failure: the kind becomes mapping_failed, while the text keeps
    // the reader's wording and position.
    auto read = json::parse_response_body<PullRequestListResponse>(R"({"value":[{}]})");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind(), AppErrorKind::mapping_failed);
    EXPECT_EQ(read.error().text(), "missing field `pullRequestId` at line 1 column 12");
}

TEST(PullRequestRecords, FailuresNameTheirPlace)
{
    constexpr auto pr = &outcome<PullRequestEntry>;
    constexpr auto list = &outcome<PullRequestListResponse>;
    FailureCase const cases[] = {
        {pr, "{}", "missing field `pullRequestId` at line 1 column 2"},
        {pr, "[]", "invalid length 0, expected struct PullRequestEntry with 16 elements at line 1 column 2"},
        {pr, R"({"pullRequestId":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 19"},
        {pr, R"({"pullRequestId":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 27"},
        {pr, R"({"pullRequestId":7.0})", "invalid type: floating point `7.0`, expected u32 at line 1 column 20"},
        {pr, R"({"pullRequestId":"42"})", "invalid type: string \"42\", expected u32 at line 1 column 21"},
        {pr, R"({"PullRequestId":1,"isdraft":true})", "missing field `pullRequestId` at line 1 column 34"},
        {pr, R"({"pullRequestId":1,"title":null})", "invalid type: null, expected a string at line 1 column 31"},
        {pr, R"({"pullRequestId":1,"isDraft":null})", "invalid type: null, expected a boolean at line 1 column 33"},
        {pr, R"({"pullRequestId":1,"reviewers":null})", "invalid type: null, expected a sequence at line 1 column 35"},
        {pr, R"({"pullRequestId":1,"reviewers":[null]})", "invalid type: null, expected struct ReviewerEntry at line 1 column 36"},
        {pr, R"({"pullRequestId":1,"reviewers":[{"vote":200}]})", "invalid value: integer `200`, expected i8 at line 1 column 43"},
        {pr, R"({"pullRequestId":1,"reviewers":[{"vote":-129}]})", "invalid value: integer `-129`, expected i8 at line 1 column 44"},
        {pr, R"({"pullRequestId":1,"reviewers":[{"vote":10.5}]})", "invalid type: floating point `10.5`, expected i8 at line 1 column 44"},
        {pr, R"({"pullRequestId":1,"reviewers":[{"vote":1,"vote":1}]})", "duplicate field `vote` at line 1 column 48"},
        {pr, R"({"pullRequestId":1,"lastMergeCommit":{"commitId":null}})", "invalid type: null, expected a string at line 1 column 53"},
        {pr, R"({"pullRequestId":1,"pullRequestId":1})", "duplicate field `pullRequestId` at line 1 column 34"},
        {pr, "{\n  \"pullRequestId\": 5,\n  \"repository\": {\n    \"project\": null,\n    \"name\": 3\n  }\n}",
         "invalid type: integer `3`, expected a string at line 5 column 13"},
        {list, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {list, R"({"value":[{"pullRequestId":1},{"title":"t"}]})", "missing field `pullRequestId` at line 1 column 43"},
        {list, R"({"value":[]} [])", "trailing characters at line 1 column 14"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
