/*
 * Turns the HTML of work item fields into a small, fixed set of elements and attributes, or into a
 * short plain-text preview. Both ways cut the source at a byte limit, bound its nesting and tree
 * size, parse it with Gumbo as a fragment, and walk the resulting tree with one shared routine
 * that writes either markup or text. The markup is written anew from the tree and the rule table,
 * never copied from the source tags. A last function parses in the same way, but measures the work
 * instead: tags, nodes, depth, output size and the parser's peak memory.
 */
#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <gumbo.h>

#include "domain/white_space.hpp"
#include "infrastructure/ado/work_item_repo/html_nesting.hpp"
#include "infrastructure/ado/work_item_repo/html_tree_bound.hpp"
#include "infrastructure/ado/work_item_repo/work_item_links.hpp"
#include "support/ascii_case.hpp"
#include "support/url.hpp"

namespace brinkel::ado {
namespace {

// Pairs the tag the parser reports with the name that is written out, so an output tag name always
// comes from this table.
struct ElementRule {
    GumboTag tag;
    std::string_view name;
    std::array<std::string_view, 7> attributes; // beyond lang and title; empty slots unused
};

// Filler for unused attribute slots, since each rule has a fixed array of seven.
constexpr std::string_view none{};
constexpr std::array<std::string_view, 7> no_attributes{};
constexpr std::array<std::string_view, 7> cell_part_attributes{"align", "char", "charoff", none, none, none, none};

// The count is part of the type: a 24th rule needs it raised, and removing a rule without lowering
// it would leave a zeroed entry that the lookup could still match.
constexpr std::array<ElementRule, 23> element_rules{{
    {GUMBO_TAG_P, "p", no_attributes},
    {GUMBO_TAG_BR, "br", no_attributes},
    {GUMBO_TAG_STRONG, "strong", no_attributes},
    {GUMBO_TAG_EM, "em", no_attributes},
    {GUMBO_TAG_UL, "ul", no_attributes},
    {GUMBO_TAG_OL, "ol", {"start", none, none, none, none, none, none}},
    {GUMBO_TAG_LI, "li", no_attributes},
    {GUMBO_TAG_CODE, "code", no_attributes},
    {GUMBO_TAG_PRE, "pre", no_attributes},
    {GUMBO_TAG_A, "a", {"href", "hreflang", none, none, none, none, none}},
    {GUMBO_TAG_BLOCKQUOTE, "blockquote", {"cite", none, none, none, none, none, none}},
    {GUMBO_TAG_H1, "h1", no_attributes},
    {GUMBO_TAG_H2, "h2", no_attributes},
    {GUMBO_TAG_H3, "h3", no_attributes},
    {GUMBO_TAG_H4, "h4", no_attributes},
    {GUMBO_TAG_H5, "h5", no_attributes},
    {GUMBO_TAG_H6, "h6", no_attributes},
    {GUMBO_TAG_TABLE, "table", {"align", "char", "charoff", "summary", none, none, none}},
    {GUMBO_TAG_THEAD, "thead", cell_part_attributes},
    {GUMBO_TAG_TBODY, "tbody", cell_part_attributes},
    {GUMBO_TAG_TR, "tr", cell_part_attributes},
    {GUMBO_TAG_TH, "th", {"align", "char", "charoff", "colspan", "headers", "rowspan", "scope"}},
    {GUMBO_TAG_TD, "td", {"align", "char", "charoff", "colspan", "headers", "rowspan", none}},
}};

ElementRule const* allowed_element(GumboElement const& element)
{
    // An "a" inside svg is no HTML link: only HTML elements are kept.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return nullptr;
    auto const found = std::ranges::find(element_rules, element.tag, &ElementRule::tag);
    return found == element_rules.end() ? nullptr : &*found;
}

// These elements lose their whole subtree. Other elements without a rule lose only their tags, and
// their children are still visited.
bool drops_content(GumboElement const& element)
{
    return element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE;
}

bool is_url_attribute(std::string_view name) { return name == "href" || name == "cite"; }

bool attribute_allowed(ElementRule const& rule, std::string_view name)
{
    if (name == "lang" || name == "title")
        return true;
    // The check for an empty name is needed because the filler slots are empty too and would
    // otherwise match it.
    return !name.empty() && std::ranges::find(rule.attributes, name) != rule.attributes.end();
}

// What a browser reads: C0 controls and blanks around the address dropped, tabs and line
// breaks inside it removed.
std::string as_browser_reads(std::string_view value)
{
    // The cast matters: where char is signed, the bytes of a non-ASCII character are negative and
    // would count as blanks.
    auto const is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!value.empty() && is_c0_or_space(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && is_c0_or_space(value.back()))
        value.remove_suffix(1);
    std::string out;
    for (char const c : value) {
        if (c != '\t' && c != '\n' && c != '\r')
            out += c;
    }
    return out;
}

// True for a letter followed by letters, digits, "+", "-" or "." up to a colon. "mailto:x" has a
// scheme; "a/b:c" has none, because the slash comes before the colon.
bool starts_with_scheme(std::string_view text)
{
    if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))
        return false;
    for (char const c : text.substr(1)) {
        if (c == ':')
            return true;
        bool const scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                 c == '+' || c == '-' || c == '.';
        if (!scheme_char)
            return false;
    }
    return false;
}

