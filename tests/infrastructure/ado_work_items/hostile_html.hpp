#pragma once

// Work item HTML as a hostile or careless teammate can store it: the shapes that made the
// tree builder build far more than the input's tags, and a seeded family of tag soups. The
// count test and the cleaning benchmark read the same inputs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"

namespace brinkel::testing {

// `head`, then unit(0), unit(1), … while the whole with `tail` stays within `size` bytes,
// then "x" up to the size, then `tail`.
template <class Unit>
std::string repeat_within(std::string head, Unit unit, std::string_view tail = {},
                          std::size_t size = ado::work_item_html_limit)
{
    for (std::size_t n = 0;; ++n) {
        std::string const piece = unit(n);
        if (head.size() + piece.size() + tail.size() > size)
            break;
        head += piece;
    }
    head.append(size - head.size() - tail.size(), 'x');
    head += tail;
    return head;
}

inline std::string numbered(std::string_view before, std::size_t n, std::string_view after)
{
    std::string out(before);
    out += std::to_string(n);
    out += after;
    return out;
}

// A block holding `count` formatting elements with distinct attributes, then small blocks.
inline std::string left_open_in_a_block(std::string_view open, std::size_t count)
{
    std::string head = "<div>";
    for (std::size_t n = 1; n <= count; ++n)
        head += numbered(open, n, ">");
    head += "</div>";
    return repeat_within(head, [](std::size_t) { return std::string("<div>x</div>"); });
}

// Each unit: `before` N `after`, N counting up from 0, to the size cap.
inline std::string numbered_units(std::string_view before, std::string_view after)
{
    return repeat_within({}, [&](std::size_t n) { return numbered(before, n, after); });
}

inline std::string across_blocks(std::size_t blocks)
{
    std::size_t id = 0;
    return repeat_within({}, [&](std::size_t) {
        std::string unit;
        for (std::size_t i = 0; i < blocks; ++i)
            unit += numbered("<strong title=", id++, "><div>");
        return unit + "</strong>";
    });
}

// One element with distinct attributes up to the cap.
inline std::string many_attributes()
{
    return repeat_within("<p", [](std::size_t n) { return numbered(" a", n, "=x"); }, ">text</p>");
}

// A formatting element with a thousand attributes, closed by its block and reopened at
// every later text.
inline std::string reopened_with_attributes()
{
    std::string head = "<div><b";
    for (std::size_t n = 0; n < 1'000; ++n)
        head += numbered(" a", n, "=x");
    head += ">";
    return repeat_within(head, [](std::size_t) { return std::string("</div><div>x"); });
}

// Tags that make the tree builder walk its stack: end tags it looks for in scope, start tags
// that look for a paragraph, a list item or a form to close, and what resets its mode.
inline constexpr std::array<std::string_view, 56> walking_tags{
    "</p>", "</li>", "</dd>", "</dt>", "</h1>", "</h6>", "</zz>", "</span>", "</div>", "</form>", "</table>",
    "</tr>", "</td>", "</select>", "</template>", "</body>", "</html>", "</a>", "</b>", "</em>", "</applet>",
    "</object>", "</button>", "</br>", "</ruby>", "<hr>", "<p></p>", "<li></li>", "<dd></dd>", "<h1></h1>",
    "<form></form>", "<table></table>", "<select></select>", "<template></template>", "<button></button>",
    "<a></a>", "<nobr></nobr>", "<ul></ul>", "<div></div>", "<li>x", "<dd>x", "<option>x", "<rt>x", "<body>",
    "<html>", "<frameset>", "<image>", "<isindex>", "<textarea></textarea>", "<input>", "<img>", "x", "<col>",
    "<caption>", "<svg></svg>", "<math></math>"};

// Elements that stay open under one another, so that the stack grows as deep as it may.
inline constexpr std::array<std::string_view, 20> stacking_tags{
    "<span>", "<div>", "<ul>", "<ol>", "<dl>", "<section>", "<blockquote>", "<center>", "<zz>", "<x-y>",
    "<fieldset>", "<address>", "<main>", "<details>", "<object>", "<marquee>", "<span title=t>", "<div lang=l>",
    "<small>", "<ruby>"};

inline constexpr std::size_t mixed_stack = stacking_tags.size();

// `depth` elements (of one kind, or mixed by `seed` for `mixed_stack`), then `unit` to the size.
inline std::string deep_stack_then(std::string_view unit, std::size_t depth, std::size_t size, std::size_t kind,
                                   std::uint32_t seed = 1)
{
    std::mt19937 random(seed);
    std::string head;
    for (std::size_t i = 0; i < depth; ++i)
        head += stacking_tags[kind < mixed_stack ? kind : random() % stacking_tags.size()];
    return repeat_within(head, [&](std::size_t) { return std::string(unit); }, {}, size);
}

// A link whose host is many short non-ASCII labels.
inline std::string long_international_host()
{
    return repeat_within("<a href=\"http://", [](std::size_t) { return std::string("\xEA\xB0\x80."); },
                         "x/\">x</a>");
}

inline std::string plain_text_at_cap()
{
    std::string out;
    while (out.size() < ado::work_item_html_limit)
        out += "lorem ipsum dolor sit amet ";
    out.resize(ado::work_item_html_limit);
    return out;
}

// Tag soup: formatting, block, table, select, template, foreign and raw text elements,
// voids, comments, stray and misnested end tags, most tags with a distinct attribute.
class TagSoup {
public:
    explicit TagSoup(std::uint32_t seed) : random_(seed) { }

    // With `open_ended`, a raw text element left open or a plaintext element may take the
    // last tenth of the document as its text.
    std::string make(std::size_t size, bool open_ended = true)
    {
        out_.clear();
        open_.clear();
        size_ = size;
        open_ended_ = open_ended;
        while (out_.size() < size)
            step();
        out_.resize(size);
        return out_;
    }

private:
    static constexpr std::array<std::string_view, 14> formatting{
        "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};
    static constexpr std::array<std::string_view, 26> blocks{
        "div", "p", "li", "ul", "ol", "dl", "dd", "dt", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre",
        "section", "address", "center", "form", "button", "fieldset", "p", "div", "li", "p"};
    static constexpr std::array<std::string_view, 10> table_parts{
        "table", "caption", "colgroup", "col", "thead", "tbody", "tfoot", "tr", "td", "th"};
    static constexpr std::array<std::string_view, 3> select_parts{"select", "option", "optgroup"};
    static constexpr std::array<std::string_view, 10> foreign{
        "svg", "math", "foreignObject", "desc", "title", "mi", "mtext", "g", "mo", "svg"};
    static constexpr std::array<std::string_view, 6> raw_text{"script", "style", "textarea", "title", "xmp", "iframe"};
    static constexpr std::array<std::string_view, 10> voids{"br", "img", "hr", "input", "wbr", "area", "embed",
                                                            "meta", "source", "col"};
    static constexpr std::array<std::string_view, 4> attribute_names{"id", "title", "lang", "href"};
    static constexpr std::array<std::string_view, 8> words{"x", "lorem", "ipsum", " ", "\n", "&amp;", "a&lt;b", "가"};

    std::size_t below(std::size_t n) { return random_() % n; }
    bool in_last_tenth() const { return open_ended_ && out_.size() * 10 > size_ * 9; }

    template <class List>
    std::string_view pick(List const& list)
    {
        return list[below(list.size())];
    }

    void attributes()
    {
        if (below(8) != 0) {
            out_ += ' ';
            out_ += pick(attribute_names);
            out_ += '=';
            out_ += std::to_string(next_id_++);
        }
        if (below(256) == 0) {
            std::size_t const count = 100 + below(500);
            for (std::size_t i = 0; i < count; ++i) {
                out_ += numbered(" d", i, "=");
                out_ += std::to_string(next_id_++);
            }
        }
    }

    void start(std::string_view name, bool push = true)
    {
        out_ += '<';
        out_ += name;
        if (name == "annotation-xml")
            out_ += " encoding=text/html";
        attributes();
        out_ += '>';
        if (push)
            open_.push_back(name);
    }

    void end(std::string_view name)
    {
        out_ += "</";
        out_ += name;
        out_ += '>';
    }

    void text()
    {
        std::size_t const count = 1 + below(6);
        for (std::size_t i = 0; i < count; ++i)
            out_ += pick(words);
    }

    void step()
    {
        std::size_t const roll = below(1'000);
        if (roll < 220)
            start(pick(formatting));
        else if (roll < 320)
            start(pick(blocks));
        else if (roll < 420)
            start(pick(table_parts));
        else if (roll < 450)
            start(pick(select_parts));
        else if (roll < 470)
            start("template");
        else if (roll < 520)
            start(below(6) == 0 ? std::string_view("annotation-xml") : pick(foreign));
        else if (roll < 550) {
            std::string_view const name = pick(raw_text);
            start(name, false);
            out_ += "<b id=0>x</i>";
            if (!(in_last_tenth() && below(8) == 0))
                end(name);
        } else if (roll < 555 && in_last_tenth())
            out_ += "<plaintext>";
        else if (roll < 590)
            start(pick(voids), false);
        else if (roll < 610)
            out_ += "<!-- c <b> -->";
        else if (roll < 740)
            text();
        else if (roll < 860) {
            if (!open_.empty()) {
                end(open_.back());
                open_.pop_back();
            }
        } else if (roll < 940) {
            if (!open_.empty()) {
                std::size_t const at = below(open_.size());
                end(open_[at]);
                open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else {
            std::size_t const kind = below(3);
            end(kind == 0 ? pick(formatting) : kind == 1 ? pick(blocks) : pick(table_parts));
        }
    }

    std::mt19937 random_;
    std::size_t size_ = 0;
    bool open_ended_ = true;
    std::size_t next_id_ = 1;
    std::vector<std::string_view> open_;
    std::string out_;
};

// Generated documents concatenated and cut to the cap; none takes the rest as its text.
inline std::string tag_soup_at_cap(std::uint32_t seed)
{
    TagSoup soup(seed);
    std::string out;
    while (out.size() < ado::work_item_html_limit)
        out += soup.make(512 + (out.size() % 7) * 1'024, false);
    out.resize(ado::work_item_html_limit);
    return out;
}

struct HostileShape {
    char const* name;
    std::string (*make)();
    std::size_t least_tags = 1'000; // what makes the input the shape it is named
};

// The shapes at the size cap.
inline std::vector<HostileShape> const& hostile_html_shapes()
{
    static std::vector<HostileShape> const shapes{
        {"b_left_open_in_a_block", [] { return left_open_in_a_block("<b id=", 500); }},
        {"strong_left_open_in_a_block", [] { return left_open_in_a_block("<strong title=", 500); }},
        {"em_left_open_in_a_block", [] { return left_open_in_a_block("<em lang=", 500); }},
        {"misnested_b_i", [] { return numbered_units("<b><i id=", "></b>x"); }},
        {"misnested_strong_em", [] { return numbered_units("<strong><em title=", "></strong>x"); }},
        {"strong_across_8_blocks", [] { return across_blocks(8); }},
        {"strong_across_64_blocks", [] { return across_blocks(64); }},
        {"strong_closed_by_paragraph", [] { return numbered_units("<p><strong title=", ">x</p>"); }},
        {"b_fostered_out_of_table", [] { return numbered_units("<table><b id=", ">x</table>"); }},
        {"strong_fostered_out_of_table", [] { return numbered_units("<table><strong title=", ">x</table>"); }},
        {"nested_tables", [] { return numbered_units("<table><tr><td id=", ">x"); }},
        {"b_in_nested_tables", [] { return numbered_units("<table><tr><td><b id=", ">x"); }},
        {"many_attributes", many_attributes, 1},
        {"reopened_with_attributes", reopened_with_attributes},
        {"unclosed_links", [] { return numbered_units("<a href=", ">x"); }},
        {"select_options", [] { return numbered_units("<select><option id=", ">x"); }},
        {"nested_templates", [] { return numbered_units("<template><b id=", ">x"); }},
        {"svg_foreign_object", [] { return numbered_units("<svg><foreignObject><b id=", ">x"); }},
        {"math_mi", [] { return numbered_units("<math><mi id=", ">x"); }},
        {"annotation_xml", [] { return numbered_units("<math><annotation-xml encoding=text/html><b id=", ">x"); }},
        {"tag_soup", [] { return tag_soup_at_cap(41); }},
        {"unknown_end_tags_on_500_spans", [] { return deep_stack_then("</zz>", 500, ado::work_item_html_limit, 0); }},
        {"heading_end_tags_on_500_divs", [] { return deep_stack_then("</h1>", 500, ado::work_item_html_limit, 1); }},
        {"paragraph_end_tags_on_500_divs", [] { return deep_stack_then("</p>", 500, ado::work_item_html_limit, 1); }},
        {"rules_on_500_spans", [] { return deep_stack_then("x<hr>", 500, ado::work_item_html_limit, 0); }},
        {"list_items_on_500_lists", [] { return deep_stack_then("<li>x", 500, ado::work_item_html_limit, 2); }},
        {"walking_tags_on_a_mixed_stack", [] {
             std::string unit;
             for (std::string_view const tag : walking_tags)
                 unit += tag;
             return deep_stack_then(unit, 500, ado::work_item_html_limit, mixed_stack, 7);
         }},
        {"long_international_host", long_international_host, 2},
    };
    return shapes;
}

} // namespace brinkel::testing
