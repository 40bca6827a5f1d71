#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/ado/work_item_repo/html_nesting.hpp"
#include "infrastructure/ado/work_item_repo/work_item_links.hpp"
#include "support/ascii_case.hpp"
#include "tests/infrastructure/ado_work_items/hostile_html.hpp"

namespace brinkel::ado {
namespace {

struct CleanCase {
    char const* what;
    char const* input;
    char const* expected;
};

class Cleaning : public ::testing::TestWithParam<CleanCase> { };

TEST_P(Cleaning, KeepsOnlyTheAllowedParts)
{
    auto const& c = GetParam();
    auto const cleaned = sanitize_work_item_html(std::string(c.input));
    EXPECT_EQ(cleaned.html, c.expected) << c.what;
    EXPECT_FALSE(cleaned.truncated);
}

constexpr char const* rel = " rel=\"noopener noreferrer\"";

INSTANTIATE_TEST_SUITE_P(Table, Cleaning, ::testing::Values(
    CleanCase{"event attribute, script, unknown element",
              "<p onclick=\"x()\">Hi<script>alert(1)</script> <b>there</b></p>", "<p>Hi there</p>"},
    CleanCase{"every allowed element with its attributes",
              "<ol start=\"3\" lang=\"en\" title=\"t\"><li>a</li></ol><blockquote cite=\"https://e.x/\">q</blockquote>"
              "<table align=\"left\" summary=\"s\"><thead align=\"c\"><tr><th scope=\"col\" colspan=\"2\">h</th></tr></thead>"
              "<tbody><tr><td rowspan=\"1\" headers=\"x\">d</td></tr></tbody></table>",
              "<ol start=\"3\" lang=\"en\" title=\"t\"><li>a</li></ol><blockquote cite=\"https://e.x/\">q</blockquote>"
              "<table align=\"left\" summary=\"s\"><thead align=\"c\"><tr><th scope=\"col\" colspan=\"2\">h</th></tr></thead>"
              "<tbody><tr><td rowspan=\"1\" headers=\"x\">d</td></tr></tbody></table>"},
    CleanCase{"attributes of other elements refused",
              "<p style=\"color:red\" class=\"c\" id=\"i\" start=\"2\">x</p><td scope=\"row\">y</td>", "<p>x</p>y"},
    CleanCase{"headings, code and breaks", "<h1>a</h1><h6>b</h6><pre><code>c</code></pre>d<br>e<br/>",
              "<h1>a</h1><h6>b</h6><pre><code>c</code></pre>d<br>e<br>"},
    CleanCase{"https link gains rel", "<a href=\"https://dev.example/x?a=1&amp;b=2\" rel=\"opener\">t</a>",
              "<a href=\"https://dev.example/x?a=1&amp;b=2\" rel=\"noopener noreferrer\">t</a>"},
    CleanCase{"blockquote cite with javascript", "<blockquote cite=\"javascript:x\">q</blockquote>",
              "<blockquote>q</blockquote>"},
    CleanCase{"relative link stays as written", "<a href=\"/path/to?x=1\">t</a>",
              "<a href=\"/path/to?x=1\" rel=\"noopener noreferrer\">t</a>"},
    CleanCase{"mailto stays", "<a href=\"mailto:a@b.example\">m</a>",
              "<a href=\"mailto:a@b.example\" rel=\"noopener noreferrer\">m</a>"},
    CleanCase{"img and its event vanish", "<p>a<img src=x onerror=\"alert(1)\">b</p>", "<p>ab</p>"},
    CleanCase{"div wrappers and comments", "<div><div>in</div></div><!-- secret -->out", "inout"},
    CleanCase{"style with its content", "<style>p{}</style><p>x</p>", "<p>x</p>"},
    CleanCase{"svg content kept as text only", "<svg><a href=\"https://x.example/\">s</a><script>bad()</script></svg>",
              "s"},
    CleanCase{"iframe and object vanish", "<iframe src=\"https://x.example/\"></iframe><object data=\"x\">o</object>",
              "o"},
    CleanCase{"unclosed tags are closed", "<p><strong>bold <em>both", "<p><strong>bold <em>both</em></strong></p>"},
    CleanCase{"stray end tags", "</p></div>text</a>", "<p></p>text"},
    CleanCase{"text escapes", "a &lt;b&gt; &amp; &quot;c&quot; &nbsp;d", "a &lt;b&gt; &amp; \"c\" &nbsp;d"},
    CleanCase{"attribute value quoting", "<p title='a\"b<c'>x</p>", "<p title=\"a&quot;b&lt;c\">x</p>"},
    CleanCase{"form controls vanish with their tags", "<form action=\"x\"><input value=\"v\"><button>b</button></form>",
              "b"}));

// Ordinary HTML, balanced or as editors and browsers write it, cleans as it did before the
// pass that bounds the tree builder's work.
INSTANTIATE_TEST_SUITE_P(Ordinary, Cleaning, ::testing::Values(
    CleanCase{"balanced", "<p>Hello <strong>world</strong> and <em>more</em></p><p>second</p>",
              "<p>Hello <strong>world</strong> and <em>more</em></p><p>second</p>"},
    CleanCase{"paragraphs left open", "<p><b>x<p>y", "<p>x</p><p>y</p>"},
    CleanCase{"formatting reopened in the next paragraph", "<p><strong>x<p>y</strong>z",
              "<p><strong>x</strong></p><p><strong>y</strong>z</p>"},
    CleanCase{"misnested formatting", "<p><strong>a<em>b</strong>c</em>d</p>",
              "<p><strong>a<em>b</em></strong><em>c</em>d</p>"},
    CleanCase{"formatting reopened after its block", "<div><strong>x</div>y", "<strong>x</strong><strong>y</strong>"},
    CleanCase{"dropped formatting misnested", "<p><b>bold<i>both</b>italic</i></p><font color=red><b><i>x<p>y",
              "<p>boldbothitalic</p>x<p>y</p>"},
    CleanCase{"formatting across a block", "<strong>bold<p>para</p>more</strong>",
              "<strong>bold<p>para</p>more</strong>"},
    CleanCase{"word-like markup",
              "<p class=MsoNormal><font face=Calibri size=2><b><span style=\"color:red\">Bold</span></b> text"
              "</font><o:p></o:p></p><p class=MsoListParagraph><span>1.<span>&nbsp;</span></span>Item</p>",
              "<p>Bold text</p><p>1.&nbsp;Item</p>"},
    CleanCase{"a table without its body tags", "<table><tr><td>a<td><strong>b</strong><tr><th>c</table>",
              "<table><tbody><tr><td>a</td><td><strong>b</strong></td></tr><tr><th>c</th></tr></tbody></table>"},
    CleanCase{"formatting fostered out of a table", "<table><strong>x</strong><tr><td>y</td></tr></table>",
              "<strong>x</strong><table><tbody><tr><td>y</td></tr></tbody></table>"},
    CleanCase{"lists left open", "<ul><li>one<li>two<ol start=3><li>three</ol></ul>",
              "<ul><li>one</li><li>two<ol start=\"3\"><li>three</li></ol></li></ul>"},
    CleanCase{"a link holding formatting", "<a href=\"https://dev.example/x\">link <strong>bold</strong></a> after",
              "<a href=\"https://dev.example/x\" rel=\"noopener noreferrer\">link <strong>bold</strong></a> after"},
    CleanCase{"a link left open before another", "<a href=/one>1<a href=/two>2",
              "<a href=\"/one\" rel=\"noopener noreferrer\">1</a><a href=\"/two\" rel=\"noopener noreferrer\">2</a>"},
    CleanCase{"formatting with attributes reopened in every later block",
              "<p><strong lang=en><em title=t>x<p>y</p><ul><li>z</ul>",
              "<p><strong lang=\"en\"><em title=\"t\">x</em></strong></p><p><strong lang=\"en\"><em title=\"t\">y"
              "</em></strong></p><ul><li><strong lang=\"en\"><em title=\"t\">z</em></strong></li></ul>"},
    CleanCase{"a table in a cell", "<table><tr><td>a<table><tr><td>b</table>c</td></tr></table>",
              "<table><tbody><tr><td>a<table><tbody><tr><td>b</td></tr></tbody></table>c</td></tr></tbody></table>"},
    CleanCase{"blocks closing blocks", "<blockquote><p>q<blockquote>r</blockquote></p></blockquote><h1>a<h2>b</h1>",
              "<blockquote><p>q</p><blockquote>r</blockquote><p></p></blockquote><h1>a</h1><h2>b</h2>"},
    CleanCase{"pre, code and breaks", "<div><h2>Title</h2><pre><code>a\n  b</code></pre>line<br>next<br/></div>",
              "<h2>Title</h2><pre><code>a\n  b</code></pre>line<br>next<br>"}));

// A link whose address may not be kept keeps only its text and the added rel.
struct RefusedLink {
    char const* what;
    char const* attributes; // of the <a> element, as written
};

class RefusedLinks : public ::testing::TestWithParam<RefusedLink> { };

TEST_P(RefusedLinks, LoseTheirAddress)
{
    auto const& c = GetParam();
    auto const cleaned = sanitize_work_item_html("<a " + std::string(c.attributes) + ">t</a>");
    EXPECT_EQ(cleaned.html, std::string("<a") + rel + ">t</a>") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedLinks, ::testing::Values(
    RefusedLink{"javascript link loses its href", "href=\"javascript:alert(1)\" rel=\"opener\""},
    RefusedLink{"upper-case and padded javascript", "href=\"  JaVaScRiPt:alert(1)\""},
    RefusedLink{"tab inside the scheme", "href=\"java&#9;script:alert(1)\""},
    RefusedLink{"entity-encoded scheme", "href=\"&#106;avascript&#x3A;alert(1)\""},
    RefusedLink{"named entity colon", "href=\"javascript&colon;alert(1)\""},
    RefusedLink{"data scheme", "href=\"data:text/html;base64,PHNjcmlwdD4=\""},
    RefusedLink{"vbscript scheme", "href=\"vbscript:msgbox(1)\""},
    RefusedLink{"scheme-relative link", "href=\"//evil.example/x\""},
    RefusedLink{"backslash scheme-relative link", "href=\"\\\\evil.example/x\""},
    RefusedLink{"ftp refused", "href=\"ftp://host/x\""},
    RefusedLink{"namespaced attribute refused", "xlink:href=\"javascript:x\""}));

// Checking a host of many non-ASCII labels costs the square of its length: an address past
// the longest checked is not read, and its link keeps only its text.
TEST(Cleaning, AnOverlongAddressIsNotKept)
{
    std::string longest = "https://example.com/?q=";
    longest.resize(longest_checked_url, 'a');
    EXPECT_EQ(sanitize_work_item_html("<a href=\"" + longest + "\">t</a>").html,
              "<a href=\"" + longest + "\"" + rel + ">t</a>");
    EXPECT_EQ(sanitize_work_item_html("<a href=\"" + longest + "a\">t</a>").html, std::string("<a") + rel + ">t</a>");
    EXPECT_EQ(sanitize_work_item_html("<blockquote cite=\"" + longest + "a\">q</blockquote>").html,
              "<blockquote>q</blockquote>");
    EXPECT_EQ(sanitize_work_item_html(testing::long_international_host()).html, std::string("<a") + rel + ">x</a>");
    // Short as written, longer than the page reads once percent-encoded: refused here too.
    std::string encoded_longer = "https://example.com/";
    while (encoded_longer.size() < longest_checked_url / 2)
        encoded_longer += "\xEA\xB0\x80";
    EXPECT_EQ(sanitize_work_item_html("<a href=\"" + encoded_longer + "\">t</a>").html, std::string("<a") + rel + ">t</a>");
}

TEST(Cleaning, NoTextIsEmpty)
{
    auto const cleaned = sanitize_work_item_html(std::nullopt);
    EXPECT_EQ(cleaned.html, "");
    EXPECT_FALSE(cleaned.truncated);
}

TEST(Cleaning, CutsAtTheLastCharacterBoundaryBelowTheLimit)
{
    std::string const exact(work_item_html_limit, 'a');
    auto const whole = sanitize_work_item_html(exact);
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(whole.html.size(), work_item_html_limit);

    // A three-byte character starting at byte 262,143 would cross the limit.
    std::string crossing(work_item_html_limit - 1, 'a');
    crossing += "\xEA\xB0\x80";
    ASSERT_EQ(crossing.size(), work_item_html_limit + 2);
    auto const cut = sanitize_work_item_html(crossing);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.html, std::string(work_item_html_limit - 1, 'a'));

