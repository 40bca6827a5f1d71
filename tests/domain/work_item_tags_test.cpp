/*
 * Runs tables of tag strings and plain texts through split_work_item_tags, trim_white_space and
 * is_blank and compares the results with the expected values, with Unicode spaces and broken UTF-8
 * among the inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/white_space.hpp"
#include "domain/work_item_tags.hpp"

namespace brinkel {
namespace {

TEST(WorkItemTags, SplitTrimmedWithoutBlanks)
{
    struct Case {
        std::string tags;
        std::vector<std::string> split;
    };
    // A zero width space is content, so it stays in its tag. In "\xC2;a" the lone lead byte must
    // not take the semicolon as its second byte, or the two tags would merge.
    std::vector<Case> const cases = {
        {" a ; ;b;", {"a", "b"}},
        {"", {}},
        {"   ", {}},
        {"single", {"single"}},
        {"a b; c", {"a b", "c"}},
        {"x;;y", {"x", "y"}},
        {"\u3000가\u00A0;\u2003b\u2029", {"가", "b"}},
        {"\u200Bzw", {"\u200Bzw"}},
        {"\xC2;a", {"\xC2", "a"}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.tags);
        EXPECT_EQ(split_work_item_tags(row.tags), row.split);
    }
}

TEST(WhiteSpace, TrimsOnlyWhiteSpaceCharacters)
{
    struct Case {
        std::string text;
        std::string trimmed;
    };
    std::vector<Case> const cases = {
        {"\t\n\v\f\r x \u0085", "x"},
        {"\u1680\u202F\u205F\u3000y\u2000\u200A", "y"},
        {"\xC0\xA0", "\xC0\xA0"},         // an overlong space is content
        {" \xE3\x80", "\xE3\x80"},        // a cut-off ideographic space is content
        {"a\u00A0b", "a\u00A0b"},          // inner white space stays
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(trim_white_space(row.text), row.trimmed);
        // No row trims to nothing, so the true case is covered by the check after the loop.
        EXPECT_EQ(is_blank(row.text), row.trimmed.empty());
    }
    EXPECT_TRUE(is_blank("\u3000 \t"));
}

} // namespace
} // namespace brinkel
