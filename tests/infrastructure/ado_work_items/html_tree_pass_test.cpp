#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/ado/work_item_repo/html_tree_bound.hpp"

namespace brinkel::ado {
namespace {

struct PassCase {
    char const* what;
    char const* input;
    char const* expected;
};

TEST(HtmlTreePass, WritesOnlyWhatShapesTheKeptTree)
{
    PassCase const cases[] = {
        {"ordinary markup unchanged", "<p>a <strong>b</strong> <a href=\"/x\">c</a></p><ul><li>d</li></ul>",
         "<p>a <strong>b</strong> <a href=\"/x\">c</a></p><ul><li>d</li></ul>"},
        {"attributes the cleaner drops are not written", "<p class=x id=y title='t'>z</p><div style=s data-a=1>w</div>",
         "<p title=\"t\">z</p><div>w</div>"},
        {"the first of two attributes wins", "<a href=\"javascript:x\" href=\"https://ok.example/\">t</a>",
         "<a href=\"javascript:x\">t</a>"},
        {"dropped formatting elements become plain inline ones", "<b>1</b><i>2</i><font face=x>3</font><nobr>4",
         "<span>1</span><span>2</span><span>3</span><span>4"},
        {"script and style go with their content", "a<script>x<p>y</script>b<style>p{}</style>c", "abc"},
        {"text areas and titles become their text", "<textarea><p>a&amp;</textarea><title>t</title>",
         "&lt;p>a&amp;t"},
        {"raw text keeps its ampersands as text", "<xmp>a&amp;<b></xmp>", "a&amp;amp;&lt;b>"},
        {"plaintext makes text of the rest", "<plaintext></plaintext><p>", "&lt;/plaintext>&lt;p>"},
        {"comments, declarations and bogus comments go", "a<!-- c --><!DOCTYPE html><?x?></ b>b", "ab"},
        {"a lone < and a cut tag", "a < b <p title=\"x", "a &lt; b "},
        {"quotes in values are written as references", "<p title='a\"b'>x</p>", "<p title=\"a&quot;b\">x</p>"},
        {"a title in svg stays an integration point", "<svg><title><p>x</p></title></svg>",
         "<svg><desc><p>x</p></desc></svg>"},
        {"cdata in foreign content is text", "<svg><![CDATA[<b>&]]></svg><![CDATA[x]]>", "<svg>&lt;b>&amp;</svg>"},
        {"hidden inputs keep their type, others lose it", "<input type=HIDDEN><input type=text>",
         "<input type=\"hidden\"><input>"},
        {"document-level tags are ignored", "<html lang=x><body a=b><head><frameset>x</body></html>", "x"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(bound_html_tree(c.input), c.expected) << c.what;
}

// Formatting elements past the bound lose their tags and keep their text; so do the ones
// that would nest past the depth bound when reopened.
TEST(HtmlTreePass, BoundsTheActiveFormattingElements)
{
    std::string input;
    for (int i = 0; i < 40; ++i)
        input += "<strong title=" + std::to_string(i) + ">";
    input += "x";
    std::string const out = bound_html_tree(input, {.depth = 512, .formatting = 16});
    std::size_t opened = 0;
    for (std::size_t at = out.find("<strong"); at != std::string::npos; at = out.find("<strong", at + 1))
        ++opened;
    EXPECT_EQ(opened, 16u);
    EXPECT_TRUE(out.ends_with("x"));

    // Misnested closers make the builder reopen the inner element at every text.
    std::string misnested;
    for (int i = 0; i < 2'000; ++i)
        misnested += "<strong><em title=" + std::to_string(i) + "></strong>x";
    HtmlTreeCounts const counts = count_html_tree(misnested);
    EXPECT_LE(counts.depth, 512u);
    EXPECT_LE(counts.nodes, 8 * (counts.tags + 1));
}

// The names of the tags the pass wrote; its attribute values are always in double quotes.
std::vector<std::string> tag_names(std::string const& html)
{
    std::vector<std::string> names;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at)) {
        std::size_t i = at + 1;
        if (i < html.size() && html[i] == '/')
            ++i;
        std::string name;
        while (i < html.size() && html[i] != ' ' && html[i] != '>' && html[i] != '/')
            name += html[i++];
        names.push_back(name);
        bool quoted = false;
        while (i < html.size() && (quoted || html[i] != '>')) {
            if (html[i] == '"')
                quoted = !quoted;
            ++i;
        }
        at = i;
    }
    return names;
}

// An element taken out of the middle of the stack stays in the tree above what was opened
// inside it, so the tree can nest deeper than the stack does.
TEST(HtmlTreePass, TheTreeNestsNoDeeperThanTheBound)
{
    char const* const repeated[] = {"<a href=%><math><mi>", "<form><div></form>", "<strong title=%><div><div></strong>",
                                    "<table><td><a href=%><math><mi>"};
    for (char const* piece : repeated) {
        std::string input;
        for (int i = 0; input.size() < 100'000; ++i) {
            std::string p = piece;
            if (auto const at = p.find('%'); at != std::string::npos)
                p.replace(at, 1, std::to_string(i));
            input += p;
        }
        HtmlTreeCounts const counts = count_html_tree(input);
        EXPECT_LE(counts.depth, 512u) << piece;
        EXPECT_LE(counts.nodes, 8 * (counts.tags + 1)) << piece;
    }
}

// gumbo fails an assertion, ending the program, on some mixtures of foreign content with
// tables, selects and templates (about one in six of these mutants without the pass).
TEST(HtmlTreePass, KeepsTheParserOffItsFailingMixtures)
{
    std::vector<std::string> const pieces = {
        "<table>", "</table>", "<svg>", "</svg>", "<math>", "</math>", "<select>", "</select>", "<title>",
        "<desc>", "<foreignObject>", "<mtext>", "<mi>", "<template>", "</template>", "<td>", "<tr>", "<tfoot>",
        "</tfoot>", "<caption>", "<col>", "<option>", "<head>", "x", "<p>", "<b>", "<annotation-xml encoding=text/html>",
    };
    std::mt19937 random(20'261'217);
    for (int round = 0; round < 3'000; ++round) {
        std::string input = "<table><svg><select><desc><select><table>";
        int const count = 2 + static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i)
            input.insert(input.size() * (random() % 4) / 4, pieces[random() % pieces.size()]);
        // A failed assertion in the parser ends this test's process.
        EXPECT_FALSE(sanitize_work_item_html(input).truncated);
    }
}

// The written markup is read again as it was written: a second pass changes nothing, so
// that the parser, which reads it once more, sees the tokens this pass followed.
TEST(HtmlTreePass, ItsOutputIsItsOwnFixedPoint)
{
    std::mt19937 random(20'261'216);
    std::vector<std::string> const pieces = {
        "<p>", "</p>", "<b id=1>", "</b>", "<strong title=a>", "</strong>", "<em lang=", "</em>", "<a href=/x>",
        "</a>", "<table>", "</table>", "<tr>", "<td>", "</td>", "<caption>", "<colgroup>", "<col>", "<select>",
        "<option>", "</select>", "<template>", "</template>", "<svg>", "</svg>", "<math>", "<mi>", "<foreignObject>",
        "<title>", "</title>", "<textarea>", "</textarea>", "<script>", "</script>", "<xmp>", "<!--", "-->",
        "<![CDATA[", "]]>", "<li>", "<dd>", "<h1>", "<div>", "</div>", "<form>", "</form>", "<button>", "x", " ",
        "&amp;", "<", ">", "\"", "'", "=", "/", "<br/>", "</br>", "<plaintext>", "<input type=hidden>",
        "<annotation-xml encoding=text/html>", "<object>", "</object>", "<ruby><rt>", "<nobr>", "<font color=1>",
    };
    for (int round = 0; round < 3'000; ++round) {
        std::string input;
        int const count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            input += pieces[random() % pieces.size()];
        std::string const once = bound_html_tree(input);
        EXPECT_EQ(bound_html_tree(once), once) << "input: " << input;
        for (std::string const& name : tag_names(once)) {
            for (char const* never : {"script", "style", "textarea", "title", "xmp", "plaintext", "iframe", "noembed",
                                      "noframes", "!", "?"})
                ASSERT_NE(name, never) << "input: " << input << "\nout: " << once;
        }
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace brinkel::ado
