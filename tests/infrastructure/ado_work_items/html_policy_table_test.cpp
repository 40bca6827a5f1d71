/*
 * Checks the work item HTML cleaner against a JSON policy table. Each test turns table entries
 * into small pieces of HTML, passes them through the cleaner and compares what is left with what
 * the table says. The output is judged either by reading its start tags back into names and
 * attribute sets or by searching it for one attribute. The table is loaded once and shared
 * read-only.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"

namespace brinkel::ado {
namespace {

// The table the front end's sanitiser is tried against too: the two layers keep and refuse
// the same elements, attributes and addresses.
nlohmann::json const& policy()
{
    // Parsed on first use. A missing or malformed file makes the parse throw, so a test fails
    // instead of looping over an empty table.
    static nlohmann::json const table = [] {
        std::ifstream file(BRINKEL_HTML_POLICY);
        return nlohmann::json::parse(file);
    }();
    return table;
}

std::string placed(std::string const& element, std::string const& attributes)
{
    // An element with its own form in the table uses that; '@' marks where the attributes go. By
    // default "b" with title="t" gives <b title="t">x</b>. A form without '@' makes replace throw.
    auto const& forms = policy().at("placed");
    std::string form = forms.contains(element) ? forms.at(element).get<std::string>()
                                               : "<" + element + " @>x</" + element + ">";
    form.replace(form.find('@'), 1, attributes);
    return form;
}

// The cleaner writes each start tag as <name name="value" ...> with every quote in a value
// escaped, so its tags can be read back by splitting at blanks, '=' and quotes.
struct StartTag {
    std::string name;
    std::set<std::string> attributes;
};

std::vector<StartTag> start_tags(std::string const& html)
{
    std::vector<StartTag> tags;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html[at + 1] == '/')
            continue;
        std::size_t pos = html.find_first_of(" >", at);
        StartTag tag{html.substr(at + 1, pos - at - 1), {}};
        // After each value pos stands just past its closing quote: a blank there means another
        // attribute, '>' ends the tag.
        while (html[pos] == ' ') {
            std::size_t const equals = html.find("=\"", pos);
            tag.attributes.insert(html.substr(pos + 1, equals - pos - 1));
            pos = html.find('"', equals + 2) + 1;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

std::set<std::string> texts(nlohmann::json const& list)
{
    std::set<std::string> out;
    for (auto const& text : list)
        out.insert(text.get<std::string>());
    return out;
}

TEST(CleaningPolicyTable, KeepsOnEachElementExactlyItsAttributes)
{
    auto const& elements = policy().at("elements");
    ASSERT_EQ(elements.size(), 23u);
    // The union of all listed names, so each element is also offered attributes that belong only
    // to others.
    std::set<std::string> candidates = texts(policy().at("everyElement"));
    candidates.merge(texts(policy().at("otherAttributes")));
    for (auto const& [element, names] : elements.items())
        candidates.merge(texts(names));
    std::string attributes;
    for (auto const& name : candidates)
        attributes += " " + name + "=\"" + (name == "href" || name == "cite" ? "https://x.example/" : "v") + "\"";

    for (auto const& [element, names] : elements.items()) {
        std::string const html = sanitize_work_item_html(placed(element, attributes.substr(1))).html;
        auto const tags = start_tags(html);
        // A form may wrap the element in others, so its tag need not come first.
        auto const target = std::ranges::find(tags, element, &StartTag::name);
        ASSERT_NE(target, tags.end()) << html;
        std::set<std::string> expected = texts(policy().at("everyElement"));
        expected.merge(texts(names));
        // Expected on links whatever the table lists for them. The set holds names only, so the
        // value is checked separately.
        if (element == "a") {
            expected.insert("rel");
            EXPECT_NE(html.find(" rel=\"noopener noreferrer\""), std::string::npos) << html;
        }
        EXPECT_EQ(target->attributes, expected) << html;
    }
}

TEST(CleaningPolicyTable, DropsEveryOtherElement)
{
    auto const& elements = policy().at("elements");
    for (auto const& element : policy().at("refusedElements")) {
        // Passes whether the refused element's text stays or goes; only the tags left are judged.
        std::string const html = sanitize_work_item_html("<p>" + placed(element, "title=\"t\"") + "</p>").html;
        for (auto const& tag : start_tags(html))
            EXPECT_TRUE(elements.contains(tag.name)) << element << ": " << html;
    }
}

TEST(CleaningPolicyTable, KeepsAndRefusesTheSameAddresses)
{
    auto const& urls = policy().at("urls");
    ASSERT_GT(urls.size(), 40u);
    for (auto const& row : urls) {
        std::string const value = row.at("value");
        ASSERT_EQ(value.find('"'), std::string::npos) << "a value ends its attribute";
        bool const kept = row.at("kept");
        // dump() escapes control characters, so they show in a failure message.
        SCOPED_TRACE(row.at("what").get<std::string>() + ": " + nlohmann::json(value).dump());
        std::string const link = sanitize_work_item_html("<a href=\"" + value + "\">t</a>").html;
        // Only the attribute's presence counts, not how its value is written.
        EXPECT_EQ(link.find(" href=\"") != std::string::npos, kept) << link;
        std::string const quote = sanitize_work_item_html("<blockquote cite=\"" + value + "\">q</blockquote>").html;
        EXPECT_EQ(quote.find(" cite=\"") != std::string::npos, kept) << quote;
    }
}

} // namespace
} // namespace brinkel::ado
