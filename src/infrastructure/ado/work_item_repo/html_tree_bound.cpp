/*
 * Rewrites HTML so that the tree gumbo builds from it, and the work of building it, stay within
 * bounds. TreeBound reads the input tag by tag and asks TreeModel, which follows the builder's
 * open elements, active formatting elements and insertion mode without making a tree. The
 * questions come first, then the change to the model, then the output, so the model describes the
 * markup written so far. A tag that would cost too much is left out while the text around it
 * stays. Elements are known by their index in one growing vector, which the stack and the
 * formatting list share.
 */
#include "infrastructure/ado/work_item_repo/html_tree_bound.hpp"

#include "infrastructure/ado/work_item_repo/html_scan.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gumbo.h>

namespace brinkel::ado {
namespace {

// The tags are gumbo's own: it gives every name it has no rule for the same tag, so that an
// end tag of one unknown name closes an element of another, and the model must agree.
using Tag = GumboTag;

constexpr auto npos = std::string_view::npos;

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_ci(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

bool one_of(Tag tag, std::initializer_list<Tag> tags) { return std::ranges::find(tags, tag) != tags.end(); }

// A set of tags looked up in one step: the stack walks ask it of every open element.
class TagSet {
public:
    constexpr TagSet(std::initializer_list<Tag> tags)
    {
        for (Tag const t : tags)
            member_[t] = true;
    }
    // There is no range check; the array has a slot for each value up to GUMBO_TAG_LAST, so the
    // tag has to be one of gumbo's own values.
    constexpr bool operator()(Tag t) const { return member_[t]; }

private:
    std::array<bool, GUMBO_TAG_LAST + 1> member_{};
};

Tag tag_of(std::string_view name)
{
    // gumbo takes a pointer and a length here, so the name may be a view without a terminating
    // NUL. A name it does not know gives GUMBO_TAG_UNKNOWN.
    return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
}

// ---- What the source says, read as the tokenizer reads it ----

struct SourceAttribute {
    std::string_view name; // as written; the kept ones are ASCII letters
    std::string_view raw;  // the value as written, character references undecoded
};

struct SourceTag {
    std::string name; // lower-cased, NUL as U+FFFD
    bool self_closing = false;
    std::vector<SourceAttribute> kept; // only those the rule of the element asks for, first wins
};

void append_name_char(std::string& out, char c)
{
    if (c == '\0')
        out += "\xEF\xBF\xBD";
    else
        out += lower(c);
}

// The attributes the cleaner keeps, and the few that shape the tree.
bool attribute_kept(Tag tag, std::string_view name)
{
    static constexpr std::string_view cell_part[] = {"align", "char", "charoff"};
    auto const listed = [&](std::initializer_list<std::string_view> names) {
        return std::ranges::any_of(names, [&](std::string_view n) { return equals_ascii_ci(n, name); });
    };
    // These two are read for the sake of the tree. A hidden input may stand directly in a table
    // where another input goes through the body rules, and the encoding of annotation-xml decides
    // whether its content is read as HTML.
    switch (tag) {
    case GUMBO_TAG_INPUT: return listed({"type"});
    case GUMBO_TAG_ANNOTATION_XML: return listed({"encoding"});
    default: break;
    }
    bool const allowed_element = one_of(tag, {GUMBO_TAG_P, GUMBO_TAG_BR, GUMBO_TAG_STRONG, GUMBO_TAG_EM, GUMBO_TAG_UL,
                                              GUMBO_TAG_OL, GUMBO_TAG_LI, GUMBO_TAG_CODE, GUMBO_TAG_PRE, GUMBO_TAG_A,
                                              GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3,
                                              GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_TABLE,
                                              GUMBO_TAG_THEAD, GUMBO_TAG_TBODY, GUMBO_TAG_TR, GUMBO_TAG_TH,
                                              GUMBO_TAG_TD});
    if (!allowed_element)
        return false;
    if (listed({"lang", "title"}))
        return true;
    switch (tag) {
    case GUMBO_TAG_A: return listed({"href", "hreflang"});
    case GUMBO_TAG_BLOCKQUOTE: return listed({"cite"});
    case GUMBO_TAG_OL: return listed({"start"});
    case GUMBO_TAG_TABLE: return listed({"align", "char", "charoff", "summary"});
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TR: return std::ranges::any_of(cell_part, [&](std::string_view n) { return equals_ascii_ci(n, name); });
    case GUMBO_TAG_TD: return listed({"align", "char", "charoff", "colspan", "headers", "rowspan"});
    case GUMBO_TAG_TH: return listed({"align", "char", "charoff", "colspan", "headers", "rowspan", "scope"});
    default: return false;
    }
}

// Formatting elements the cleaner drops shape nothing it keeps; as plain inline elements
// they take no place in the list of active formatting elements.
std::string_view renamed(std::string_view name)
{
    // Start and end tags both pass through here, so an element opened as b and written as span is
    // closed as span too. The end tag of one renamed element can therefore close another renamed
    // one. Renaming also spares the adoption agency and the copies it makes for these elements.
    for (std::string_view const formatting : {"b", "big", "i", "s", "small", "strike", "tt", "u", "nobr", "font"}) {
        if (name == formatting)
            return "span";
    }
    if (name == "image")
        return "img";
    return name;
}

// Reads the tag whose name begins at `at`; false when the input ends inside it. An
// attribute is kept only when `keep(name)` says so, and only its first occurrence, so
// that an element with many attributes costs a read of them and nothing more.
template <typename Keep>
bool read_tag(std::string_view s, std::size_t& at, SourceTag& tag, Keep&& keep)
{
    tag.name.clear();
    tag.kept.clear();
    tag.self_closing = false;
    std::size_t i = at;
    while (i < s.size() && !is_space(s[i]) && s[i] != '/' && s[i] != '>')
        append_name_char(tag.name, s[i++]);
    auto const add = [&](std::string_view name, std::string_view raw) {
        if (!keep(name))
            return;
        // As in the parser, the first of several attributes with the same name counts, compared
        // without ASCII case. The search covers the kept attributes alone, and keep() lets few
        // names through, so it stays short.
        if (std::ranges::any_of(tag.kept, [&](SourceAttribute const& a) { return equals_ascii_ci(a.name, name); }))
            return;
        tag.kept.push_back({name, raw});
    };
    for (;;) {
        while (i < s.size() && is_space(s[i]))
            ++i;
        if (i >= s.size())
            return false;
        if (s[i] == '>') {
            at = i + 1;
            return true;
        }
        // A slash makes the tag self-closing when ">" follows it at once. Anywhere else between
        // attributes it is skipped like a blank.
        if (s[i] == '/') {
            ++i;
            if (i < s.size() && s[i] == '>') {
                tag.self_closing = true;
                at = i + 1;
                return true;
            }
            continue;
        }
        std::size_t const name_start = i++; // a "=" here belongs to the name
        while (i < s.size() && !is_space(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=')
            ++i;
        std::string_view const name = s.substr(name_start, i - name_start);
        while (i < s.size() && is_space(s[i]))
            ++i;
        if (i >= s.size())
            return false;
        // An attribute without "=" is kept with an empty value. The blanks skipped before this
        // test mean that title = x is still read as one attribute with its value.
        if (s[i] != '=') {
            add(name, {});
            continue;
        }
        ++i;
        while (i < s.size() && is_space(s[i]))
            ++i;
        if (i >= s.size())
            return false;
        if (s[i] == '"' || s[i] == '\'') {
            std::size_t const close = s.find(s[i], i + 1);
            if (close == npos)
                return false;
            add(name, s.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // A slash belongs to an unquoted value. For a tag written as a href=x/ and then ">",
            // the value is x/ and the tag is not self-closing.
            std::size_t const value_start = i;
            while (i < s.size() && !is_space(s[i]) && s[i] != '>')
                ++i;
            add(name, s.substr(value_start, i - value_start));
        }
    }
}

std::size_t past(std::string_view html, std::size_t found, std::size_t length)
{
    return found == npos ? html.size() : found + length;
}

// ---- The tree builder's state, followed without building the tree ----

enum class Ns : std::uint8_t { html, svg, math };

// The insertion modes that a fragment parsed inside a div can reach. There are none for the
// document's head or for framesets, since the model starts in the body and ignores those tags. Raw
// text needs no mode either, because TreeBound takes such an element's content in one step.
enum class Mode : std::uint8_t {
    in_body,
    in_table,
    in_caption,
    in_column_group,
    in_table_body,
    in_row,
    in_cell,
    in_select,
    in_select_in_table,
    in_template,
};

// Records are appended and not removed or reordered while the model lives, so an index into
// elements_ stays a valid identity after the element has been closed. The two flags repeat
// membership of stack_ and active_, which lets the walks ask about it without a search; code that
// edits either vector directly has to set them too.
struct Element {
    Tag tag;
    Ns ns;
    bool integration = false; // an HTML integration point
    bool on_stack = false;
    bool in_list = false;
    std::uint32_t key = 0;  // its attributes, for comparing formatting elements
    std::uint32_t cost = 0; // bytes a copy of it costs
    // How deep it stands in the tree, at most: an element taken out of the middle of the
    // stack stays in the tree above what was opened inside it.
    std::uint32_t level = 0;
};

// What the model needs to know of a start tag. TreeBound fills it from the source, and implied()
// makes one for an element the builder adds by itself.
struct StartToken {
    Tag tag;
    bool self_closing;
    bool hidden_input;
    bool integration; // annotation-xml read as HTML
    std::uint32_t key;
    std::uint32_t cost;
};

// Index 0 of elements_ is set aside, so that 0 can stand for a marker in the formatting list and
// for no form in form_ without clashing with a real element.
constexpr std::uint32_t marker = 0;
// The flat part of an element's estimated cost, to which the lengths of its name and its rewritten
// attributes are added. An a element with href="x" has nine characters of attributes, blank
// included, and one of name, which makes 64 + 9 + 1 = 74.
constexpr std::size_t element_cost = 64;

// TreeBound turns b, i, font and the like into span before the model sees them. That leaves a,
// code, em and strong as formatting elements in practice, and body_start and body_end have cases
// for just these four.
constexpr TagSet is_formatting{GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT,
                      GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE,
                      GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U};

// A start tag of one of these first closes a paragraph that is open in button scope.
constexpr TagSet closes_p{GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
                      GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_FIELDSET,
                      GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP,
                      GUMBO_TAG_MENU, GUMBO_TAG_MAIN, GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_P, GUMBO_TAG_SECTION,
                      GUMBO_TAG_SUMMARY, GUMBO_TAG_UL};

constexpr TagSet is_heading{GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6};

constexpr TagSet closed_by_end_tag_in_scope{GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BUTTON,
                      GUMBO_TAG_CENTER, GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL,
                      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER,
                      GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP, GUMBO_TAG_LISTING, GUMBO_TAG_MAIN, GUMBO_TAG_MENU,
                      GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_PRE, GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,
                      GUMBO_TAG_UL};

// Elements whose end tag may be missing. They are popped without one when something around them is
// closed.
constexpr TagSet implied_end{GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTGROUP, GUMBO_TAG_OPTION, GUMBO_TAG_P,
                      GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT, GUMBO_TAG_RTC};

// While one of these is open as an HTML element, admits() refuses svg and math, and while foreign
// content is open it refuses these. Selects, options and templates are in the set along with the
// table parts.
constexpr TagSet table_context{GUMBO_TAG_TABLE,  GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_COL,
                               GUMBO_TAG_TBODY,  GUMBO_TAG_THEAD,   GUMBO_TAG_TFOOT,    GUMBO_TAG_TR,
                               GUMBO_TAG_TD,     GUMBO_TAG_TH,      GUMBO_TAG_SELECT,   GUMBO_TAG_OPTION,
                               GUMBO_TAG_OPTGROUP, GUMBO_TAG_TEMPLATE};

constexpr TagSet is_table_part{GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TD,
                      GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR};

class TreeModel {
public:
    // The copies of formatting elements may cost twice the input plus 64 KiB in total. An input of
    // 100,000 bytes gets 200,000 + 65,536 = 265,536 bytes.
    explicit TreeModel(HtmlTreeBounds bounds, std::size_t input_bytes)
        : bounds_(bounds), clone_budget_(2 * input_bytes + 64 * 1024)
    {
        elements_.push_back({GUMBO_TAG_UNKNOWN, Ns::html}); // the marker's slot
        // Slot 0 is the empty attribute string, the key that key_of gives to elements without
        // attributes.
        keys_.emplace_back();
        // The html root of the fragment sits at the bottom of the stack. The loops that pop
        // elements stop at it, so current() can rely on a non-empty stack.
        std::uint32_t const root = create(GUMBO_TAG_HTML, Ns::html, 0, element_cost);
        push(root);
    }

    // The namespace a start tag is read in: foreign content reads every start tag as its own.
    bool foreign_start(Tag tag) const { return !html_rules(true, tag); }
    bool foreign_text() const { return !html_rules(false, GUMBO_TAG_UNKNOWN); }
    // End tags take the HTML rules only where the adjusted current node is an HTML element.
    bool foreign_end() const { return adjusted().ns != Ns::html; }
    Ns adjusted_ns() const { return adjusted().ns; }

    // No search for an equal string is made. Two elements with the same attributes get different
    // keys, and push_formatting compares the strings behind the keys, so the keys themselves must
    // not be compared for equality.
    std::uint32_t key_of(std::string attributes)
    {
        if (attributes.empty())
            return 0;
        keys_.push_back(std::move(attributes));
        return static_cast<std::uint32_t>(keys_.size() - 1);
    }

    // Whether the start tag may be written: the bounds hold after it, with every element
    // that the next text would reopen counted as open.
    bool admits(StartToken const& token) const
    {
        // gumbo fails an assertion, and the program with it, on some mixtures of foreign
        // content with tables, selects and templates; they are kept apart on the stack.
        bool const opens_foreign = token.tag == GUMBO_TAG_SVG || token.tag == GUMBO_TAG_MATH;
        if (opens_foreign && table_open_ > 0)
            return false;
        if (foreign_open_ > 0 && table_context(token.tag))
            return false;
        // The tag itself opens one element. A table part can bring parents with it: a td straight
        // inside a table makes the builder add a tbody and a tr first, which is three. The same
        // allowance is used for table parts that need fewer, so the estimate errs upwards.
        std::size_t pushes = 1;
        if (!foreign_start(token.tag)) {
            // The length of the list after the last marker is bounded on its own, since it decides
            // how many copies one piece of text can reopen.
            if (is_formatting(token.tag) && formatting_after_marker() >= bounds_.formatting)
                return false;
            if ((in_table_mode() || mode_ == Mode::in_template) && is_table_part(token.tag))
                pushes = 3;
        }
        // The stack can be shorter than the tree is deep once an element has been taken out of its
        // middle, hence the larger of the two. With a depth of 10, a level of 12, an off_ of 3 and
        // one push the sum is 12 + 3 + 1 = 16, which a bound of 16 still admits.
        return std::max<std::size_t>(depth(), current().level) + off_ + pushes <= bounds_.depth;
    }

    // What reopening the formatting elements at the next text or tag would copy, in bytes,
    // and whether the copies may still be afforded.
    bool reconstruction_affordable() const { return reconstruction_cost() <= clone_budget_; }

    // A formatting element waiting to be reopened, whose end tag takes it off the list
    // without touching the tree; none when no such end tag is certain to do only that.
    std::optional<Tag> release_one() const
    {
        // The last entry has to be off the stack. The adoption agency then finds it in the list,
        // finds no place for it on the stack and just removes the entry. A marker at the end, or
        // an entry that is still open, means that nothing waits to be reopened.
        if (active_.empty() || active_.back() == marker || elements_[active_.back()].on_stack)
            return std::nullopt;
        Element const& last = elements_[active_.back()];
        Element const& current = elements_[stack_.back()];
        // An end tag of the current node's name pops it when it is not on the list.
        if (current.ns == Ns::html && current.tag == last.tag && !current.in_list)
            return std::nullopt;
        // In a select or a template such an end tag is ignored, in a column group it can close the
        // colgroup, and in foreign content it may close a foreign element. None of these would
        // simply take the entry off the list.
        if (mode_ == Mode::in_select || mode_ == Mode::in_select_in_table || mode_ == Mode::in_column_group
            || mode_ == Mode::in_template || foreign_end())
            return std::nullopt;
        return last.tag;
    }

    // Whether an end tag's adoption agency would copy more than may still be afforded.
    bool end_affordable(Tag tag) const
    {
        if (foreign_end() || !is_formatting(tag))
            return true;
        // Takes the dearest element after the last marker as the price of each copy, whichever
        // elements the adoption agency would really copy. Without a listed element of this tag it
        // makes no copies, and the end tag is affordable whatever the budget.
        std::size_t largest = 0;
        bool listed = false;
        for (std::size_t i = active_.size(); i-- > 0 && active_[i] != marker;) {
            largest = std::max<std::size_t>(largest, elements_[active_[i]].cost);
            listed = listed || elements_[active_[i]].tag == tag;
        }
        // The agency runs at most eight rounds. In each it copies at most three elements between
        // the formatting element and the furthest block, and then the formatting element itself.
        // With a largest cost of 100, 8 * 4 * 100 = 3,200 bytes must be left.
        return !listed || 8 * 4 * largest <= clone_budget_;
    }

    bool start_affordable(StartToken const& token) const
    {
        // A start tag a acts on an earlier a in the list as an end tag would, running the adoption
        // agency on it, so it has to pass the same test. Other start tags do not start the agency.
        if (token.tag != GUMBO_TAG_A || foreign_start(token.tag))
            return true;
        return end_affordable(GUMBO_TAG_A);
    }

    bool text_reconstructs(std::string_view text) const
    {
        if (foreign_text())
            return false;
        // Whether this text makes the builder reopen formatting elements depends on the mode. A
        // select takes text without reopening anything. Directly inside a table or its rows blanks
        // stay where they are, while other characters are moved out of the table and reopen. In
        // the body a single character other than NUL is enough. The answer must agree with what
        // text() then does, because the caller pays for the copies on the strength of it.
        switch (mode_) {
        case Mode::in_select:
        case Mode::in_select_in_table: return false;
        case Mode::in_table:
        case Mode::in_table_body:
        case Mode::in_row:
            if (one_of(current().tag, {GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TEMPLATE, GUMBO_TAG_TFOOT,
                                       GUMBO_TAG_THEAD, GUMBO_TAG_TR}))
                return has_non_space(text);
            return true;
        case Mode::in_column_group: return has_non_space(text) && current_is(GUMBO_TAG_COLGROUP);
        default: return std::ranges::any_of(text, [](char c) { return c != '\0'; });
        }
    }

    // Counts back from the end of the list to the first marker or open element, the same stopping
    // point as in reconstruct(). The caller uses the number as an upper limit for how many entries
    // it tries to release.
    std::size_t pending_reconstruction() const
    {
        std::size_t n = 0;
        for (std::size_t i = active_.size(); i-- > 0;) {
            std::uint32_t const uid = active_[i];
            if (uid == marker || elements_[uid].on_stack)
                break;
            ++n;
        }
        return n;
    }

    void text(std::string_view text)
    {
        // Text other than blanks ends a column group and is then read by the rules of the table.
        // The mode has to change before text_reconstructs is asked, since the answer depends on
        // it.
        if (mode_ == Mode::in_column_group && has_non_space(text) && current_is(GUMBO_TAG_COLGROUP) && !foreign_text()) {
            pop();
            mode_ = Mode::in_table;
        }
        if (text_reconstructs(text))
            reconstruct();
    }

    void start(StartToken const& token)
    {
        if (foreign_start(token.tag))
            foreign_start_tag(token);
        else
            html_start(token);
    }

    void end(Tag tag)
    {
        // Foreign content has the first say. If an HTML element comes before a foreign one of that
        // name, foreign_end_matches reports false without having popped anything, and the HTML
        // rules take the same tag.
        if (!foreign_end() || !foreign_end_matches(tag))
            html_end(tag);
    }

    // The builder walks the stack and the list as this model does, step for step: what the
    // walks have cost so far, and how deep a walk can now go.
    std::size_t steps() const { return steps_; }
    std::size_t stack_depth() const { return depth(); }

    // What an end tag can change; one that changes none of it is ignored by the builder.
    struct State {
        std::size_t elements, stack, list, templates, off;
        std::uint32_t top, last_listed, form;
        Mode mode;
        bool operator==(State const&) const = default;
    };
    State state() const
    {
        // The number of elements ever created is part of the state because an end tag can insert
        // an element and close it at once. The end tag br does that: the stack looks the same
        // afterwards, but elements_ has grown, and so the tag is not taken for one without effect.
        return {elements_.size(), stack_.size(), active_.size(), template_modes_.size(), off_, stack_.back(),
                active_.empty() ? marker : active_.back(), form_, mode_};
    }

private:
    static bool has_non_space(std::string_view text)
    {
        return std::ranges::any_of(text, [](char c) { return !is_space(c) && c != '\0'; });
    }

    // ---- queries ----
    std::size_t depth() const { return stack_.size() - 1; }
    Element const& current() const { return elements_[stack_.back()]; }
    // With only the root on the stack the fragment's context element, a div, stands in for it, as
    // the parsing rules for fragments ask.
    Element const& adjusted() const
    {
        static Element const context{GUMBO_TAG_DIV, Ns::html};
        return stack_.size() == 1 ? context : current();
    }

    bool in_table_mode() const
    {
        return mode_ == Mode::in_table || mode_ == Mode::in_table_body || mode_ == Mode::in_row
               || mode_ == Mode::in_caption || mode_ == Mode::in_cell || mode_ == Mode::in_column_group;
    }

    // Decides between the HTML rules and those of foreign content for the next token. The
    // start_tag flag matters in MathML: its text elements hand over text and start tags except
    // mglyph and malignmark, while annotation-xml hands over a start tag svg whatever its
    // encoding. Other tokens follow the integration flag of the node.
    bool html_rules(bool start_tag, Tag tag) const
    {
        Element const& node = adjusted();
        if (node.ns == Ns::html)
            return true;
        bool const math_text_point = node.ns == Ns::math
                                     && one_of(node.tag, {GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS,
                                                          GUMBO_TAG_MTEXT});
        if (math_text_point && (!start_tag || !one_of(tag, {GUMBO_TAG_MGLYPH, GUMBO_TAG_MALIGNMARK})))
            return true;
        if (node.ns == Ns::math && node.tag == GUMBO_TAG_ANNOTATION_XML && start_tag && tag == GUMBO_TAG_SVG)
            return true;
        return node.integration;
    }

    // Special elements stop the walk for an open li, dd or dt and that of an end tag without a
    // rule of its own, and one of them above a formatting element becomes the adoption agency's
    // furthest block. The same tag can be special in one namespace and ordinary in another, such
    // as title in MathML.
    bool special(Element const& e) const
    {
        switch (e.ns) {
        case Ns::math:
            return one_of(e.tag, {GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT,
                                  GUMBO_TAG_ANNOTATION_XML});
        case Ns::svg: return one_of(e.tag, {GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE});
        case Ns::html: break;
        }
        static constexpr TagSet html_special{GUMBO_TAG_ADDRESS,  GUMBO_TAG_APPLET,    GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
                       GUMBO_TAG_ASIDE,    GUMBO_TAG_BASE,      GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
                       GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,    GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
                       GUMBO_TAG_CAPTION,  GUMBO_TAG_CENTER,    GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
                       GUMBO_TAG_MENUITEM, GUMBO_TAG_DD,        GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
                       GUMBO_TAG_DIV,      GUMBO_TAG_DL,        GUMBO_TAG_DT,       GUMBO_TAG_EMBED,
                       GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,
                       GUMBO_TAG_FORM,     GUMBO_TAG_FRAME,     GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,
                       GUMBO_TAG_H2,       GUMBO_TAG_H3,        GUMBO_TAG_H4,       GUMBO_TAG_H5,
                       GUMBO_TAG_H6,       GUMBO_TAG_HEAD,      GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
                       GUMBO_TAG_HR,       GUMBO_TAG_HTML,      GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,
                       GUMBO_TAG_INPUT,    GUMBO_TAG_ISINDEX,   GUMBO_TAG_LI,       GUMBO_TAG_LINK,
                       GUMBO_TAG_LISTING,  GUMBO_TAG_MAIN,      GUMBO_TAG_MARQUEE,  GUMBO_TAG_MENU,
                       GUMBO_TAG_META,     GUMBO_TAG_NAV,       GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOFRAMES,
                       GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT,    GUMBO_TAG_OL,       GUMBO_TAG_P,
                       GUMBO_TAG_PARAM,    GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,      GUMBO_TAG_SCRIPT,
                       GUMBO_TAG_SECTION,  GUMBO_TAG_SELECT,    GUMBO_TAG_SOURCE,   GUMBO_TAG_STYLE,
                       GUMBO_TAG_SUMMARY,  GUMBO_TAG_TABLE,     GUMBO_TAG_TBODY,    GUMBO_TAG_TD,
                       GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA,  GUMBO_TAG_TFOOT,    GUMBO_TAG_TH,
                       GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,     GUMBO_TAG_TR,       GUMBO_TAG_TRACK,
                       GUMBO_TAG_UL,       GUMBO_TAG_WBR,       GUMBO_TAG_XMP};
        return html_special(e.tag);
    }

    // Each scope names the elements that end a search down the stack. The list and button scopes
    // add their own to the normal ones, the table scope has a short set of its own, and the select
    // scope is turned round: everything but optgroup and option ends it. The html root is a
    // boundary in all of them.
    enum class Scope : std::uint8_t { normal, list_item, button, table, select };

    bool boundary(Element const& e, Scope scope) const
    {
        if (scope == Scope::select)
            return !(e.ns == Ns::html && (e.tag == GUMBO_TAG_OPTGROUP || e.tag == GUMBO_TAG_OPTION));
        if (e.ns == Ns::html) {
            if (scope == Scope::table)
                return one_of(e.tag, {GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});
            static constexpr TagSet normal_boundary{GUMBO_TAG_APPLET,  GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,
                                                    GUMBO_TAG_TABLE,   GUMBO_TAG_TD,      GUMBO_TAG_TH,
                                                    GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,  GUMBO_TAG_TEMPLATE};
            if (normal_boundary(e.tag))
                return true;
            if (scope == Scope::list_item && one_of(e.tag, {GUMBO_TAG_OL, GUMBO_TAG_UL}))
                return true;
            return scope == Scope::button && e.tag == GUMBO_TAG_BUTTON;
        }
        // MathML's text points and annotation-xml, SVG's foreignObject, desc and title.
        return scope != Scope::table && special(e);
    }

    template <typename Match>
    bool in_scope(Match&& match, Scope scope) const
    {
        // The match is tested before the boundary, so an element that is itself a boundary can be
        // found, as a table is in table scope. The search starts at the current node and the root
        // ends it at the latest.
        for (std::size_t i = stack_.size(); i-- > 0;) {
            ++steps_;
            Element const& e = elements_[stack_[i]];
            if (match(e, stack_[i]))
                return true;
            if (boundary(e, scope))
                return false;
        }
        return false;
    }

    bool has_in_scope(Tag tag, Scope scope = Scope::normal) const
    {
        return in_scope([&](Element const& e, std::uint32_t) { return e.ns == Ns::html && e.tag == tag; }, scope);
    }

    // Looks for this one element and not for its tag, since another form or formatting element of
    // the same name may be open above it.
    bool has_element_in_scope(std::uint32_t uid) const
    {
        return in_scope([&](Element const&, std::uint32_t u) { return u == uid; }, Scope::normal);
    }

    bool has_on_stack(Tag tag) const
    {
        steps_ += stack_.size();
        return std::ranges::any_of(stack_, [&](std::uint32_t u) {
            return elements_[u].ns == Ns::html && elements_[u].tag == tag;
        });
    }

    bool current_is(Tag tag) const { return current().ns == Ns::html && current().tag == tag; }

    std::size_t formatting_after_marker() const
    {
        std::size_t n = 0;
        for (std::size_t i = active_.size(); i-- > 0 && active_[i] != marker;)
            ++n;
        steps_ += n;
        return n;
    }

    // Adds up one copy of each entry that reconstruct() would reopen. The loop has to stop at the
    // same place as the one there, or the budget would be checked against the wrong sum.
    std::size_t reconstruction_cost() const
    {
        std::size_t cost = 0;
        for (std::size_t i = active_.size(); i-- > 0;) {
            std::uint32_t const uid = active_[i];
            if (uid == marker || elements_[uid].on_stack)
                break;
            cost += elements_[uid].cost;
        }
        return cost;
    }

    // ---- changes ----
    std::uint32_t create(Tag tag, Ns ns, std::uint32_t key, std::uint32_t cost, bool integration = false)
    {
        // A new element stands one level below the current node, and the root has level 0. The
        // adoption agency puts its copies elsewhere and corrects the level itself. The record is
        // appended, which may move elements_, so a reference into it must not be used after this
        // call.
        std::uint32_t const level = stack_.empty() ? 0 : current().level + 1;
        elements_.push_back({tag, ns, integration, false, false, key, cost, level});
        return static_cast<std::uint32_t>(elements_.size() - 1);
    }

    void push(std::uint32_t uid)
    {
        elements_[uid].on_stack = true;
        stack_.push_back(uid);
        count_open(uid, 1);
    }

    // A change of -1 becomes the largest unsigned value, and adding it wraps round to a
    // subtraction of one. An element counts as foreign or as a table part, not as both.
    void count_open(std::uint32_t uid, int change)
    {
        Element const& e = elements_[uid];
        if (e.ns != Ns::html)
            foreign_open_ += static_cast<std::size_t>(change);
        else if (table_context(e.tag))
            table_open_ += static_cast<std::size_t>(change);
    }

    // To be called once the index has been taken out of stack_, whichever way that was done; the
    // counters of open elements depend on it.
    void left_stack(std::uint32_t uid)
    {
        count_open(uid, -1);
        elements_[uid].on_stack = false;
        if (elements_[uid].in_list)
            ++off_;
    }

    void pop()
    {
        std::uint32_t const uid = stack_.back();
        stack_.pop_back();
        left_stack(uid);
    }

    // Takes an element out of any position and leaves those above it open, unlike the pop
    // functions. An element that is no longer on the stack is passed over.
    void remove_from_stack(std::uint32_t uid)
    {
        steps_ += stack_.size();
        auto const found = std::ranges::find(stack_, uid);
        if (found == stack_.end())
            return;
        stack_.erase(found);
        left_stack(uid);
    }

    // Pops up to and including the nearest HTML element of this tag. Without one it would close
    // everything down to the root, so callers first check that it is in scope or know that it is
    // there.
    void pop_until(Tag tag)
    {
        while (stack_.size() > 1) {
            bool const done = current_is(tag);
            pop();
            if (done)
                return;
        }
    }

    void pop_until_heading()
    {
        while (stack_.size() > 1) {
            bool const done = current().ns == Ns::html && is_heading(current().tag);
            pop();
            if (done)
                return;
        }
    }

    // Picks out one element by its index, for the cases where an element of the same tag, or one
    // of another namespace, may stand above it.
    void pop_until_uid(std::uint32_t uid)
    {
        while (stack_.size() > 1) {
            bool const done = stack_.back() == uid;
            pop();
            if (done)
                return;
        }
    }

    void list_remove_at(std::size_t index)
    {
        std::uint32_t const uid = active_[index];
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
        if (uid == marker)
            return;
        elements_[uid].in_list = false;
        if (!elements_[uid].on_stack)
            --off_;
    }

    void list_remove(std::uint32_t uid)
    {
        steps_ += active_.size();
        auto const found = std::ranges::find(active_, uid);
        if (found != active_.end())
            list_remove_at(static_cast<std::size_t>(found - active_.begin()));
    }

    // The entry keeps its position. The order of the list is the order in which elements are
    // reopened, so the copy has to stand exactly where the old one stood.
    void list_replace(std::size_t index, std::uint32_t uid)
    {
        std::uint32_t const old = active_[index];
        elements_[old].in_list = false;
        if (!elements_[old].on_stack)
            --off_;
        active_[index] = uid;
        elements_[uid].in_list = true;
        if (!elements_[uid].on_stack)
            ++off_;
    }

    void list_insert(std::size_t index, std::uint32_t uid)
    {
        active_.insert(active_.begin() + static_cast<std::ptrdiff_t>(index), uid);
        elements_[uid].in_list = true;
        if (!elements_[uid].on_stack)
            ++off_;
    }

    // Drops the entries added since the last marker, and the marker with them; without a marker
    // the whole list goes. Formatting opened inside a cell, caption, template or object therefore
    // does not carry on after it.
    void clear_to_marker()
    {
        while (!active_.empty()) {
            bool const was_marker = active_.back() == marker;
            list_remove_at(active_.size() - 1);
            if (was_marker)
                return;
        }
    }

    void push_formatting(std::uint32_t uid)
    {
        // At most three alike after the last marker: the earliest goes.
        Element const& e = elements_[uid];
        // The walk runs from the end to the front, so earliest ends up as the lowest matching
        // position. With three alike at 2, 5 and 7, the one at 2 goes before the new one is added.
        // This also limits how many equal elements a later text can reopen.
        std::size_t alike = 0;
        std::size_t earliest = 0;
        for (std::size_t i = active_.size(); i-- > 0 && active_[i] != marker;) {
            Element const& other = elements_[active_[i]];
            if (other.tag == e.tag && other.ns == e.ns && keys_[other.key] == keys_[e.key]) {
                ++alike;
                earliest = i;
            }
        }
        if (alike >= 3)
            list_remove_at(earliest);
        list_insert(active_.size(), uid);
    }

    // The record is copied by value because create() may move elements_. The budget stops at zero
    // instead of wrapping round, so a copy that costs more than is left cannot turn into a huge
    // allowance.
    std::uint32_t copy_of(std::uint32_t uid)
    {
        Element const e = elements_[uid];
        clone_budget_ -= std::min<std::size_t>(clone_budget_, e.cost);
        return create(e.tag, e.ns, e.key, e.cost, e.integration);
    }

    void reconstruct()
    {
        // The first loop looks for the oldest entry that waits behind the last marker or open
        // element, and the second reopens from there to the end. If em and strong both wait, a new
        // em is pushed, then a new strong inside it, and both entries now name the copies. The
        // next text finds them open and copies nothing.
        std::size_t first = active_.size();
        while (first > 0) {
            std::uint32_t const uid = active_[first - 1];
            if (uid == marker || elements_[uid].on_stack)
                break;
            --first;
        }
        for (std::size_t i = first; i < active_.size(); ++i) {
            std::uint32_t const copy = copy_of(active_[i]);
            push(copy);
            list_replace(i, copy);
        }
    }

    std::uint32_t insert(StartToken const& token, Ns ns)
    {
        std::uint32_t const uid = create(token.tag, ns, token.key, token.cost, token.integration);
        push(uid);
        return uid;
    }

    // Pushed and popped at once: a void element has no content but still counts as created.
    void insert_void(StartToken const& token)
    {
        std::uint32_t const uid = insert(token, Ns::html);
        (void)uid;
        pop();
    }

    // Closes elements whose end tags may be left out. The exception is the kind the caller is
    // about to close itself, which has to stay on the stack for the pop that follows.
    void generate_implied_end_tags(std::optional<Tag> except = std::nullopt)
    {
        while (stack_.size() > 1 && current().ns == Ns::html && implied_end(current().tag)
               && (!except || current().tag != *except))
            pop();
    }

    // Expects an open p. The callers either found one in button scope or have just inserted one;
    // without it pop_until would run down to the root.
    void close_p()
    {
        generate_implied_end_tags(GUMBO_TAG_P);
        pop_until(GUMBO_TAG_P);
    }

    void close_p_in_button_scope()
    {
        if (has_in_scope(GUMBO_TAG_P, Scope::button))
            close_p();
    }

    // Works out the mode from the stack after a table, select or template has been closed. The
    // walk goes from the top down, and the first element that implies a mode decides. The root is
    // looked at as the div of the fragment's context, which leads to the body mode.
    void reset_insertion_mode()
    {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            ++steps_;
            bool const last = i == 0;
            Element const node = last ? Element{GUMBO_TAG_DIV, Ns::html} : elements_[stack_[i]];
            if (node.ns != Ns::html) {
                if (last)
                    break;
                continue;
            }
            switch (node.tag) {
            case GUMBO_TAG_SELECT: {
                // A select is in a table if a table lies below it with no template in between. The
                // loop ends above the root, which is neither.
                for (std::size_t j = i; j-- > 1;) {
                    ++steps_;
                    Element const& ancestor = elements_[stack_[j]];
                    if (ancestor.ns == Ns::html && ancestor.tag == GUMBO_TAG_TEMPLATE)
                        break;
                    if (ancestor.ns == Ns::html && ancestor.tag == GUMBO_TAG_TABLE) {
                        mode_ = Mode::in_select_in_table;
                        return;
                    }
                }
                mode_ = Mode::in_select;
                return;
            }
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                if (!last) {
                    mode_ = Mode::in_cell;
                    return;
                }
                break;
            case GUMBO_TAG_TR: mode_ = Mode::in_row; return;
            case GUMBO_TAG_TBODY:
            case GUMBO_TAG_THEAD:
            case GUMBO_TAG_TFOOT: mode_ = Mode::in_table_body; return;
            case GUMBO_TAG_CAPTION: mode_ = Mode::in_caption; return;
            case GUMBO_TAG_COLGROUP: mode_ = Mode::in_column_group; return;
            case GUMBO_TAG_TABLE: mode_ = Mode::in_table; return;
            // A template does not say how its content is to be read; the mode last noted for it
            // does. That is why switch_template_mode writes the mode to template_modes_ as well as
            // to mode_.
            case GUMBO_TAG_TEMPLATE: mode_ = template_modes_.empty() ? Mode::in_body : template_modes_.back(); return;
            default: break;
            }
            if (last)
                break;
        }
        mode_ = Mode::in_body;
    }

    // Pops until one of the given tags is the current node and leaves that one open. The lists
    // passed in name the places where the next table part may be inserted.
    void clear_back_to(std::initializer_list<Tag> context)
    {
        while (stack_.size() > 1 && !(current().ns == Ns::html && one_of(current().tag, context)))
            pop();
    }

    // ---- foreign content ----
    void foreign_start_tag(StartToken const& token)
    {
        // The element takes the namespace of its parent. Whether its content is read as HTML is
        // worked out anew: in SVG three names decide it, in MathML annotation-xml does if its
        // encoding said so.
        Ns const ns = adjusted().ns;
        StartToken t = token;
        t.integration = (ns == Ns::math && token.tag == GUMBO_TAG_ANNOTATION_XML && token.integration)
                        || (ns == Ns::svg && one_of(token.tag, {GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC,
                                                                GUMBO_TAG_TITLE}));
        insert(t, ns);
        if (token.self_closing)
            pop();
    }

    // Foreign content's end tag: pops to the foreign element of its name when one comes
    // before an HTML element; false when the HTML rules take it.
    bool foreign_end_matches(Tag tag)
    {
        // Looks for the name going down and gives up at the first HTML element, so an end tag
        // inside an HTML integration point cannot close foreign elements beyond it from here.
        for (std::size_t i = stack_.size(); i-- > 1;) {
            ++steps_;
            Element const& e = elements_[stack_[i]];
            if (e.ns == Ns::html)
                return false;
            if (e.tag == tag) {
                std::uint32_t const uid = stack_[i];
                pop_until_uid(uid);
                return true;
            }
        }
        return false;
    }

    // ---- HTML start tags by insertion mode ----
    void html_start(StartToken const& token)
    {
        // A token may be read several times, each time in a new mode. A td in a table is read by
        // the table rules, which insert a tbody, then by those of the table body, which insert a
        // tr, and then by those of the row, which insert the td. The count of eight keeps the loop
        // finite.
        for (int guard = 0; guard < 8; ++guard) {
            if (!start_in_mode(token))
                return;
        }
    }

    // True when the token is to be read again in the new mode.
    bool start_in_mode(StartToken const& token)
    {
        Tag const tag = token.tag;
        switch (mode_) {
        case Mode::in_body: body_start(token); return false;
        case Mode::in_caption:
            // A table part ends the caption and is read again in the table's mode. When no caption
            // is in table scope, as can be the case in a fragment, the tag is ignored.
            if (is_table_part(tag)) {
                if (!has_in_scope(GUMBO_TAG_CAPTION, Scope::table))
                    return false;
                close_caption();
                return true;
            }
            body_start(token);
            return false;
        case Mode::in_cell:
            if (is_table_part(tag)) {
                if (!has_in_scope(GUMBO_TAG_TD, Scope::table) && !has_in_scope(GUMBO_TAG_TH, Scope::table))
                    return false;
                close_cell();
                return true;
            }
            body_start(token);
            return false;
        case Mode::in_column_group:
            if (tag == GUMBO_TAG_COL) {
                insert_void(token);
                return false;
            }
            if (tag == GUMBO_TAG_TEMPLATE) {
                body_start(token);
                return false;
            }
            // Other start tags end the column group and are read again by the table rules. If the
            // current node is no colgroup there is nothing to close, and the tag is ignored.
            if (!current_is(GUMBO_TAG_COLGROUP))
                return false;
            pop();
            mode_ = Mode::in_table;
            return true;
        case Mode::in_table_body:
            if (tag == GUMBO_TAG_TR) {
                clear_back_to({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                insert(token, Ns::html);
                mode_ = Mode::in_row;
                return false;
            }
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                clear_back_to({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                insert(implied(GUMBO_TAG_TR), Ns::html);
                mode_ = Mode::in_row;
                return true;
            }
            if (one_of(tag, {GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                             GUMBO_TAG_THEAD})) {
                // The scope test also protects the pop below: with a tbody, thead or tfoot in
                // table scope, clear_back_to stops at it and not at the root, which must stay on
                // the stack.
                if (!has_in_scope(GUMBO_TAG_TBODY, Scope::table) && !has_in_scope(GUMBO_TAG_THEAD, Scope::table)
                    && !has_in_scope(GUMBO_TAG_TFOOT, Scope::table))
                    return false;
                clear_back_to({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                pop();
                mode_ = Mode::in_table;
                return true;
            }
            return table_start(token);
        case Mode::in_row:
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                clear_back_to({GUMBO_TAG_TR, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                insert(token, Ns::html);
                mode_ = Mode::in_cell;
                // The marker keeps formatting elements from outside the cell from being reopened
                // inside it. close_cell() removes it together with what was added after it.
                list_insert(active_.size(), marker);
                return false;
            }
            if (one_of(tag, {GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                             GUMBO_TAG_THEAD, GUMBO_TAG_TR})) {
                if (!has_in_scope(GUMBO_TAG_TR, Scope::table))
                    return false;
                clear_back_to({GUMBO_TAG_TR, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                pop();
                mode_ = Mode::in_table_body;
                return true;
            }
            return table_start(token);
        case Mode::in_table: return table_start(token);
        case Mode::in_select:
        case Mode::in_select_in_table:
            // Inside a table these tags end the select, and the mode found from the stack reads
            // them again. In a plain select they fall through to select_start, which ignores them.
            if (mode_ == Mode::in_select_in_table
                && one_of(tag, {GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH})) {
                pop_until(GUMBO_TAG_SELECT);
                reset_insertion_mode();
                return true;
            }
            return select_start(token);
        case Mode::in_template:
            if (tag == GUMBO_TAG_TEMPLATE) {
                body_start(token);
                return false;
            }
            // The first tag in a template shows what kind of content it holds: a tr makes it read
            // as a table body, a td as a row, and ordinary markup as a body. The tag is then read
            // again in that mode.
            if (one_of(tag, {GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD}))
                return switch_template_mode(Mode::in_table);
            if (tag == GUMBO_TAG_COL)
                return switch_template_mode(Mode::in_column_group);
            if (tag == GUMBO_TAG_TR)
                return switch_template_mode(Mode::in_table_body);
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)
                return switch_template_mode(Mode::in_row);
            if (one_of(tag, {GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_LINK, GUMBO_TAG_META})) {
                insert_void(token);
                return false;
            }
            return switch_template_mode(Mode::in_body);
        }
        return false;
    }

    // Replaces the innermost template's entry, not just the current mode, so that
    // reset_insertion_mode finds the new mode when something inside the template closes.
    bool switch_template_mode(Mode mode)
    {
        if (!template_modes_.empty())
            template_modes_.back() = mode;
        mode_ = mode;
        return true;
    }

    // An element that the builder adds without a tag in the source, and so without attributes: key
    // 0 and the flat cost.
    static StartToken implied(Tag tag) { return {tag, false, false, false, 0, element_cost}; }

    void close_caption()
    {
        generate_implied_end_tags();
        pop_until(GUMBO_TAG_CAPTION);
        clear_to_marker();
        mode_ = Mode::in_table;
    }

    void close_cell()
    {
        generate_implied_end_tags();
        // A cell may be a td or a th, and the tag that forces it closed does not say which. The
        // loop therefore pops up to and including the nearest of either kind.
        while (stack_.size() > 1) {
            bool const done = current_is(GUMBO_TAG_TD) || current_is(GUMBO_TAG_TH);
            pop();
            if (done)
                break;
        }
        clear_to_marker();
        mode_ = Mode::in_row;
    }

    // Returns true when the token still has to be placed after a missing parent was inserted or an
    // open table closed, and false when it is dealt with.
    bool table_start(StartToken const& token)
    {
        Tag const tag = token.tag;
        auto const back_to_table = [&] { clear_back_to({GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML}); };
        switch (tag) {
        case GUMBO_TAG_CAPTION:
            back_to_table();
            list_insert(active_.size(), marker);
            insert(token, Ns::html);
            mode_ = Mode::in_caption;
            return false;
        case GUMBO_TAG_COLGROUP:
            back_to_table();
            insert(token, Ns::html);
            mode_ = Mode::in_column_group;
            return false;
        case GUMBO_TAG_COL:
            back_to_table();
            insert(implied(GUMBO_TAG_COLGROUP), Ns::html);
            mode_ = Mode::in_column_group;
            return true;
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_THEAD:
            back_to_table();
            insert(token, Ns::html);
            mode_ = Mode::in_table_body;
            return false;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_TR:
            back_to_table();
            insert(implied(GUMBO_TAG_TBODY), Ns::html);
            mode_ = Mode::in_table_body;
            return true;
        // A table directly inside a table's own structure cannot nest. The open table is closed
        // first and the token is read again in whatever mode the stack then gives.
        case GUMBO_TAG_TABLE:
            if (!has_in_scope(GUMBO_TAG_TABLE, Scope::table))
                return false;
            pop_until(GUMBO_TAG_TABLE);
            reset_insertion_mode();
            return true;
        case GUMBO_TAG_TEMPLATE: body_start(token); return false;
        case GUMBO_TAG_INPUT:
            if (token.hidden_input) {
                insert_void(token);
                return false;
            }
            break;
        // Inside a table a form is inserted and closed at once, so it holds no content, but form_
        // remembers it and a second form is ignored until an end tag form clears it. An open
        // template, too, makes this case ignore the tag.
        case GUMBO_TAG_FORM:
            if (has_on_stack(GUMBO_TAG_TEMPLATE) || form_ != 0)
                return false;
            form_ = insert(token, Ns::html);
            pop();
            return false;
        default: break;
        }
        // Foster parenting places the element elsewhere in the tree, but on the stack as usual.
        body_start(token);
        return false;
    }

    // A select takes few start tags and the default case ignores the rest. The tag may still be
    // written to the output, where the parser ignores it by the same rule.
    bool select_start(StartToken const& token)
    {
        Tag const tag = token.tag;
        switch (tag) {
        case GUMBO_TAG_OPTION:
            if (current_is(GUMBO_TAG_OPTION))
                pop();
            insert(token, Ns::html);
            return false;
        case GUMBO_TAG_OPTGROUP:
            if (current_is(GUMBO_TAG_OPTION))
                pop();
            if (current_is(GUMBO_TAG_OPTGROUP))
                pop();
            insert(token, Ns::html);
            return false;
        case GUMBO_TAG_SELECT:
            // A select inside a select works as an end tag: the open one is closed and no new one
            // is inserted.
            if (has_in_scope(GUMBO_TAG_SELECT, Scope::select)) {
                pop_until(GUMBO_TAG_SELECT);
                reset_insertion_mode();
            }
            return false;
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_TEXTAREA:
            // These controls cannot stand in a select. They close it and are read again outside.
            if (!has_in_scope(GUMBO_TAG_SELECT, Scope::select))
                return false;
            pop_until(GUMBO_TAG_SELECT);
            reset_insertion_mode();
            return true;
        case GUMBO_TAG_TEMPLATE: body_start(token); return false;
        default: return false;
        }
    }

    void body_start(StartToken const& token)
    {
        Tag const tag = token.tag;
        // A template starts a formatting list of its own, behind a marker, and adds an entry to
        // template_modes_. body_end removes both again when the template ends.
        if (tag == GUMBO_TAG_TEMPLATE) {
            insert(token, Ns::html);
            list_insert(active_.size(), marker);
            mode_ = Mode::in_template;
            template_modes_.push_back(Mode::in_template);
            return;
        }
        if (one_of(tag, {GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_LINK, GUMBO_TAG_META,
                         GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_MENUITEM})) {
            insert_void(token);
            return;
        }
        if (closes_p(tag) || tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_LISTING) {
            close_p_in_button_scope();
            insert(token, Ns::html);
            return;
        }
        if (is_heading(tag)) {
            close_p_in_button_scope();
            // A heading that directly follows an open one closes it, so an h2 inside an h1 becomes
            // its sibling. A heading further down the stack is left open.
            if (current().ns == Ns::html && is_heading(current().tag))
                pop();
            insert(token, Ns::html);
            return;
        }
        switch (tag) {
        case GUMBO_TAG_FORM:
            // Forms do not nest: while form_ is set, another is ignored. Inside a template the
            // rule does not apply, and form_ is not touched there.
            if (form_ != 0 && !has_on_stack(GUMBO_TAG_TEMPLATE))
                return;
            close_p_in_button_scope();
            {
                std::uint32_t const uid = insert(token, Ns::html);
                if (!has_on_stack(GUMBO_TAG_TEMPLATE))
                    form_ = uid;
            }
            return;
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT: {
            // Looks for an open item of the same kind to close, going down until a special element
            // stops it. Address, div and p are let through, so an li inside a div inside an li
            // closes the outer li. A ul is special and stops the walk, which is why nested lists
            // keep their items apart. A dd and a dt close each other.
            for (std::size_t i = stack_.size(); i-- > 1;) {
                ++steps_;
                Element const& node = elements_[stack_[i]];
                bool const same = node.ns == Ns::html
                                  && (tag == GUMBO_TAG_LI ? node.tag == GUMBO_TAG_LI
                                                          : (node.tag == GUMBO_TAG_DD || node.tag == GUMBO_TAG_DT));
                if (same) {
                    Tag const found = node.tag;
                    generate_implied_end_tags(found);
                    pop_until(found);
                    break;
                }
                if (special(node)
                    && !(node.ns == Ns::html
                         && one_of(node.tag, {GUMBO_TAG_ADDRESS, GUMBO_TAG_DIV, GUMBO_TAG_P})))
                    break;
            }
            close_p_in_button_scope();
            insert(token, Ns::html);
            return;
        }
        case GUMBO_TAG_BUTTON:
            // Buttons do not nest. An open one is closed first, and what was formatted inside it
            // may then be reopened for the new one.
            if (has_in_scope(GUMBO_TAG_BUTTON)) {
                generate_implied_end_tags();
                pop_until(GUMBO_TAG_BUTTON);
            }
            reconstruct();
            insert(token, Ns::html);
            return;
        case GUMBO_TAG_A: {
            // Links do not nest, so an earlier a after the last marker is closed by the adoption
            // agency. The agency can return early and leave it in the list or on the stack, for
            // example when it is out of scope; the two removals afterwards make sure that it is
            // gone from both.
            for (std::size_t i = active_.size(); i-- > 0 && active_[i] != marker;) {
                if (elements_[active_[i]].tag == GUMBO_TAG_A) {
                    std::uint32_t const previous = active_[i];
                    adoption_agency(GUMBO_TAG_A);
                    list_remove(previous);
                    remove_from_stack(previous);
                    break;
                }
            }
            reconstruct();
            // The element goes on the stack first and then in the list. push_formatting may drop
            // the earliest of several equal ones, which stays open but will not be reopened.
            push_formatting(insert(token, Ns::html));
            return;
        }
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_STRONG:
            reconstruct();
            push_formatting(insert(token, Ns::html));
            return;
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
            reconstruct();
            insert(token, Ns::html);
            list_insert(active_.size(), marker);
            return;
        case GUMBO_TAG_TABLE:
            close_p_in_button_scope();
            insert(token, Ns::html);
            mode_ = Mode::in_table;
            return;
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_WBR:
        case GUMBO_TAG_INPUT:
            reconstruct();
            insert_void(token);
            return;
        case GUMBO_TAG_HR:
            close_p_in_button_scope();
            insert_void(token);
            return;
        case GUMBO_TAG_SELECT:
            reconstruct();
            insert(token, Ns::html);
            // The mode still is that of the place where the select begins, and it shows whether a
            // table surrounds it. That decides whether table tags may later close the select.
            mode_ = mode_ == Mode::in_table || mode_ == Mode::in_caption || mode_ == Mode::in_table_body
                            || mode_ == Mode::in_row || mode_ == Mode::in_cell
                        ? Mode::in_select_in_table
                        : Mode::in_select;
            return;
        case GUMBO_TAG_OPTGROUP:
        case GUMBO_TAG_OPTION:
            if (current_is(GUMBO_TAG_OPTION))
                pop();
            reconstruct();
            insert(token, Ns::html);
            return;
        case GUMBO_TAG_RB:
        case GUMBO_TAG_RTC:
        case GUMBO_TAG_RP:
        case GUMBO_TAG_RT:
            // Inside a ruby the open parts are closed first. An rp or rt leaves an open rtc alone
            // because it belongs inside it, whereas rb and rtc close that as well.
            if (has_in_scope(GUMBO_TAG_RUBY))
                generate_implied_end_tags(tag == GUMBO_TAG_RP || tag == GUMBO_TAG_RT
                                              ? std::optional<Tag>(GUMBO_TAG_RTC)
                                              : std::nullopt);
            insert(token, Ns::html);
            return;
        case GUMBO_TAG_MATH:
        case GUMBO_TAG_SVG:
            reconstruct();
            insert(token, tag == GUMBO_TAG_MATH ? Ns::math : Ns::svg);
            if (token.self_closing)
                pop();
            return;
        // Table parts outside a table, and the tags of the document's own structure, have no place
        // in the body and insert nothing.
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_FRAMESET: return;
        default:
            reconstruct();
            insert(token, Ns::html);
            return;
        }
    }

    // ---- HTML end tags by insertion mode ----
    void html_end(Tag tag)
    {
        for (int guard = 0; guard < 8; ++guard) {
            if (!end_in_mode(tag))
                return;
        }
    }

    bool end_in_mode(Tag tag)
    {
        switch (mode_) {
        case Mode::in_body: body_end(tag); return false;
        case Mode::in_caption:
            // An end tag table closes the caption first and is then read again, to close the table
            // itself. For the end tag caption the work is done here.
            if (tag == GUMBO_TAG_CAPTION || tag == GUMBO_TAG_TABLE) {
                if (!has_in_scope(GUMBO_TAG_CAPTION, Scope::table))
                    return false;
                close_caption();
                return tag == GUMBO_TAG_TABLE;
            }
            if (one_of(tag, {GUMBO_TAG_BODY, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_HTML, GUMBO_TAG_TBODY,
                             GUMBO_TAG_TD, GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR}))
                return false;
            body_end(tag);
            return false;
        case Mode::in_cell:
            // The end tag has to name the kind of cell that is open. An end tag th does not close
            // a td, since it finds no th in table scope.
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
                if (!has_in_scope(tag, Scope::table))
                    return false;
                generate_implied_end_tags();
                pop_until(tag);
                clear_to_marker();
                mode_ = Mode::in_row;
                return false;
            }
            if (one_of(tag, {GUMBO_TAG_BODY, GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_HTML}))
                return false;
            // An end tag of the surrounding table structure closes the cell and is read again in
            // the row. The scope test runs first, so that the end tag thead of a table without one
            // does not cost the cell.
            if (one_of(tag, {GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TR})) {
                if (!has_in_scope(tag, Scope::table))
                    return false;
                close_cell();
                return true;
            }
            body_end(tag);
            return false;
        case Mode::in_column_group:
            if (tag == GUMBO_TAG_COLGROUP) {
                if (current_is(GUMBO_TAG_COLGROUP)) {
                    pop();
                    mode_ = Mode::in_table;
                }
                return false;
            }
            if (tag == GUMBO_TAG_COL)
                return false;
            if (tag == GUMBO_TAG_TEMPLATE) {
                body_end(tag);
                return false;
            }
            // Other end tags leave the column group as other start tags do, and are read again by
            // the table rules.
            if (!current_is(GUMBO_TAG_COLGROUP))
                return false;
            pop();
            mode_ = Mode::in_table;
            return true;
        case Mode::in_table_body:
            if (one_of(tag, {GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD})) {
                if (!has_in_scope(tag, Scope::table))
                    return false;
                clear_back_to({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                pop();
                mode_ = Mode::in_table;
                return false;
            }
            if (tag == GUMBO_TAG_TABLE) {
                if (!has_in_scope(GUMBO_TAG_TBODY, Scope::table) && !has_in_scope(GUMBO_TAG_THEAD, Scope::table)
                    && !has_in_scope(GUMBO_TAG_TFOOT, Scope::table))
                    return false;
                clear_back_to({GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                pop();
                mode_ = Mode::in_table;
                return true;
            }
            if (one_of(tag, {GUMBO_TAG_BODY, GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_HTML,
                             GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR}))
                return false;
            return table_end(tag);
        case Mode::in_row:
            if (tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TABLE) {
                if (!has_in_scope(GUMBO_TAG_TR, Scope::table))
                    return false;
                clear_back_to({GUMBO_TAG_TR, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                pop();
                mode_ = Mode::in_table_body;
                return tag == GUMBO_TAG_TABLE;
            }
            if (one_of(tag, {GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD})) {
                if (!has_in_scope(tag, Scope::table) || !has_in_scope(GUMBO_TAG_TR, Scope::table))
                    return false;
                clear_back_to({GUMBO_TAG_TR, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HTML});
                pop();
                mode_ = Mode::in_table_body;
                return true;
            }
            if (one_of(tag, {GUMBO_TAG_BODY, GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_HTML,
                             GUMBO_TAG_TD, GUMBO_TAG_TH}))
                return false;
            return table_end(tag);
        case Mode::in_table: return table_end(tag);
        case Mode::in_select:
        case Mode::in_select_in_table:
            if (mode_ == Mode::in_select_in_table
                && one_of(tag, {GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH})) {
                // The select is given up only for an end tag that has something to close. One that
                // names a part not in table scope is ignored and the select stays open.
                if (!has_in_scope(tag, Scope::table))
                    return false;
                pop_until(GUMBO_TAG_SELECT);
                reset_insertion_mode();
                return true;
            }
            select_end(tag);
            return false;
        case Mode::in_template:
            // The mode before any content has been seen: the end of the template itself is the one
            // end tag with an effect.
            if (tag == GUMBO_TAG_TEMPLATE)
                body_end(tag);
            return false;
        }
        return false;
    }

    bool table_end(Tag tag)
    {
        if (tag == GUMBO_TAG_TABLE) {
            if (!has_in_scope(GUMBO_TAG_TABLE, Scope::table))
                return false;
            pop_until(GUMBO_TAG_TABLE);
            reset_insertion_mode();
            return false;
        }
        if (one_of(tag, {GUMBO_TAG_BODY, GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_HTML,
                         GUMBO_TAG_TBODY, GUMBO_TAG_TD, GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD,
                         GUMBO_TAG_TR}))
            return false;
        body_end(tag);
        return false;
    }

    void select_end(Tag tag)
    {
        switch (tag) {
        case GUMBO_TAG_OPTGROUP:
            // An option at the end of its group is closed along with the group, but only if the
            // group lies directly below it on the stack. The size test keeps the look below clear
            // of the root.
            if (current_is(GUMBO_TAG_OPTION) && stack_.size() > 2) {
                Element const& below = elements_[stack_[stack_.size() - 2]];
                if (below.ns == Ns::html && below.tag == GUMBO_TAG_OPTGROUP)
                    pop();
            }
            if (current_is(GUMBO_TAG_OPTGROUP))
                pop();
            return;
        case GUMBO_TAG_OPTION:
            if (current_is(GUMBO_TAG_OPTION))
                pop();
            return;
        case GUMBO_TAG_SELECT:
            if (!has_in_scope(GUMBO_TAG_SELECT, Scope::select))
                return;
            pop_until(GUMBO_TAG_SELECT);
            reset_insertion_mode();
            return;
        case GUMBO_TAG_TEMPLATE: body_end(tag); return;
        default: return;
        }
    }

    void body_end(Tag tag)
    {
        // Takes back what the start tag set up: the elements, the formatting entries down to the
        // marker and the noted mode. Only after the entry of this template is gone may the mode be
        // reset, or it would be read from the template just closed.
        if (tag == GUMBO_TAG_TEMPLATE) {
            if (!has_on_stack(GUMBO_TAG_TEMPLATE))
                return;
            generate_implied_end_tags();
            pop_until(GUMBO_TAG_TEMPLATE);
            clear_to_marker();
            if (!template_modes_.empty())
                template_modes_.pop_back();
            reset_insertion_mode();
            return;
        }
        if (closed_by_end_tag_in_scope(tag)) {
            if (!has_in_scope(tag))
                return;
            generate_implied_end_tags();
            pop_until(tag);
            return;
        }
        // An end tag of one heading closes an open heading of another size, so an h1 may be ended
        // by an end tag h3.
        if (is_heading(tag)) {
            bool const any = in_scope(
                [](Element const& e, std::uint32_t) { return e.ns == Ns::html && is_heading(e.tag); }, Scope::normal);
            if (!any)
                return;
            generate_implied_end_tags();
            pop_until_heading();
            return;
        }
        switch (tag) {
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_HTML: return;
        case GUMBO_TAG_FORM: {
            if (has_on_stack(GUMBO_TAG_TEMPLATE)) {
                if (!has_in_scope(GUMBO_TAG_FORM))
                    return;
                generate_implied_end_tags();
                pop_until(GUMBO_TAG_FORM);
                return;
            }
            // form_ is cleared even when the form turns out to be out of scope, so a later form
            // can open again. The form alone is removed from the stack: elements opened inside it
            // and not yet closed stay open, and the tree can then be deeper than the stack.
            std::uint32_t const node = form_;
            form_ = 0;
            if (node == 0 || !has_element_in_scope(node))
                return;
            generate_implied_end_tags();
            remove_from_stack(node);
            return;
        }
        case GUMBO_TAG_P:
            // An end tag p without an open paragraph makes an empty one, so the tag does change
            // the tree.
            if (!has_in_scope(GUMBO_TAG_P, Scope::button)) {
                insert(implied(GUMBO_TAG_P), Ns::html);
            }
            close_p();
            return;
        case GUMBO_TAG_LI:
            if (!has_in_scope(GUMBO_TAG_LI, Scope::list_item))
                return;
            generate_implied_end_tags(GUMBO_TAG_LI);
            pop_until(GUMBO_TAG_LI);
            return;
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT:
            if (!has_in_scope(tag))
                return;
            generate_implied_end_tags(tag);
            pop_until(tag);
            return;
        case GUMBO_TAG_A:
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_STRONG: adoption_agency(tag); return;
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
            if (!has_in_scope(tag))
                return;
            generate_implied_end_tags();
            pop_until(tag);
            clear_to_marker();
            return;
        // An end tag br is read as a start tag without attributes and inserts a br.
        case GUMBO_TAG_BR:
            reconstruct();
            insert_void(implied(GUMBO_TAG_BR));
            return;
        default: any_other_end(tag); return;
        }
    }

    void any_other_end(Tag tag)
    {
        // Closes the nearest HTML element of this tag unless a special element comes first. All
        // names gumbo does not know share one tag, so the end tag of one unknown name can close an
        // element of another here.
        for (std::size_t i = stack_.size(); i-- > 1;) {
            ++steps_;
            Element const& node = elements_[stack_[i]];
            if (node.ns == Ns::html && node.tag == tag) {
                generate_implied_end_tags(tag);
                std::uint32_t const uid = stack_[i];
                pop_until_uid(uid);
                return;
            }
            if (special(node))
                return;
        }
    }

    // Searches from the top and counts its steps, as the walks of the builder do. The index holds
    // until the next change to the stack; adoption_agency looks it up again after such changes.
    std::optional<std::size_t> stack_index(std::uint32_t uid) const
    {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            ++steps_;
            if (stack_[i] == uid)
                return i;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> list_index(std::uint32_t uid) const
    {
        for (std::size_t i = active_.size(); i-- > 0;) {
            ++steps_;
            if (active_[i] == uid)
                return i;
        }
        return std::nullopt;
    }

    // Closes a formatting element that may overlap others. If a special element, the furthest
    // block, was opened inside it, the formatting elements around that block are copied, so that
    // the block can outlive the closed element and still be formatted. Each round repairs one
    // furthest block, at most eight for one tag, and end_affordable has reckoned with that number
    // of copies.
    void adoption_agency(Tag subject)
    {
        // The simple case: the element is the current node but no longer in the list, for instance
        // dropped there as the earliest of several alike. Closing it needs no repair.
        if (current_is(subject) && !current().in_list) {
            pop();
            return;
        }
        for (int outer = 0; outer < 8; ++outer) {
            std::optional<std::size_t> fe_list;
            for (std::size_t i = active_.size(); i-- > 0 && active_[i] != marker;) {
                if (elements_[active_[i]].tag == subject) {
                    fe_list = i;
                    break;
                }
            }
            if (!fe_list) {
                any_other_end(subject);
                return;
            }
            std::uint32_t const fe = active_[*fe_list];
            auto const fe_stack = stack_index(fe);
            // The entry outlived its element, so there is nothing on the stack to close.
            // release_one() relies on this branch to drop an entry without touching the tree.
            if (!fe_stack) {
                list_remove_at(*fe_list);
                return;
            }
            if (!has_element_in_scope(fe))
                return;
            std::optional<std::size_t> fb_stack;
            // The furthest block is the special element nearest above the formatting element,
            // which makes it the topmost one in the tree.
            for (std::size_t i = *fe_stack + 1; i < stack_.size(); ++i) {
                ++steps_;
                if (special(elements_[stack_[i]])) {
                    fb_stack = i;
                    break;
                }
            }
            // Without a special element inside it the formatting element can be closed like any
            // other, together with what lies above it on the stack.
            if (!fb_stack) {
                pop_until_uid(fe);
                list_remove(fe);
                return;
            }
            std::uint32_t const fb = stack_[*fb_stack];
            // Remembers where in the list the copy of the formatting element will go. Removals
            // before this position shift it down by one, and the branches below correct it for
            // that.
            std::size_t bookmark = *fe_list;
            std::uint32_t last_node = fb;
            std::size_t node_index = *fb_stack;
            // Goes from the furthest block up towards the formatting element. Elements in between
            // that are in the list are replaced by copies, the others are taken off the stack.
            // From the fourth on they lose their place in the list first and so are taken off as
            // well, which limits a round to three copies here.
            for (int inner = 1;; ++inner) {
                --node_index;
                std::uint32_t node = stack_[node_index];
                if (node == fe)
                    break;
                auto const node_list = list_index(node);
                if (inner > 3 && node_list) {
                    list_remove_at(*node_list);
                    if (*node_list < bookmark)
                        --bookmark;
                }
                if (!elements_[node].in_list) {
                    // The erased slot is filled by what lay above it, and the next --node_index
                    // then lands on the element below the slot, so none is skipped.
                    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(node_index));
                    left_stack(node);
                    continue;
                }
                // The copy takes the node's place on the stack and in the list: nothing
                // changes between the two as to what waits to be reopened.
                std::uint32_t const copy = copy_of(node);
                elements_[copy].level = elements_[node].level;
                std::size_t const at = *list_index(node);
                active_[at] = copy;
                stack_[node_index] = copy;
                elements_[node].in_list = false;
                elements_[node].on_stack = false;
                elements_[copy].in_list = true;
                elements_[copy].on_stack = true;
                node = copy;
                // After the first copy the bookmark moves to just behind it, which puts the copy
                // of the outer formatting element after the inner one in the list.
                if (last_node == fb)
                    bookmark = at + 1;
                last_node = node;
            }
            // The new element takes the furthest block's children, which go one level down.
            for (std::size_t i = *fb_stack + 1; i < stack_.size(); ++i) {
                ++steps_;
                ++elements_[stack_[i]].level;
            }
            std::uint32_t const copy = copy_of(fe);
            elements_[copy].level = elements_[fb].level + 1;
            // The new element takes the formatting element's place in the list at the
            // bookmark, and on the stack just after the furthest block.
            auto const fe_at = *list_index(fe);
            list_remove_at(fe_at);
            if (fe_at < bookmark)
                --bookmark;
            list_insert(std::min(bookmark, active_.size()), copy);
            // The old element leaves the stack before the block is looked up again, because the
            // removal shifts the positions above it.
            remove_from_stack(fe);
            auto const fb_at = *stack_index(fb);
            stack_.insert(stack_.begin() + static_cast<std::ptrdiff_t>(fb_at + 1), copy);
            // The copy was put in the list while not yet on the stack and was counted as such. It
            // is inserted here without push(), so the flag and the count are put right by hand.
            // The counters of foreign and table elements need no change, since a formatting
            // element is neither.
            elements_[copy].on_stack = true;
            if (elements_[copy].in_list)
                --off_;
        }
    }

    HtmlTreeBounds bounds_;
    // Bytes that copies of formatting elements may still cost. copy_of() lowers it and nothing
    // raises it again.
    std::size_t clone_budget_;
    std::vector<Element> elements_;
    // The rewritten attributes of formatting elements, found through Element::key.
    std::vector<std::string> keys_;
    // Open elements from the root to the current node, as indices into elements_.
    std::vector<std::uint32_t> stack_;
    // The list of active formatting elements, oldest first, with 0 for a marker. An element can
    // remain here after it has left the stack, and then waits to be reopened.
    std::vector<std::uint32_t> active_;
    std::vector<Mode> template_modes_;
    Mode mode_ = Mode::in_body;
    // The form that an end tag form will close, or 0. It may name an element that has already left
    // the stack.
    std::uint32_t form_ = 0;
    std::size_t off_ = 0; // list entries whose element is not on the stack
    std::size_t foreign_open_ = 0; // SVG and MathML elements on the stack
    std::size_t table_open_ = 0;   // HTML table parts, selects and templates on the stack
    // Mutable because the questions asked through const methods walk the stack too, and that work
    // has to count.
    mutable std::size_t steps_ = 0; // stack and list entries the walks have visited
};

// ---- The pass ----

void append_text(std::string& out, std::string_view text)
{
    // An "&" stays as it is, because this text comes from the source with its character references
    // undecoded and the parser is yet to decode them. Writing "<" as a reference keeps a new tag
    // from forming where one was left out.
    for (char const c : text) {
        if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
}

// Raw text holds no references: its "&" is written as one.
void append_raw_text(std::string& out, std::string_view text)
{
    for (char const c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
}

// Start tags that only the head, the document or a frameset take; in a fragment they are
// ignored, or they make text of their own.
bool ignored_start(std::string_view name)
{
    for (std::string_view const ignored : {"html", "head", "body", "frameset", "frame", "isindex", "menuitem"}) {
        if (name == ignored)
            return true;
    }
    return false;
}

// What the builder's walks over its stack may cost, per input byte, before tags are kept only
// where the stack is shallow: a short tag can make it walk the whole stack (an end tag of a
// name nothing open has, "<hr>" looking for a paragraph), so a deep stack and many such tags
// would multiply the work by the depth.
constexpr std::size_t walk_steps_per_byte = 16;
// At such a depth a walk is cheap enough to be allowed even after the budget is spent, so long
// flat markup keeps its tags.
constexpr std::size_t shallow_depth = 16;

// Reads the source, puts the questions to the model and writes what it accepts. An object serves
// one run: the model and the position go forward only, and run() moves the output out.
class TreeBound {
public:
    // The budget for walks is 16 steps per input byte plus 65,536, so 100,000 bytes get 1,665,536
    // steps. With walks_bounded false it is the largest size value, and the steps are counted
    // without limiting anything.
    TreeBound(std::string_view html, HtmlTreeBounds bounds, bool walks_bounded = true)
        : html_(html), model_(bounds, html.size()),
          walk_budget_(walks_bounded ? walk_steps_per_byte * html.size() + 64 * 1024 : npos)
    {
        // Room for an eighth more than the input, since writing "<" and quotes as references makes
        // the text longer.
        out_.reserve(html.size() + html.size() / 8);
    }

    std::string run()
    {
        while (at_ < html_.size()) {
            std::size_t const open_bracket = html_.find('<', at_);
            std::size_t const text_end = open_bracket == npos ? html_.size() : open_bracket;
            if (text_end > at_)
                text(html_.substr(at_, text_end - at_), false);
            if (open_bracket == npos)
                break;
            at_ = open_bracket;
            // At the end of the input a NUL stands for the missing character, which sends a lone
            // "<" to the text branch.
            char const next = at_ + 1 < html_.size() ? html_[at_ + 1] : '\0';
            if (is_alpha(next))
                start_tag();
            else if (next == '/')
                end_tag();
            else if (next == '!' || next == '?')
                declaration();
            else {
                text("<", false);
                ++at_;
            }
        }
        return std::move(out_);
    }

    std::size_t walk_steps() const { return model_.steps(); }

private:
    void text(std::string_view text, bool raw)
    {
        // The order matters: release what cannot be afforded, then let the model reopen the rest,
        // then write. The end tags that afford_reconstruction writes have to stand before this
        // text in the output.
        if (model_.text_reconstructs(text))
            afford_reconstruction();
        model_.text(text);
        if (raw)
            append_raw_text(out_, text);
        else
            append_text(out_, text);
    }

    // Formatting elements that would be reopened past what copies may still cost are taken
    // off the list first, by end tags that touch nothing else.
    void afford_reconstruction()
    {
        // Each round drops the newest waiting entry and asks again, so the older ones are kept if
        // the budget covers them. The end tag goes to the output and to the model alike, which
        // keeps the two in step. The count taken at the start bounds the loop.
        for (std::size_t guard = model_.pending_reconstruction(); guard > 0 && !model_.reconstruction_affordable();
             --guard) {
            auto const tag = model_.release_one();
            if (!tag)
                return;
            out_ += "</";
            out_ += gumbo_normalized_tagname(*tag);
            out_ += '>';
            model_.end(*tag);
        }
    }

    void start_tag()
    {
        std::size_t end = at_ + 1;
        // The name decides which attributes are read, so it is read first.
        std::size_t name_end = end;
        // This loop ends the name at the same characters as read_tag does, and it must stay that
        // way, or the attributes would be chosen for another name than the one that is read.
        while (name_end < html_.size() && !is_space(html_[name_end]) && html_[name_end] != '/' && html_[name_end] != '>')
            ++name_end;
        std::string source_name;
        for (std::size_t i = end; i < name_end; ++i)
            append_name_char(source_name, html_[i]);
        std::string_view const name = renamed(source_name);
        Tag const tag = tag_of(name);
        bool const complete = read_tag(html_, end, tag_, [&](std::string_view attribute) {
            return attribute_kept(tag, attribute);
        });
        // The rest of the input lies inside the unfinished tag, so nothing follows that could be
        // text.
        if (!complete) {
            // A tag cut by the end of the input is no tag.
            at_ = html_.size();
            return;
        }
        at_ = end;
        bool const foreign = model_.foreign_start(tag);
        Content const content = content_after(name);
        if (content == Content::dropped) {
            skip_raw_text(name);
            return;
        }
        // Outside foreign content the element itself is left out and its content is written as
        // text.
        if (!foreign && content != Content::markup) {
            raw_content(name, content);
            return;
        }
        if (ignored_start(name))
            return;
        // In foreign content these names are ordinary elements with markup inside. They are
        // written under names without a raw text rule, so that no later reader takes what follows
        // for raw text. An SVG title becomes desc, which is an HTML integration point as well; the
        // others become g.
        std::string_view written = name;
        if (foreign && content != Content::markup)
            written = name == "title" && model_.adjusted_ns() == Ns::svg ? "desc" : "g";
        Tag const written_tag = written == name ? tag : tag_of(written);

        std::string attributes;
        bool hidden_input = false;
        bool integration = false;
        for (SourceAttribute const& a : tag_.kept) {
            std::string const attribute_name = [&] {
                std::string n;
                for (char const c : a.name)
                    append_name_char(n, c);
                return n;
            }();
            // Only the value that shapes the tree is written again. Any other type of input is
            // dropped, as the attribute has no further use here.
            if (written_tag == GUMBO_TAG_INPUT) {
                hidden_input = attribute_name == "type" && equals_ascii_ci(a.raw, "hidden");
                if (hidden_input)
                    attributes += " type=\"hidden\"";
                continue;
            }
            if (written_tag == GUMBO_TAG_ANNOTATION_XML) {
                integration = attribute_name == "encoding"
                              && (equals_ascii_ci(a.raw, "text/html") || equals_ascii_ci(a.raw, "application/xhtml+xml"));
                if (integration)
                    attributes += " encoding=\"text/html\"";
                continue;
            }
            attributes += ' ';
            attributes += attribute_name;
            attributes += "=\"";
            // A value from single quotes, or one without quotes, may contain a double quote, which
            // would end the value now that double quotes surround it. Character references are
            // copied as they stand.
            for (char const c : a.raw) {
                if (c == '"')
                    attributes += "&quot;";
                else
                    attributes += c;
            }
            attributes += '"';
        }
        StartToken const token{written_tag,
                               tag_.self_closing,
                               hidden_input,
                               integration,
                               0,
                               static_cast<std::uint32_t>(element_cost + attributes.size() + written.size())};
        // A refused tag reaches neither the model nor the output, so the two still agree. The walk
        // budget is asked first because the other two questions may themselves walk the formatting
        // list.
        if (!walk_affordable() || !model_.admits(token) || !model_.start_affordable(token))
            return;
        // Done for any admitted start tag, since many of them reopen waiting elements before they
        // are inserted. It comes before model_.start(), whose copies would otherwise already have
        // been made.
        afford_reconstruction();
        StartToken keyed = token;
        // The attribute string is stored after the tag has been accepted and for formatting
        // elements alone, the ones that are compared by their attributes. Refused tags therefore
        // do not add to the stored keys.
        if (is_formatting(written_tag))
            keyed.key = model_.key_of(attributes);
        model_.start(keyed);
        out_ += '<';
        out_ += written;
        out_ += attributes;
        if (tag_.self_closing)
            out_ += '/';
        out_ += '>';
    }

    void skip_raw_text(std::string_view name)
    {
        at_ = raw_text_end(html_, at_, name);
        if (at_ < html_.size())
            skip_tag_at(at_ + 2);
    }

    void skip_tag_at(std::size_t name_start)
    {
        std::size_t end = name_start;
        // The name is read over as well, and the attributes an end tag may carry are refused by
        // the callback. An end tag cut by the end of the input takes the rest with it.
        if (read_tag(html_, end, tag_, [](std::string_view) { return false; }))
            at_ = end;
        else
            at_ = html_.size();
    }

    // The element's tags are left out and just its content is written. Character references count
    // in a textarea or title, so its "&" stays; in raw text they do not, so the "&" is escaped and
    // the parser reads the same characters. Plaintext has no end tag and takes the rest of the
    // input.
    void raw_content(std::string_view name, Content content)
    {
        if (content == Content::plaintext) {
            text(html_.substr(at_), true);
            at_ = html_.size();
            return;
        }
        std::size_t const end = raw_text_end(html_, at_, name);
        text(html_.substr(at_, end - at_), content == Content::rawtext);
        at_ = end;
        if (at_ < html_.size())
            skip_tag_at(at_ + 2);
    }

    void end_tag()
    {
        if (at_ + 2 >= html_.size()) {
            // "</" at the very end is text.
            text(html_.substr(at_), false);
            at_ = html_.size();
            return;
        }
        // This test runs before read_tag, which would accept any character as the start of a name.
        if (!is_alpha(html_[at_ + 2])) {
            // "</>" is nothing and "</" before anything else opens a comment up to ">".
            at_ = past(html_, html_.find('>', at_ + 2), 1);
            return;
        }
        std::size_t end = at_ + 2;
        if (!read_tag(html_, end, tag_, [](std::string_view) { return false; })) {
            at_ = html_.size();
            return;
        }
        at_ = end;
        std::string_view name = renamed(tag_.name);
        Content const content = content_after(name);
        if (ignored_start(name))
            return;
        // Outside foreign content an end tag of such an element has nothing to close here, since
        // its start tag was not written. Inside it, the name is changed in the same way as in
        // start_tag, so that the end tag finds the element.
        if (content != Content::markup) {
            if (!model_.foreign_end())
                return;
            name = name == "title" && model_.adjusted_ns() == Ns::svg ? "desc" : "g";
        }
        Tag const tag = tag_of(name);
        if (!walk_affordable() || !model_.end_affordable(tag))
            return;
        // The model is asked by trying it out: the tag is applied and the state compared. If
        // nothing changed, the model stands as before and the tag can be left out of the output
        // without harm to their agreement.
        auto const before = model_.state();
        model_.end(tag);
        // The builder would walk its stack for it and change nothing.
        if (model_.state() == before)
            return;
        out_ += "</";
        out_ += name;
        out_ += '>';
    }

    void declaration()
    {
        std::string_view const rest = html_.substr(at_);
        // Comments are dropped, declarations too. A CDATA section is text in foreign content,
        // where its "&" is a plain character, and it runs to the end of the input if it is not
        // closed. In HTML content the same characters open a comment that ends at the first ">".
        if (rest.starts_with("<!--")) {
            at_ = comment_end(html_, at_);
        } else if (rest.starts_with("<![CDATA[") && model_.foreign_text()) {
            std::size_t const close = html_.find("]]>", at_ + 9);
            std::size_t const end = close == npos ? html_.size() : close;
            text(html_.substr(at_ + 9, end - at_ - 9), true);
            at_ = close == npos ? html_.size() : close + 3;
        } else {
            at_ = past(html_, html_.find('>', at_ + 2), 1);
        }
    }

    // Past the budget a tag is dropped, its text kept, unless every walk it can start is short.
    bool walk_affordable() const
    {
        return model_.steps() <= walk_budget_ || model_.stack_depth() <= shallow_depth;
    }

    std::string_view html_;
    TreeModel model_;
    // Compared with the steps of the model, which only grow; once passed, the budget stays passed
    // for the rest of the input.
    std::size_t walk_budget_;
    std::size_t at_ = 0;
    std::string out_;
    // Kept between tags and refilled by each read_tag, which saves new buffers. Its contents hold
    // until the next tag is read, so skip_tag_at overwrites them.
    SourceTag tag_;
};

} // namespace

std::string bound_html_tree(std::string_view html, HtmlTreeBounds bounds)
{
    return TreeBound(html, bounds).run();
}

std::size_t html_tree_walk_steps(std::string_view parser_markup)
{
    // Runs the same pass without a limit on walks and throws its output away; the count of the
    // model is what is wanted. The default bounds still apply, so markup beyond them loses tags
    // here too and those are not counted.
    TreeBound pass(parser_markup, {}, false);
    pass.run();
    return pass.walk_steps();
}

} // namespace brinkel::ado
