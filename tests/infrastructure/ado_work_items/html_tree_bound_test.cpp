#include <algorithm>
#include <cstddef>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/ado/work_item_repo/html_nesting.hpp"
#include "tests/infrastructure/ado_work_items/hostile_html.hpp"

namespace brinkel::ado {
namespace {

// What the parser may build from any input: a small multiple of its tags, no deeper than
// the nesting limit (and the few elements the fragment's context adds), at most 64 MB of
// memory at the size cap, and a cleaned answer not much longer than the input.
constexpr std::size_t nodes_per_tag = 24;
constexpr std::size_t depth_bound = work_item_html_depth_limit + 4;
constexpr std::size_t peak_bytes_per_input_byte = 240;
constexpr std::size_t peak_bytes_base = 1 << 20;

std::size_t peak_bound(std::size_t input_bytes) { return peak_bytes_base + peak_bytes_per_input_byte * input_bytes; }
std::size_t cleaned_bound(std::size_t input_bytes) { return 8 * input_bytes + 4'096; }
// A tag as short as "</p>" can make the builder walk every open element; over a deep stack
// that multiplied the work by the depth (500 walks of 500 for every 5 bytes).
std::size_t walk_bound(std::size_t input_bytes) { return 48 * input_bytes + 65'536; }

static_assert(peak_bytes_base + peak_bytes_per_input_byte * work_item_html_limit <= 64'000'000);

struct Largest {
    double nodes_per_tag = 0;
    std::size_t depth = 0;
    double peak_per_byte = 0;
    double cleaned_per_byte = 0;
    double walks_per_byte = 0;

    void print(std::string_view what) const
    {
        std::cout << what << ": largest nodes/(tags+1) " << nodes_per_tag << ", depth " << depth
                  << ", peak bytes per input byte " << peak_per_byte << ", cleaned bytes per input byte "
                  << cleaned_per_byte << ", walk steps per input byte " << walks_per_byte << '\n';
    }
};

HtmlTreeCounts expect_bounded(std::string const& html, std::string_view what, Largest& largest)
{
    HtmlTreeCounts const counts = count_html_tree(html);
    EXPECT_LE(counts.nodes, nodes_per_tag * (counts.tags + 1))
        << what << ": " << counts.nodes << " nodes from " << counts.tags << " tags";
    EXPECT_LE(counts.depth, depth_bound) << what;
    EXPECT_LE(counts.peak_bytes, peak_bound(html.size())) << what << " from " << html.size() << " bytes";
    EXPECT_LE(counts.cleaned_bytes, cleaned_bound(html.size())) << what << " from " << html.size() << " bytes";
    EXPECT_LE(counts.walk_steps, walk_bound(html.size())) << what << " from " << html.size() << " bytes";

    double const bytes = static_cast<double>(std::max<std::size_t>(html.size(), 1));
    largest.nodes_per_tag =
        std::max(largest.nodes_per_tag, static_cast<double>(counts.nodes) / static_cast<double>(counts.tags + 1));
    largest.depth = std::max(largest.depth, counts.depth);
    largest.peak_per_byte = std::max(largest.peak_per_byte, static_cast<double>(counts.peak_bytes) / bytes);
    largest.cleaned_per_byte = std::max(largest.cleaned_per_byte, static_cast<double>(counts.cleaned_bytes) / bytes);
    largest.walks_per_byte = std::max(largest.walks_per_byte, static_cast<double>(counts.walk_steps) / bytes);
    return counts;
}

struct CountCase {
    char const* what;
    char const* input;
    std::size_t tags;
    std::size_t nodes;
    std::size_t depth;
};

// The counts are of the tree the parser built: a seam that counted nothing would pass every
// bound below.
TEST(HtmlTreeCounts, CountWhatTheParserBuilt)
{
    CountCase const cases[] = {
        {"nothing", "", 0, 0, 0},
        {"text only", "just text", 0, 1, 0},
        {"two paragraphs", "<p>a</p><p>b</p>", 4, 4, 1},
        {"left open", "<strong><em>x", 2, 3, 2},
        {"a closed block leaves its formatting to be reopened", "<div><strong>x</div>y", 3, 5, 2},
        {"a fostered element", "<table><strong>x</strong><tr><td>y</td></tr></table>", 8, 7, 4},
        {"comments and stray end tags build nothing", "<!-- c --></p>x</u>", 2, 2, 1},
    };
    for (auto const& c : cases) {
        HtmlTreeCounts const counts = count_html_tree(c.input);
        EXPECT_EQ(counts.tags, c.tags) << c.what;
        EXPECT_EQ(counts.nodes, c.nodes) << c.what;
        EXPECT_EQ(counts.depth, c.depth) << c.what;
        EXPECT_EQ(counts.cleaned_bytes, sanitize_work_item_html(std::string(c.input)).html.size()) << c.what;
    }

    std::string const plain = testing::plain_text_at_cap();
    EXPECT_GT(count_html_tree(plain).peak_bytes, plain.size()) << "the text itself is held";
    EXPECT_GT(count_html_tree(plain).peak_bytes, count_html_tree("x").peak_bytes);
}

TEST(HtmlTreeBound, HoldsOverGeneratedTagSoup)
{
    testing::TagSoup soup(20'261'216);
    std::mt19937 sizes(41);
    Largest largest;
    std::size_t at_cap = 0;
    std::size_t bytes = 0;
    std::size_t tags = 0;
    int failed_first = -1;
    constexpr int documents = 1'200;
    for (int i = 0; i < documents; ++i) {
        std::size_t size = 32 + sizes() % 4'096;
        if (i % 300 == 0)
            size = work_item_html_limit;
        else if (i % 40 == 1)
            size = 16'384 + sizes() % 49'152;
        std::string const html = soup.make(size);
        at_cap += html.size() == work_item_html_limit ? 1 : 0;
        HtmlTreeCounts const counts = expect_bounded(html, "document " + std::to_string(i), largest);
        bytes += html.size();
        tags += counts.tags;
        if (HasFailure() && failed_first < 0) {
            failed_first = i;
            std::cout << "first failing document (" << i << "), its start:\n" << html.substr(0, 1'024) << '\n';
        }
    }
    EXPECT_EQ(at_cap, 4u);
    EXPECT_GT(tags, bytes / 64) << "the documents are tag soup";
    largest.print("tag soup");
}

// Every walking tag, and seeded runs of them, over stacks of every fourth stacking element
// and of seeded mixtures, 500 deep.
TEST(HtmlTreeBound, WalksStayLinearOnDeepStacks)
{
    constexpr std::size_t size = 16'384;
    std::mt19937 random(2026);
    Largest largest;
    std::size_t documents = 0;
    for (std::size_t unit = 0; unit < testing::walking_tags.size(); ++unit) {
        for (std::size_t const kind : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{12}, std::size_t{16},
                                       testing::mixed_stack}) {
            std::string const html =
                testing::deep_stack_then(testing::walking_tags[unit], 500, size, kind, static_cast<std::uint32_t>(kind));
            expect_bounded(html, std::string(testing::walking_tags[unit]) + " on stack " + std::to_string(kind), largest);
            ++documents;
        }
    }
    for (int i = 0; i < 100; ++i) {
        std::string unit;
        for (std::size_t n = 1 + random() % 4; n > 0; --n)
            unit += testing::walking_tags[random() % testing::walking_tags.size()];
        std::string const html = testing::deep_stack_then(unit, 200 + random() % 400, size, testing::mixed_stack, random());
        expect_bounded(html, "run " + unit, largest);
        ++documents;
    }
    EXPECT_EQ(documents, testing::walking_tags.size() * 6 + 100);
    largest.print("walking tags on deep stacks");
}

// A walk's steps are counted where the builder walks: a seam that counted nothing would
// pass the bound above.
TEST(HtmlTreeCounts, CountTheBuildersWalks)
{
    EXPECT_EQ(count_html_tree("plain text").walk_steps, 0u);
    std::size_t const without = count_html_tree("<div><div><div>").walk_steps;
    std::size_t const with = count_html_tree("<div><div><div></p>").walk_steps;
    EXPECT_EQ(with - without, 4u) << "the end tag of a paragraph not open looks for one past three divs to the root";
}

class HostileShapes : public ::testing::TestWithParam<testing::HostileShape> { };

TEST_P(HostileShapes, StayWithinTheBoundsAtTheCap)
{
    std::string const html = GetParam().make();
    ASSERT_EQ(html.size(), work_item_html_limit) << "the shape fills the cap";
    Largest largest;
    expect_bounded(html, GetParam().name, largest);
    largest.print(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileShapes, ::testing::ValuesIn(testing::hostile_html_shapes()),
                         [](auto const& shape) { return std::string(shape.param.name); });

// Inputs on which the tree builder's own checks once stopped the program; found among the
// generated documents and then made as small as they go.
TEST(HtmlTreeBound, InputsThatStoppedTheParserAreCleaned)
{
    char const* const inputs[] = {
        "<table><svg><select><title><template></template><table>",
        "<table><svg><select><desc><select><table>",
        "<table><svg><select><foreignObject><select><td>",
        "<table><math><select><mtext><select><tr>",
        "<table><math><select><mi><template></template><td>",
        "<table><svg><td><foreignObject><select></table>",
        "<template><tfoot><svg><td><foreignObject><template></template></tfoot>",
        "<math><head><mtext><table></table><mtext><template>",
    };
    Largest largest;
    for (std::string const input : inputs) {
        expect_bounded(input, input, largest);
        EXPECT_FALSE(sanitize_work_item_html(input).truncated) << input;
        // Their text is what the pass made of them (a title outside svg is text); that
        // they are read at all, without the parser failing, is what counts.
        EXPECT_LE(work_item_description_text(input).text.size(), input.size()) << input;
    }
}

} // namespace
} // namespace brinkel::ado
