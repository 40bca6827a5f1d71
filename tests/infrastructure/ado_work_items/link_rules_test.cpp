/*
 * Checks the rules that turn the raw relations of a work item into links: which addresses are
 * trusted, which of them lead to a work item of the organisation, which label is shown, and how
 * projects and link types are compared. Two tests of different strictness meet here. A relation
 * with an untrusted address is dropped, while one that is trusted but names no readable work item
 * stays in the list without a target id. The tests call plain functions on literal values and
 * share no state.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/ado/work_item_repo/work_item_links.hpp"

namespace brinkel::ado {
namespace {

// The two answers are separate: an address can be trusted and still have no target, but no row has
// a target without trust.
struct TargetCase {
    char const* what;
    char const* type;
    char const* url;
    bool trusted;
    std::optional<std::uint32_t> target;
};

TEST(RelationRules, TrustAndTargetOfEachAddress)
{
    constexpr char const* parent = "System.LinkTypes.Hierarchy-Reverse";
    // An id is read only if it is plain digits from 1 up to what 32 bits hold: 4294967295 is
    // taken, while 4294967296, 0 and +42 give no target. A query or fragment also costs the
    // target, even a bare ? with nothing behind it, though the address stays trusted.
    TargetCase const cases[] = {
        {"organisation link", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/42", true, 42},
        {"organisation in other case", parent, "https://dev.azure.com/myorg/_apis/wit/workitems/42", true, 42},
        {"with project", parent, "https://dev.azure.com/MyOrg/Web/_apis/wit/workItems/7", true, 7},
        {"default port written out", parent, "https://dev.azure.com:443/MyOrg/_apis/wit/workItems/42", true, 42},
        {"blanks around", parent, "  https://dev.azure.com/MyOrg/_apis/wit/workItems/42 ", true, 42},
        {"query part", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/42?x=1", true, std::nullopt},
        {"empty query", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/42?", true, std::nullopt},
        {"fragment", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/42#f", true, std::nullopt},
        {"another organisation", parent, "https://dev.azure.com/Other/_apis/wit/workItems/42", true, std::nullopt},
        {"artifact host", parent, "https://vssps.dev.azure.com/MyOrg/_apis/wit/workItems/42", true, std::nullopt},
        {"other port", parent, "https://dev.azure.com:8443/MyOrg/_apis/wit/workItems/42", false, std::nullopt},
        {"plain http", parent, "http://dev.azure.com/MyOrg/_apis/wit/workItems/42", false, std::nullopt},
        {"user name", parent, "https://me@dev.azure.com/MyOrg/_apis/wit/workItems/42", false, std::nullopt},
        {"user and password", parent, "https://me:pw@dev.azure.com/MyOrg/_apis/wit/workItems/42", false, std::nullopt},
        {"escaped blank", parent, "https://dev.azure.com/My%20Org/_apis/wit/workItems/42", false, std::nullopt},
        {"empty segment", parent, "https://dev.azure.com/MyOrg//_apis/wit/workItems/42", false, std::nullopt},
        {"trailing slash", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/42/", false, std::nullopt},
        {"look-alike host", parent, "https://dev.azure.com.evil.example/MyOrg/_apis/wit/workItems/42", false,
         std::nullopt},
        {"other host", parent, "https://evil.example/MyOrg/_apis/wit/workItems/42", false, std::nullopt},
        {"javascript", parent, "javascript:alert(1)", false, std::nullopt},
        {"relative", parent, "/MyOrg/_apis/wit/workItems/42", false, std::nullopt},
        {"id 0", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/0", true, std::nullopt},
        {"id past 32 bits", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/4294967296", true, std::nullopt},
        {"largest id", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/4294967295", true, 4294967295u},
        {"signed id", parent, "https://dev.azure.com/MyOrg/_apis/wit/workItems/+42", true, std::nullopt},
        {"too many segments", parent, "https://dev.azure.com/MyOrg/a/b/_apis/wit/workItems/42", true, std::nullopt},
        {"type in lower case with blanks", " system.linktypes.related ",
         "https://dev.azure.com/MyOrg/_apis/wit/workItems/42", true, 42},
        {"unknown link type", "System.LinkTypes.Duplicate-Forward", "https://dev.azure.com/MyOrg/_apis/wit/workItems/42",
         true, std::nullopt},
        {"artifact link type", "ArtifactLink", "https://dev.azure.com/MyOrg/_apis/wit/workItems/42", true, std::nullopt},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(is_trusted_ado_link(c.url), c.trusted) << c.what;
        // The organisation is passed with blanks around it, so each row with a target also shows
        // that it is trimmed before it is compared.
        EXPECT_EQ(parse_work_item_relation_target(c.type, c.url, " MyOrg "), c.target) << c.what;
    }
}

// Checking a host of many non-ASCII labels costs the square of its length, and the answer
// may hold megabytes of one address: past the longest checked, none is read.
TEST(RelationRules, AnOverlongAddressIsNotRead)
{
    std::string const link = "https://dev.azure.com/MyOrg/_apis/wit/workItems/42?q=";
    std::string longest = link;
    // Padding the query brings the address to exactly the limit and leaves host and path as in an
    // accepted link, so that one more letter can fail for its length alone.
    longest.resize(longest_checked_url, 'a');
    EXPECT_TRUE(is_trusted_ado_link(longest));
    EXPECT_FALSE(is_trusted_ado_link(longest + "a"));
    EXPECT_FALSE(parse_ado_link_url(longest + "a"));
}

TEST(RelationRules, ParsedLinkKeepsSegmentsAsWritten)
{
    auto const parsed = parse_ado_link_url("https://DEV.Azure.com/Org/_apis/x?q#f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->host, "dev.azure.com");
    // Only the host is put in lower case. Segments keep their case, so code that compares them
    // with an organisation name has to ignore case itself.
    EXPECT_EQ(parsed->segments, (std::vector<std::string>{"Org", "_apis", "x"}));
    EXPECT_TRUE(parsed->has_query);
    EXPECT_TRUE(parsed->has_fragment);
    EXPECT_EQ(parsed->url.href(), "https://dev.azure.com/Org/_apis/x?q#f");
}

TEST(RelationRules, LabelsAndFiltering)
{
    RepositoryScopeDto const scope{"me", "org-1", "MyOrg", "Web"};
    auto raw = [](std::string rel, std::string url, json::ValueMap attributes = {}) {
        return RawRelation{std::move(rel), std::move(url), std::move(attributes)};
    };
    // The second relation falls out for its plain http address and the third for its empty type,
    // which leaves the first, fourth and fifth as 0, 1 and 2 below.
    std::vector<RawRelation> const relations{
        raw("System.LinkTypes.Related", "https://dev.azure.com/MyOrg/_apis/wit/workItems/3",
            {{"name", 5}, {"comment", "x"}}),
        raw("System.LinkTypes.Related", "http://dev.azure.com/MyOrg/_apis/wit/workItems/4"),
        raw("", "https://dev.azure.com/MyOrg/_apis/wit/workItems/5"),
        raw("ArtifactLink", "https://vssps.dev.azure.com/MyOrg/x", {{"comment", "x"}}),
        raw("System.LinkTypes.Hierarchy-Forward", "https://dev.azure.com/MyOrg/_apis/wit/workItems/6",
            {{"name", "Child"}}),
    };
    auto const accepted = collect_work_item_relations(relations, scope);
    ASSERT_EQ(accepted.size(), 3u);
    // A name that is not a string is passed over, and the comment of this relation does not stand
    // in for it, so the label falls back to the link type. The artifact link below does take its
    // comment.
    EXPECT_EQ(accepted[0].label, "System.LinkTypes.Related");
    EXPECT_EQ(accepted[0].target_id, 3u);
    EXPECT_EQ(accepted[1].label, "x");
    EXPECT_EQ(accepted[1].target_id, std::nullopt);
    EXPECT_EQ(accepted[2].label, "Child");
    EXPECT_EQ(accepted[2].target_id, 6u);
}

TEST(RelationRules, ProjectMatching)
{
    // Either the id or the name may match, without regard to case or outer blanks, but it has to
    // match as a whole: "Web" is not enough for "Web Shop".
    ScopeProject const project{"p-1", "Web Shop"};
    EXPECT_TRUE(work_item_project_matches(project, "  web shop "));
    EXPECT_TRUE(work_item_project_matches(project, "P-1"));
    EXPECT_FALSE(work_item_project_matches(project, ""));
    EXPECT_FALSE(work_item_project_matches(project, "   "));
    EXPECT_FALSE(work_item_project_matches(project, "Web"));
    // Once trimmed, the blank text equals the empty id and name, so an empty value has to be
    // refused before the comparison or it would match here.
    EXPECT_FALSE(work_item_project_matches(ScopeProject{"", ""}, " "));
}

TEST(RelationRules, LinkTypesAreWrittenCanonically)
{
    EXPECT_EQ(canonical_work_item_link_type(" SYSTEM.LINKTYPES.DEPENDENCY-reverse"), "System.LinkTypes.Dependency-Reverse");
    // The whole name has to be a known one; a known name with more behind it is not cut back to
    // fit.
    EXPECT_EQ(canonical_work_item_link_type("System.LinkTypes.Related.Extra"), std::nullopt);
}

} // namespace
} // namespace brinkel::ado
