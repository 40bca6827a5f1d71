/*
 * Limits how deep HTML markup nests by copying it to the output in one pass and leaving out the
 * tags opened too deep. The scan jumps from one "<" to the next and hands start tags, end tags and
 * declarations to their own methods, which share the read position, the output and a stack of open
 * elements. That stack is a rough model of the parser's: it knows void elements, a few siblings
 * that close each other, foreign content and raw text, but it does not follow how a parser repairs
 * misnested markup. A NestingBound serves one run, since run() moves the output out.
 */
#include "infrastructure/ado/work_item_repo/html_nesting.hpp"

#include "infrastructure/ado/work_item_repo/html_scan.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace brinkel::ado {
namespace {

constexpr auto npos = std::string_view::npos;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

constexpr std::array<std::string_view, 19> void_elements{
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
    "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr",
};

bool is_item_like(std::string_view name)
{
    return name == "p" || name == "li" || name == "option" || name == "tr";
}

// The start tag of the new element closes an open one of its kind without an end tag.
bool closes_sibling(std::string_view open, std::string_view opening)
{
    auto const either = [&](std::string_view a, std::string_view b) {
        return (open == a || open == b) && (opening == a || opening == b);
    };
    return (open == opening && is_item_like(open)) || either("dt", "dd") || either("td", "th");
}

struct Tag {
    std::string name; // lower-cased
    std::size_t end = 0; // just past its ">", or the end of the input
    bool self_closing = false;
    bool complete = false; // false when the input ended inside it
};

// Quotes open an attribute value only after "=", as the tokenizer reads them.
Tag read_tag(std::string_view html, std::size_t name_start)
{
    Tag tag;
    std::size_t i = name_start;
    while (i < html.size() && !is_tag_space(html[i]) && html[i] != '/' && html[i] != '>')
        tag.name += lower(html[i++]);
    // A ">" inside a quoted value must not end the tag, so a quote that follows "=" (blanks
    // between them allowed) jumps to its partner. In x=a"b the quote comes after a character of
    // the value, the flag is already cleared, and the quote is read like any other character.
    bool after_equals = false;
    while (i < html.size()) {
        char const c = html[i];
        if (c == '>') {
            tag.end = i + 1;
            tag.complete = true;
            tag.self_closing = html[i - 1] == '/';
            return tag;
        }
        if (after_equals && (c == '"' || c == '\'')) {
            auto const close = html.find(c, i + 1);
            if (close == npos)
                break;
            i = close + 1;
            after_equals = false;
            continue;
        }
        if (c == '=')
            after_equals = true;
        else if (!is_tag_space(c))
            after_equals = false;
        ++i;
    }
    tag.end = html.size();
    return tag;
}

std::size_t past(std::string_view html, std::size_t found, std::size_t length)
{
    return found == npos ? html.size() : found + length;
}

void append_text_escaped(std::string& out, std::string_view text)
{
    for (char const c : text) {
        if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
}

class NestingBound {
public:
    NestingBound(std::string_view html, std::size_t depth_limit) : html_(html), limit_(depth_limit)
    {
        out_.reserve(html.size());
    }

    std::string run()
    {
        while (at_ < html_.size()) {
            auto const open_bracket = html_.find('<', at_);
            out_ += html_.substr(at_, (open_bracket == npos ? html_.size() : open_bracket) - at_);
            if (open_bracket == npos)
                break;
            at_ = open_bracket;
            char const next = at_ + 1 < html_.size() ? html_[at_ + 1] : '\0';
            if (is_alpha(next))
                start_tag();
            else if (next == '/')
                end_tag();
            else if (next == '!' || next == '?')
                declaration();
            else {
                out_ += deep() ? "&lt;" : "<";
                ++at_;
            }
        }
        return std::move(out_);
    }

private:
    struct Open {
        std::string name;
        bool kept;
    };

    bool deep() const { return stack_.size() >= limit_; }
    bool in_foreign() const { return foreign_open_ > 0; }

    void push(std::string name, bool kept)
    {
        if (name == "svg" || name == "math")
            ++foreign_open_;
        ++open_counts_[name];
        stack_.push_back({std::move(name), kept});
    }

    // Needs a non-empty stack. It undoes what push counted, and the two must change together:
    // end_tag relies on the counts to know that its walk will meet a match.
    Open pop()
    {
        Open top = std::move(stack_.back());
        stack_.pop_back();
        --open_counts_[top.name];
        if (top.name == "svg" || top.name == "math")
            --foreign_open_;
        return top;
    }

    // Markup of the shallow part is passed on as written; the deep part's is left out.
    void pass(std::size_t end)
    {
        if (!deep())
            out_ += html_.substr(at_, end - at_);
        at_ = end;
    }

    void start_tag()
    {
        Tag tag = read_tag(html_, at_ + 1);
        if (!tag.complete) {
            pass(html_.size());
            return;
        }
        // The sibling is closed before the depth is looked at, so a long list does not count as
        // nesting. With a limit of 512 and 512 open elements of which the last is an li, the next
        // li pops the stack to 511 and is still written.
        if (!stack_.empty() && closes_sibling(stack_.back().name, tag.name))
            (void)pop();
        bool const opens = std::ranges::find(void_elements, tag.name) == void_elements.end()
                           && !(tag.self_closing && in_foreign());
        Content const content = in_foreign() ? Content::markup : content_after(tag.name);
        // Decided before the push and stored with the element, so that its end tag meets the same
        // fate as its start tag, whatever the depth is by then.
        bool const kept = !deep();
        pass(tag.end);
        if (content == Content::markup) {
            if (opens)
                push(std::move(tag.name), kept);
            return;
        }
        if (content == Content::plaintext) {
            // Nothing after it is markup.
            if (kept)
                out_ += html_.substr(at_);
            else
                append_text_escaped(out_, html_.substr(at_));
            at_ = html_.size();
            return;
        }
        std::size_t const text_end = raw_text_end(html_, at_, tag.name);
        // The raw text is copied as a block, because a "<" in it is no tag. Its element goes on
        // the stack and the main loop then reads the end tag in the usual way.
        if (kept) {
            out_ += html_.substr(at_, text_end - at_);
            at_ = text_end;
            push(std::move(tag.name), true);
            return;
        }
        if (content == Content::rcdata)
            append_text_escaped(out_, html_.substr(at_, text_end - at_));
        at_ = text_end;
        if (at_ < html_.size())
            at_ = read_tag(html_, at_ + 2).end;
    }

    void end_tag()
    {
        if (at_ + 2 >= html_.size() || !is_alpha(html_[at_ + 2])) {
            // "</>" is ignored and "</" before anything else opens a comment up to ">".
            pass(past(html_, html_.find('>', at_ + 2), 1));
            return;
        }
        Tag const tag = read_tag(html_, at_ + 2);
        if (!tag.complete || open_counts_[tag.name] == 0) {
            pass(tag.end);
            return;
        }
        bool kept = false;
        // The count checked above guarantees a match, so the loop cannot empty the stack. Elements
        // above the match are closed with it and get no end tag of their own. With a limit of 2
        // and three nested b elements, the first end tag pops the one that was not kept and is
        // left out; the other two are written.
        for (;;) {
            Open const top = pop();
            if (top.name == tag.name) {
                kept = top.kept;
                break;
            }
        }
        if (kept)
            out_ += html_.substr(at_, tag.end - at_);
        at_ = tag.end;
    }

    void declaration()
    {
        std::string_view const rest = html_.substr(at_);
        if (rest.starts_with("<!--"))
            pass(comment_end(html_, at_));
        else if (in_foreign() && rest.starts_with("<![CDATA["))
            pass(past(html_, html_.find("]]>", at_ + 9), 3));
        else
            pass(past(html_, html_.find('>', at_ + 2), 1));
    }

    std::string_view html_;
    std::size_t limit_;
    std::size_t at_ = 0;
    std::string out_;
    std::vector<Open> stack_;
    // Counts of the open elements by name, so that an end tag of an element that is not
    // open costs no walk down the stack.
    std::unordered_map<std::string, std::size_t> open_counts_;
    std::size_t foreign_open_ = 0;
};

} // namespace

std::string bound_html_nesting(std::string_view html, std::size_t depth_limit)
{
    // No more tags than the limit cannot nest deeper than it.
    if (static_cast<std::size_t>(std::ranges::count(html, '<')) <= depth_limit)
        return std::string(html);
    return NestingBound(html, depth_limit).run();
}

} // namespace brinkel::ado
