/*
 * Pins the defaults and failure texts of policy configurations and evaluation lists. The first
 * test feeds a table of small inputs to read_ok and compares three flags, the second follows
 * nested optional members, and the last compares complete failure texts through outcome.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/policy_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

// The enabled flag defaults to true while the other two default to false, so a configuration that
// omits it still counts as enabled.
TEST(PolicyRecords, ConfigurationIsEnabledUnlessItSaysOtherwise)
{
    struct Row {
        char const* input;
        bool blocking;
        bool enabled;
        bool deleted;
    };
    // In array form the first element is the blocking flag and the second the enabled flag: [true]
    // sets blocking and leaves enabled at its default.
    Row const rows[] = {
        {"{}", false, true, false},
        {"[]", false, true, false},
        {"[true]", true, true, false},
        {"[false,false]", false, false, false},
        {R"({"isDeleted":true,"isEnabled":false,"settings":{"minimumApproverCount":2},"id":5})", false, false, true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.input);
        auto configuration = read_ok<PolicyConfiguration>(row.input);
        EXPECT_EQ(configuration.is_blocking, row.blocking);
        EXPECT_EQ(configuration.is_enabled, row.enabled);
        EXPECT_EQ(configuration.is_deleted, row.deleted);
        EXPECT_FALSE(configuration.type);
    }
}

TEST(PolicyRecords, EvaluationList)
{
    EXPECT_TRUE(read_ok<PolicyEvaluationList>("{}").value.empty());
    // A null configuration reads as absent, and an empty array reads as an evaluation with
    // defaults.
    auto list = read_ok<PolicyEvaluationList>(R"({"value":[
        {"status":"approved","configuration":{"isBlocking":true,"type":{"displayName":"Build","id":"t"}},"evaluationId":"e"},
        {"configuration":null}, []
    ]})");
    ASSERT_EQ(list.value.size(), 3u);
    EXPECT_EQ(list.value[0].status, "approved");
    EXPECT_TRUE(list.value[0].configuration->is_blocking);
    EXPECT_EQ(list.value[0].configuration->type->display_name, "Build");
    EXPECT_FALSE(list.value[1].configuration);
    EXPECT_EQ(list.value[2].status, "");
}

TEST(PolicyRecords, FailuresNameTheirPlace)
{
    constexpr auto list = &outcome<PolicyEvaluationList>;
    // A value of the wrong type is reported at its last character: "yes" fills columns 41 to 45,
    // so the failure names column 45.
    FailureCase const cases[] = {
        {list, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {list, R"({"value":[{"status":null}]})", "invalid type: null, expected a string at line 1 column 24"},
        {list, R"({"value":[{"configuration":{"isEnabled":"yes"}}]})", "invalid type: string \"yes\", expected a boolean at line 1 column 45"},
        {list, R"({"value":[{"configuration":{"type":{"displayName":null}}}]})", "invalid type: null, expected a string at line 1 column 54"},
        {list, R"({"value":[{"configuration":true}]})", "invalid type: boolean `true`, expected struct PolicyConfiguration at line 1 column 31"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
