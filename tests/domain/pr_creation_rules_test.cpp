/*
 * Checks the input rules for creating a pull request: branch refs, commit ids, title with
 * description, and branch search text. The ref and title tests run table rows through one domain
 * function, while the other two assert directly. Lengths are probed on both sides of their limits,
 * with repeat building the long inputs.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/pr_creation_rules.hpp"
#include "tests/support/repeat_text.hpp"

namespace brinkel {
namespace {

using brinkel::testing::repeat;

TEST(PrCreationRules, BranchRef)
{
    struct Row {
        std::string name;
        bool valid;
    };
    std::string const prefix = "refs/heads/";
    // The limit covers the whole ref, prefix included: 11 characters of prefix and 2,037 letters
    // make 2,048 and pass, one letter more fails. Dot and lock rules hold for inner segments too,
    // so "a/.b" and "a.lock/b" are refused. The literal after \x85 is split because the b would
    // otherwise be read as part of the hex escape.
    std::vector<Row> const rows = {
        {prefix, false},
        {prefix + "a", true},
        {prefix + repeat("a", 2'048 - prefix.size()), true},
        {prefix + repeat("a", 2'049 - prefix.size()), false},
        {prefix + "feature/x", true},
        {prefix + "feature//x", false},
        {prefix + "feature/", false},
        {prefix + ".x", false},
        {prefix + "a/.b", false},
        {prefix + "x.lock", false},
        {prefix + "a.lock/b", false},
        {prefix + "a.", false},
        {prefix + "a..b", false},
        {prefix + "a@{b", false},
        {prefix + "a b", false},
        {prefix + "a~b", false},
        {prefix + "a^b", false},
        {prefix + "a:b", false},
        {prefix + "a?b", false},
        {prefix + "a*b", false},
        {prefix + "a[b", false},
        {prefix + "a\\b", false},
        {prefix + "a\xC2\x85" "b", false},
        {prefix + "한글", true},
        {"refs/tags/x", false},
    };
    // Cutting the name to 40 bytes keeps a failure in the longest rows readable.
    for (auto const& row : rows)
        EXPECT_EQ(is_valid_branch_ref(row.name), row.valid) << row.name.substr(0, 40);
}

TEST(PrCreationRules, CommitId)
{
    EXPECT_FALSE(is_nonzero_commit_id(std::string(40, '0')));
    EXPECT_TRUE(is_nonzero_commit_id(std::string(40, 'A')));
    EXPECT_TRUE(is_nonzero_commit_id(std::string(39, '0') + "f"));
    EXPECT_FALSE(is_nonzero_commit_id(std::string(39, 'a')));
    EXPECT_FALSE(is_nonzero_commit_id(std::string(41, 'a')));
    EXPECT_FALSE(is_nonzero_commit_id(std::string(39, 'a') + "g"));
}

TEST(PrCreationRules, TitleAndDescription)
{
    struct Row {
        char const* name;
        std::string title;
        std::string description;
        std::optional<PrText> accepted;
    };
    std::string const emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    // A title is trimmed, U+3000 included, and counted in UTF-16 units: 199 letters plus the emoji
    // are 200 characters but 201 units, so they are refused. A description turns CR LF into LF
    // before counting, so 2,000 times CR LF and a letter shrinks from 6,000 units to 4,000 and
    // passes. A blank description is accepted as empty, whereas a blank title is refused.
    std::vector<Row> const rows = {
        {"trimmed title", " \u3000Fix ", "", PrText{"Fix", ""}},
        {"spaces only", "   ", "", std::nullopt},
        {"tab in title", "a\tb", "", std::nullopt},
        {"200 units", repeat("x", 198) + emoji, "", PrText{repeat("x", 198) + emoji, ""}},
        {"201 units", repeat("x", 199) + emoji, "", std::nullopt},
        {"CR LF becomes LF", "t", "a\r\nb", PrText{"t", "a\nb"}},
        {"lone CR", "t", "a\rb", std::nullopt},
        {"tab kept", "t", "a\tb", PrText{"t", "a\tb"}},
        {"4,000 after replacement", "t", repeat("\r\n", 4'000), PrText{"t", ""}},
        {"4,000 letters", "t", repeat("\r\na", 2'000), PrText{"t", repeat("\na", 2'000)}},
        {"4,001 units", "t", repeat("a", 4'001), std::nullopt},
        {"blank description", "t", " \n\t ", PrText{"t", ""}},
        {"C1 control in description", "t", "a\xC2\x90", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(validate_pr_title_and_description(row.title, row.description), row.accepted);
    }
}

TEST(PrCreationRules, BranchSearchText)
{
    std::string const astral = "\xF0\x9F\x98\x80";
    EXPECT_TRUE(is_acceptable_branch_search(""));
    EXPECT_TRUE(is_acceptable_branch_search(repeat("a", 256)));
    EXPECT_FALSE(is_acceptable_branch_search(repeat("a", 257)));
    // 128 emoji are 512 bytes but 256 UTF-16 units, exactly the limit.
    EXPECT_TRUE(is_acceptable_branch_search(repeat(astral, 128)));
    EXPECT_FALSE(is_acceptable_branch_search("a\tb"));
    EXPECT_FALSE(is_acceptable_branch_search("a\nb"));
}

} // namespace
} // namespace brinkel