// The value to keep, or none. Relative addresses stay as written; one that names a
// scheme must parse and use http, https or mailto, and is kept as the parser writes it.
std::optional<std::string> allowed_url(std::string_view value)
{
    if (value.size() > longest_checked_url)
        return std::nullopt;
    std::string const read = as_browser_reads(value);
    // "//host" and "\\host" reach another host while looking relative.
    if (read.size() >= 2 && (read[0] == '/' || read[0] == '\\') && (read[1] == '/' || read[1] == '\\'))
        return std::nullopt;
    // The original text is returned, not the trimmed reading, which serves only for the checks.
    if (!starts_with_scheme(read))
        return std::string(value);
    auto const parsed = parse_url(read);
    if (!parsed)
        return std::nullopt;
    // The scheme is judged on the text without its line breaks, so one split as "java", newline,
    // "script:" is read as a whole word and refused.
    if (parsed->scheme != "http" && parsed->scheme != "https" && parsed->scheme != "mailto")
        return std::nullopt;
    // Written out it can be longer (percent-encoded); the page refuses it past the same length.
    std::string href = parsed->href();
    if (href.size() > longest_checked_url)
        return std::nullopt;
    return href;
}

// The parser has already decoded character references, so text must be escaped again or a decoded
// "<" would turn into markup. Quotes need it only inside attribute values, which are written
// between double quotes.
void append_escaped(std::string& out, std::string_view text, bool in_attribute)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"' && in_attribute)
            out += "&quot;";
        else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            // The bytes C2 A0 are one no-break space in UTF-8; the index moves on once more to
            // skip the second.
            out += "&nbsp;";
            ++i;
        } else
            out += c;
    }
}

void append_start_tag(std::string& out, ElementRule const& rule, GumboElement const& element)
{
    out += '<';
    out += rule.name;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        auto const* attribute = static_cast<GumboAttribute const*>(element.attributes.data[i]);
        if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
            continue;
        std::string_view const name = attribute->name;
        if (!attribute_allowed(rule, name))
            continue;
        // A refused address empties this value, and then the attribute is left out while the
        // element stays.
        std::optional<std::string> value(attribute->value);
        if (is_url_attribute(name))
            value = allowed_url(*value);
        if (!value)
            continue;
        out += ' ';
        out += name;
        out += "=\"";
        append_escaped(out, *value, true);
        out += '"';
    }
    // No rule lists "rel", so a value from the source is dropped and this one cannot appear twice.
    if (element.tag == GUMBO_TAG_A)
        out += " rel=\"noopener noreferrer\"";
    out += '>';
}

// What the parser allocates, counted: each block carries its size before it.
struct AllocationCount {
    std::size_t live = 0;
    std::size_t peak = 0;
};

// Puts a header as large as max_align_t in front of the block, so that the pointer handed out
// remains aligned for any ordinary type. The header holds the size that the matching free
// subtracts. Only requested bytes are counted, not the headers.
void* counted_allocate(void* userdata, std::size_t size)
{
    auto* count = static_cast<AllocationCount*>(userdata);
    auto* block = static_cast<std::max_align_t*>(std::malloc(sizeof(std::max_align_t) + size));
    if (block == nullptr)
        std::abort();
    *reinterpret_cast<std::size_t*>(block) = size;
    count->live += size;
    count->peak = std::max(count->peak, count->live);
    return block + 1;
}