    std::string long_ascii = "<p>" + std::string(300'000, 'b');
    auto const cut_paragraph = sanitize_work_item_html(long_ascii);
    EXPECT_TRUE(cut_paragraph.truncated);
    EXPECT_EQ(cut_paragraph.html, "<p>" + std::string(work_item_html_limit - 3, 'b') + "</p>");
}

TEST(Cleaning, DeepNestingNeedsNoDeepStack)
{
    std::string deep;
    for (int i = 0; i < 40'000; ++i)
        deep += "<em>";
    auto const cleaned = sanitize_work_item_html(deep + "x");
    EXPECT_NE(cleaned.html.find('x'), std::string::npos);
}

TEST(Cleaning, DeepNestingIsUnwrappedToTextPastTheDepthLimit)
{
    std::string deep;
    for (int i = 0; i < 20'000; ++i)
        deep += "<em id=" + std::to_string(i) + ">";
    auto const cleaned = sanitize_work_item_html(deep + "x");
    std::size_t opened = 0;
    for (std::size_t at = cleaned.html.find("<em>"); at != std::string::npos; at = cleaned.html.find("<em>", at + 1))
        ++opened;
    EXPECT_EQ(opened, work_item_html_depth_limit);
    std::string closing;
    for (std::size_t i = 0; i < work_item_html_depth_limit; ++i)
        closing += "</em>";
    EXPECT_TRUE(cleaned.html.ends_with("x" + closing));
}

struct NestingCase {
    char const* what;
    char const* input;
    char const* expected;
};

TEST(HtmlNesting, TagsPastTheLimitGoAndTheirTextStays)
{
    NestingCase const cases[] = {
        {"within the limit", "<b><i>x</i></b><p>y</p>", "<b><i>x</i></b><p>y</p>"},
        {"a third level", "<b><i><u>x</u></i></b>", "<b><i>x</i></b>"},
        {"back out of the deep part", "<b><i><u>x</u></i>y<s>z</s></b>", "<b><i>x</i>y<s>z</s></b>"},
        {"attributes with a > in quotes", "<b><i><u title=\"a>b\" x='>'>x</u></i></b>", "<b><i>x</i></b>"},
        {"a < of the deep text", "<b><i><u>a < b</u></i></b>", "<b><i>a &lt; b</i></b>"},
        {"no tag forms where one went", "<b><i><<u>script>x", "<b><i>&lt;script>x"},
        {"script and style go with their content", "<b><i><script>a()</script><style>p{}</style>t</i></b>",
         "<b><i>t</i></b>"},
        {"a deep textarea keeps its text", "<b><i><textarea><u>x</textarea>y", "<b><i>&lt;u>xy"},
        {"a deep comment goes", "<b><i><!-- c <u> -->t</i></b>", "<b><i>t</i></b>"},
        {"void elements do not nest", "<br><img src=x><hr><b>x</b>", "<br><img src=x><hr><b>x</b>"},
        {"items close their siblings", "<ul><li>a<li>b<li>c</ul>", "<ul><li>a<li>b<li>c</ul>"},
        {"raw text is not read as markup", "<b><script><i><u></script>", "<b><script><i><u></script>"},
        {"an end tag of nothing open", "<b></u><i></u><u>x</i></b>", "<b></u><i>x</i></b>"},
        {"self-closing in svg", "<svg><g/><g/><g/></svg>", "<svg><g/><g/><g/></svg>"},
        {"plaintext in the deep part", "<b><i><plaintext><u>x", "<b><i>&lt;u>x"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(bound_html_nesting(c.input, 2), c.expected) << c.what;

    // Many tags, none deeper than the limit: nothing changes.
    std::string flat;
    for (int i = 0; i < 2'000; ++i)
        flat += "<p>a <b>b</b> &amp; <!-- c --></p><br>";
    EXPECT_EQ(bound_html_nesting(flat), flat);
}

struct TextCase {
    char const* what;
    char const* input;
    char const* expected;
};

TEST(DescriptionText, ReducesHtmlToPlainText)
{
    TextCase const cases[] = {
        {"paragraphs apart, escaped ampersand once", "<p>a</p><p>b&amp;c</p>", "a b&c"},
        {"script content dropped", "x<script>secret()</script>y", "x y"},
        {"a text that reads like a reference stays", "<p>&amp;lt;</p>", "&lt;"},
        {"white space collapsed", "  a\n\t b&nbsp;&nbsp;c  ", "a b c"},
        {"comments dropped", "a<!-- hidden -->b", "a b"},
    };
    for (auto const& c : cases) {
        auto const text = work_item_description_text(std::string_view(c.input));
        EXPECT_EQ(text.text, c.expected) << c.what;
        EXPECT_FALSE(text.truncated) << c.what;
    }
    EXPECT_EQ(work_item_description_text(std::nullopt).text, "");
}

TEST(DescriptionText, KeepsSixHundredCharacters)
{
    std::string korean;
    for (int i = 0; i < 700; ++i)
        korean += "\xEA\xB0\x80";
    auto const text = work_item_description_text(korean);
    EXPECT_TRUE(text.truncated);
    EXPECT_EQ(text.text.size(), 600u * 3);

    auto const exact = work_item_description_text(std::string(600, 'z'));
    EXPECT_FALSE(exact.truncated);
    EXPECT_EQ(exact.text.size(), 600u);
}

// What a browser could run from the cleaned text. Text never holds a raw "<", so every
// "<" opens a tag the cleaner wrote: its name, its attributes and its URL values are checked.
void expect_inert(std::string const& html, std::string const& input)
{
    static constexpr char const* elements[] = {"p", "br", "strong", "em", "ul", "ol", "li", "code", "pre", "a",
                                               "blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "table", "thead",
                                               "tbody", "tr", "th", "td"};
    static constexpr char const* attributes[] = {"lang", "title", "href", "hreflang", "cite", "start", "align",
                                                 "char", "charoff", "summary", "colspan", "headers", "rowspan",
                                                 "scope", "rel"};
    auto listed = [](auto const& list, std::string const& name) {
        return std::ranges::find_if(list, [&](char const* a) { return name == a; }) != std::end(list);
    };
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        std::size_t const end = html.find('>', at);
        ASSERT_NE(end, std::string::npos) << html;
        std::string const tag = html.substr(at + 1, end - at - 1);
        std::size_t const name_end = std::min(tag.find(' '), tag.size());
        std::string name = tag.substr(0, name_end);
        if (name.starts_with("/"))
            name.erase(0, 1);
        ASSERT_TRUE(listed(elements, name)) << "element <" << name << ">\ninput: " << input << "\nout: " << html;
        std::size_t pos = name_end;
        while (pos < tag.size()) {
            ASSERT_EQ(tag[pos], ' ') << tag;
            std::size_t const eq = tag.find("=\"", pos);
            ASSERT_NE(eq, std::string::npos) << tag;
            std::string const attribute = tag.substr(pos + 1, eq - pos - 1);
            std::size_t const close = tag.find('"', eq + 2);
            ASSERT_NE(close, std::string::npos) << tag;
            std::string const value = tag.substr(eq + 2, close - eq - 2);
            ASSERT_TRUE(listed(attributes, attribute)) << "attribute " << attribute << "\ninput: " << input;
            if (attribute == "href" || attribute == "cite") {
                std::string read;
                for (char const c : value) {
                    if (c != '\t' && c != '\n' && c != '\r')
                        read += ascii_lower(c);
                }
                while (!read.empty() && static_cast<unsigned char>(read.front()) <= 0x20)
                    read.erase(0, 1);
                for (char const* scheme : {"javascript:", "vbscript:", "data:", "//", "\\\\", "/\\", "\\/"})
                    ASSERT_FALSE(read.starts_with(scheme)) << value << "\ninput: " << input << "\nout: " << html;
                ASSERT_EQ(value.find("&#"), std::string::npos) << value;
            }
            pos = close + 1;
        }
    }
}

TEST(CleaningFuzz, RandomAndMutatedInputsStayInert)
{
    std::mt19937 random(20'261'215);
    std::vector<std::string> const pieces = {
        "<script>", "</script>", "<p>", "</p>", "<a href=\"", "javascript:", "JaVa&#x73;cript:", "java\tscript:",
        "&#106;avascript&colon;", "vbscript:", "data:text/html,", "//evil.example", "\\\\evil", "https://ok.example/",
        "\">", "'", "\"", "<img src=x onerror=alert(1)>", "<svg onload=alert(1)>", "<style>", "</style>", "<!--",
        "-->", "<iframe src=", "<table>", "<td colspan=2 onmouseover=x>", "<math><mi>", "<template>", "</template>",
        "<noscript>", "<textarea>", "</textarea>", "<title>", "<xmp>", "<plaintext>", " onclick=x ", "<b>", "<em>",
        "</", "<", ">", "=", "&", "&amp;", "&lt;script&gt;", "\xEA\xB0", "\x80", "\0", "<br/>", "<ol start=1>",
        "<blockquote cite=\"", "mailto:x@y", "text", " ", "\n", "<object data=", "<embed src=", "<base href=",
        "<form action=", "<button formaction=", "<a href=javascript:x>", "<a href=' javascript:x'>",
        "<![CDATA[", "]]>", "<?xml", "<!DOCTYPE html>", "<frameset>", "<select><option>",
    };
    std::vector<std::string> corpus;
    for (int round = 0; round < 4'000; ++round) {
        std::string input;
        if (!corpus.empty() && random() % 2 == 0) {
            input = corpus[random() % corpus.size()];
            int const edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                std::size_t const at = random() % input.size();
                switch (random() % 3) {
                case 0: input.insert(at, pieces[random() % pieces.size()]); break;
                case 1: input.erase(at, 1 + random() % 4); break;
                default: input[at] = static_cast<char>(random() % 256); break;
                }
            }
        } else {
            int const count = 1 + static_cast<int>(random() % 24);
            for (int i = 0; i < count; ++i)
                input += pieces[random() % pieces.size()];
        }
        auto const cleaned = sanitize_work_item_html(input);
        expect_inert(cleaned.html, input);
        if (HasFatalFailure())
            return;
        // Cleaning twice changes nothing that cleaning once let through.
        expect_inert(sanitize_work_item_html(cleaned.html).html, cleaned.html);
        if (HasFatalFailure())
            return;
        // Taking the tags out of a deep part makes no new ones.
        expect_inert(sanitize_work_item_html(bound_html_nesting(input, 2)).html, input);
        if (HasFatalFailure())
            return;
        if (corpus.size() < 512)
            corpus.push_back(input);
        else
            corpus[random() % corpus.size()] = input;
    }
}

} // namespace
} // namespace brinkel::ado