void counted_free(void* userdata, void* pointer)
{
    if (pointer == nullptr)
        return;
    // Steps back over the header to the address malloc returned, which is the only one free
    // accepts. The size has to be read before the block is released.
    auto* block = static_cast<std::max_align_t*>(pointer) - 1;
    static_cast<AllocationCount*>(userdata)->live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

// The tree's original-text views point into the parsed markup, which it keeps.
struct GumboDocument {
    explicit GumboDocument(std::string parsed_markup, AllocationCount* count = nullptr)
        : markup(std::move(parsed_markup))
    {
        options = kGumboDefaultOptions;
        // The markup is parsed as if it were the contents of a div in a page.
        options.fragment_context = GUMBO_TAG_DIV;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
        options.max_errors = 0; // the errors are not read
        if (count != nullptr) {
            options.allocator = counted_allocate;
            options.deallocator = counted_free;
            // The parser keeps this pointer for its allocator calls, so the count must outlive the
            // document.
            options.userdata = count;
        }
        output = gumbo_parse_with_options(&options, markup.data(), markup.size());
    }
    // A copy would destroy the same tree twice, and its views would point into the other object's
    // markup. Declaring these also rules out moves.
    GumboDocument(GumboDocument const&) = delete;
    GumboDocument& operator=(GumboDocument const&) = delete;
    // The tree is freed with the options it was built with, so each block goes back to the
    // allocator it came from.
    ~GumboDocument() { gumbo_destroy_output(&options, output); }
    std::string markup;
    GumboOptions options;
    GumboOutput* output = nullptr;
};

// The source is bounded in how deep it nests, then in what the tree builder makes of it.
std::string parser_markup(std::string_view markup) { return bound_html_tree(bound_html_nesting(markup)); }

// The bounded markup moves into the document, so the caller's view need not outlive this call.
std::unique_ptr<GumboDocument> parse_fragment(std::string_view markup)
{
    return std::make_unique<GumboDocument>(parser_markup(markup));
}

enum class Output : bool { html, text };

// Depth-first without recursion: nesting is bounded only by the input's length.
std::string rebuild(GumboNode const* root, Output mode)
{
    std::string out;
    struct Frame {
        GumboNode const* node;
        unsigned next_child;
        ElementRule const* kept; // the element's tags are written
    };
    // Each frame remembers which child comes next, which lets the walk return to a parent and
    // write its end tag after the last child.
    std::vector<Frame> stack;
    stack.push_back({root, 0, nullptr});
    while (!stack.empty()) {
        // This reference is dead once a child is pushed, since the vector may reallocate; it is
        // taken afresh in each round.
        Frame& frame = stack.back();
        // Reading the element member is valid because only the root and element or template nodes
        // are ever pushed.
        GumboVector const& children = frame.node->v.element.children;
        if (frame.next_child == children.length) {
            // A br has no end tag in HTML. A null rule means that no start tag was written, so
            // none is closed.
            if (frame.kept != nullptr && frame.kept->tag != GUMBO_TAG_BR) {
                out += "</";
                out += frame.kept->name;
                out += '>';
            }
            stack.pop_back();
            continue;
        }
        auto const* child = static_cast<GumboNode const*>(children.data[frame.next_child++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            if (mode == Output::html)
                append_escaped(out, child->v.text.text, false);
            else
                out += child->v.text.text;
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            GumboElement const& element = child->v.element;
            if (drops_content(element))
                break;
            // Without a rule the element is still pushed, so its children survive: a font element
            // around "<em>x</em>" yields just "<em>x</em>". In text mode no element gets tags.
            ElementRule const* rule = mode == Output::html ? allowed_element(element) : nullptr;
            if (rule != nullptr)
                append_start_tag(out, *rule, element);
            stack.push_back({child, 0, rule});
            break;
        }
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_COMMENT:
            break;
        }
    }
    return out;
}

} // namespace

// Cuts UTF-8 text to at most the limit in bytes without splitting a character. For "é", bytes C3
// A9, and a limit of 1, the byte at 1 is a continuation, so the end moves back to 0 and the result
// is empty.
std::string_view cut_at_char_boundary(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // A continuation byte at the cut belongs to a character that would cross it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// No value gives an empty result. The flag reports that the source was cut before parsing;
// elements dropped by the rules do not set it.
CleanedHtml sanitize_work_item_html(std::optional<std::string> html)
{
    if (!html)
        return {};
    std::string_view const kept = cut_at_char_boundary(*html, work_item_html_limit);
    bool const truncated = kept.size() < html->size();
    auto const document = parse_fragment(kept);
    return {rebuild(document->output->root, Output::html), truncated};
}

PlainText work_item_description_text(std::optional<std::string_view> html)
{
    if (!html)
        return {};
    // Without the added blanks "<p>a</p><p>b</p>" would read "ab"; with them it reads "a b". Runs
    // of blanks do no harm, as the text is split at white space afterwards.
    std::string spaced;
    // Adjacent elements' texts stay apart.
    for (char const c : cut_at_char_boundary(*html, work_item_html_limit)) {
        if (c == '<')
            spaced += ' ';
        spaced += c;
    }
    auto const document = parse_fragment(spaced);
    // Kept in a named variable because the pieces below are views into it.
    std::string const text = rebuild(document->output->root, Output::text);

    PlainText out;
    std::size_t characters = 0;
    for (std::string_view const piece : split_at_white_space(text)) {
        if (characters > 0) {
            // Text that fills the limit exactly is not marked as truncated; only a further piece
            // or character sets the flag.
            if (characters == work_item_preview_chars) {
                out.truncated = true;
                return out;
            }
            out.text += ' ';
            ++characters;
        }
        for (std::size_t i = 0; i < piece.size(); ++i) {
            // Continuation bytes are copied without counting and before the limit is tested, so
            // the last character that fits is never left half written.
            if ((static_cast<unsigned char>(piece[i]) & 0xC0) == 0x80) {
                out.text += piece[i];
                continue;
            }
            if (characters == work_item_preview_chars) {
                out.truncated = true;
                return out;
            }
            out.text += piece[i];
            ++characters;
        }
    }
    return out;
}

} // namespace brinkel::ado

namespace brinkel::ado {

// Measures what one piece of HTML costs to process, on the same cut and bounded input that the
// cleaning uses.
HtmlTreeCounts count_html_tree(std::string_view html)
{
    HtmlTreeCounts counts;
    std::string_view const kept = cut_at_char_boundary(html, work_item_html_limit);
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        // Setting bit 0x20 folds upper-case letters to lower case. "<p" and "</" count, while "<!"
        // and "< " do not. The count is taken before bounding changes the markup.
        if (kept[i] == '<' && (((kept[i + 1] | 0x20) >= 'a' && (kept[i + 1] | 0x20) <= 'z') || kept[i + 1] == '/'))
            ++counts.tags;
    }
    // Declared outside the block so that it outlives the document, whose destructor still calls
    // the counting free.
    AllocationCount allocation;
    {
        GumboDocument const document(parser_markup(kept), &allocation);
        counts.walk_steps = html_tree_walk_steps(document.markup);
        struct Frame {
            GumboNode const* node;
            std::size_t depth;
        };
        // The order of visits does not matter for counting, so a plain stack of nodes with their
        // depth is enough.
        std::vector<Frame> stack{{document.output->root, 0}};
        while (!stack.empty()) {
            Frame const frame = stack.back();
            stack.pop_back();
            ++counts.nodes;
            if (frame.node->type != GUMBO_NODE_ELEMENT && frame.node->type != GUMBO_NODE_TEMPLATE)
                continue;
            // Only elements raise the depth. When bounding leaves "<p>hi</p>" as it is, p gives
            // depth 1 and the text below it adds nothing; the nodes are the root, p and the text,
            // so 2 remain once the root is taken off.
            counts.depth = std::max(counts.depth, frame.depth);
            GumboVector const& children = frame.node->v.element.children;
            for (unsigned i = 0; i < children.length; ++i)
                stack.push_back({static_cast<GumboNode const*>(children.data[i]), frame.depth + 1});
        }
        --counts.nodes; // the fragment's root
        // The output string does not go through the counting allocator, so it has no part in the
        // peak.
        counts.cleaned_bytes = rebuild(document.output->root, Output::html).size();
    }
    // Freeing the tree lowers only the live figure, so the peak can still be read here.
    counts.peak_bytes = allocation.peak;
    return counts;
}

} // namespace brinkel::ado
