/*
 * Cleans raw log text, splits it into lines and replaces secrets within a line. Cleaning works on
 * the whole text, because escape sequences and CR LF pairs are judged across bytes; redaction
 * works on one line at a time. A line passes through five kinds of rule in a fixed order, and each
 * rule reads what the one before it wrote, so several of them check for the marker before they
 * replace. Rules that can hit more than once build their result through Rewrite, and a shared
 * Meter counts the bytes they handle.
 */
#include "infrastructure/ado/builds/log_redaction.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "support/ascii_case.hpp"
#include "support/utf8.hpp"

namespace brinkel::ado {

namespace {

// Searched in this order. The last three reach connection strings and query strings
// ("token=", "secret=", "AccountKey=").
constexpr std::array<std::string_view, 16> secret_keys{
    "password",      "passwd",       "client_secret", "client-secret",         "access_token",
    "access-token",  "refresh_token", "refresh-token", "api_key",               "api-key",
    "personal_access_token", "personal-access-token", "sig", "token", "secret", "accountkey",
};

// Azure DevOps writes this into every personal access token of the 84-character form.
constexpr std::string_view pat_signature_lower = "azdo"; // compared without case
constexpr std::size_t signed_pat_length = 84;
// The older tokens: 52 characters of lower-case base32.
constexpr std::size_t base32_pat_length = 52;
// Keeps short dotted text such as 1.2.3 from passing as a three-part token.
constexpr std::size_t least_jwt_part_length = 8;

constexpr std::string_view authorization_word = "authorization";
constexpr std::string_view bearer_word = "bearer";

bool is_ascii_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_token_char(char c) { return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_'; }

// Counts what a pass looks at, so that a test can hold every rule to a cost that grows with
// the line and not with the number of places a rule matches.
struct Meter {
    std::size_t* bytes;

    void add(std::size_t count) const
    {
        if (bytes != nullptr)
            *bytes += count;
    }
};

// Returns line.size() when only blanks remain, so callers must compare with the size before they
// read a byte.
std::size_t skip_blanks(std::string_view line, std::size_t at, Meter meter)
{
    auto const from = at;
    while (at < line.size() && is_ascii_blank(line[at]))
        ++at;
    meter.add(at - from);
    return at;
}

std::size_t find_blank(std::string_view line, std::size_t at, Meter meter)
{
    auto const from = at;
    while (at < line.size() && !is_ascii_blank(line[at]))
        ++at;
    meter.add(at - from);
    return at;
}

// The needle is a char or a string view, so the caller passes its length for the count.
template <class Needle>
std::size_t find_from(std::string_view text, Needle needle, std::size_t from, std::size_t needle_size, Meter meter)
{
    auto const found = text.find(needle, from);
    // A hit costs the bytes up to the needle's end, a miss the rest of the text. From 5, a 3-byte
    // needle found at 9 costs 9 + 3 - 5 = 7. The min keeps a start past the end from wrapping the
    // subtraction.
    meter.add((found == std::string_view::npos ? text.size() : found + needle_size) - std::min(from, text.size()));
    return found;
}

std::string lowered(std::string_view line, Meter meter)
{
    meter.add(line.size());
    return ascii_lower(line);
}

// `at` may equal the line's size, which gives false, but must not exceed it, because substr would
// throw.
bool already_redacted(std::string_view line, std::size_t at) { return line.substr(at).starts_with(redacted_text); }

// The line rewritten left to right: every replaced span is taken in order, so that the
// bytes between are copied once however many spans there are.
class Rewrite {
public:
    Rewrite(std::string_view line, Meter meter) : line_(line), meter_(meter) { }

    void replace(std::size_t start, std::size_t end)
    {
        out_.append(line_.substr(copied_, start - copied_));
        out_ += redacted_text;
        meter_.add(start - copied_ + redacted_text.size());
        copied_ = end;
        last_end_ = end;
    }
    // The byte before `at` as the rewritten line has it.
    char before(std::size_t at) const { return at == last_end_ ? redacted_text.back() : line_[at - 1]; }
    // Moves the rewritten line into `line` when anything was replaced.
    bool finish(std::string& line)
    {
        // last_end_ still at npos means no span was replaced; the line is then left as it is,
        // without a copy.
        if (last_end_ == std::string_view::npos)
            return false;
        out_.append(line_.substr(copied_));
        meter_.add(line_.size() - copied_);
        line = std::move(out_);
        return true;
    }

private:
    std::string_view line_;
    Meter meter_;
    std::string out_;
    std::size_t copied_ = 0;
    std::size_t last_end_ = std::string_view::npos;
};

// The value after "authorization ... :": the scheme word stays when a credential follows it.
bool redact_authorization(std::string& line, Meter meter)
{
    auto const word = find_from(lowered(line, meter), authorization_word, 0, authorization_word.size(), meter);
    if (word == std::string::npos)
        return false;
    auto const colon = find_from(line, ':', word + authorization_word.size(), 1, meter);
    if (colon == std::string::npos)
        return false;
    auto const value = skip_blanks(line, colon + 1, meter);
    // An empty value still gets the marker and counts as redacted.
    if (value == line.size()) {
        line += redacted_text;
        return true;
    }
    auto const first_end = find_blank(line, value, meter);
    auto const second = skip_blanks(line, first_end, meter);
    // With a single word after the colon there is no scheme to keep, so that word itself is
    // replaced.
    auto const from = second == line.size() ? value : second;
    if (already_redacted(line, from))
        return false;
    line.replace(from, line.size() - from, redacted_text);
    meter.add(redacted_text.size());
    return true;
}

struct ValueSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Each occurrence of `word` (compared without case), left to right, gets the value that
// `value_after` (the line, the byte before the word, where the word ends) finds for it
// replaced; an empty span, or one that starts with what was already redacted, leaves that
// occurrence alone. `value_after` looks for a span's end only once it knows the span is taken.
template <class ValueAfter>
bool redact_after_each(std::string& line, std::string_view word, Meter meter, ValueAfter value_after)
{
    // Offsets found in the lowered copy are used on the original text, so lowering must leave each
    // byte at its place.
    std::string const lower = lowered(line, meter);
    std::string_view const text = line;
    Rewrite rewrite(text, meter);
    std::size_t from = 0;
    for (;;) {
        auto const found = find_from(std::string_view(lower), word, from, word.size(), meter);
        if (found == std::string::npos)
            return rewrite.finish(line);
        // Advancing by one byte, not by the word's length, keeps overlapping occurrences in reach.
        from = found + 1;
        char const before = found == 0 ? '\0' : rewrite.before(found);
        // The word must not continue a longer one: "sig" inside "design=" is passed over, while
        // "token" in "my_token=" counts because "_" is not alphanumeric.
        if (is_ascii_alnum(before))
            continue;
        auto const [start, end] = value_after(text, before, found + word.size());
        if (end <= start)
            continue;
        rewrite.replace(start, end);
        // The search resumes after the value, so a key word inside a secret is not matched again.
        // In "token=abc token=def" the first value is 6 to 9 and the next search starts at 9.
        from = end;
    }
}

bool ends_bearer_credential(char c) { return is_ascii_blank(c) || c == '"' || c == '\'' || c == ',' || c == ';' || c == '&'; }

std::size_t scan_until(std::string_view text, std::size_t at, bool (*ends)(char), Meter meter)
{
    auto const from = at;
    while (at < text.size() && !ends(text[at]))
        ++at;
    meter.add(at - from);
    return at;
}

// "Bearer x" anywhere: in JSON, in a curl command line, in an echoed header.
bool redact_bearer_credentials(std::string& line, Meter meter)
{
    return redact_after_each(line, bearer_word, meter, [meter](std::string_view text, char, std::size_t after) {
        // Without a blank right after it the word is no scheme name, so "bearer_token=x" is left
        // to the key rules.
        if (after >= text.size() || !is_ascii_blank(text[after]))
            return ValueSpan{};
        auto const start = skip_blanks(text, after, meter);
        if (already_redacted(text, start))
            return ValueSpan{};
        return ValueSpan{start, scan_until(text, start, ends_bearer_credential, meter)};
    });
}

bool ends_plain_value(char c) { return is_ascii_blank(c) || c == '&' || c == ';'; }

// Takes key=value and key: value, with quotes allowed around the key and the value. A key with no
// separator, or with nothing after it, changes nothing.
bool redact_key(std::string& line, std::string_view key, Meter meter)
{
    return redact_after_each(line, key, meter, [meter](std::string_view text, char before, std::size_t after) {
        auto at = after;
        // A quoted key ("password": "x") closes its quote before the separator.
        if ((before == '"' || before == '\'') && at < text.size() && text[at] == before)
            ++at;
        at = skip_blanks(text, at, meter);
        if (at >= text.size() || (text[at] != '=' && text[at] != ':'))
            return ValueSpan{};
        at = skip_blanks(text, at + 1, meter);
        if (at >= text.size())
            return ValueSpan{};
        // A quoted value may hold blanks, "&" and ";", so it runs to the matching quote, or to the
        // end of the line if there is none. The quotes stay: "password": "a b" becomes "password":
        // "[REDACTED]".
        if (text[at] == '"' || text[at] == '\'') {
            if (already_redacted(text, at + 1))
                return ValueSpan{};
            auto const end = find_from(text, text[at], at + 1, 1, meter);
            return ValueSpan{at + 1, end == std::string_view::npos ? text.size() : end};
        }
        if (already_redacted(text, at))
            return ValueSpan{};
        return ValueSpan{at, scan_until(text, at, ends_plain_value, meter)};
    });
}

bool ends_authority(char c) { return is_ascii_blank(c) || c == '/'; }

bool redact_user_information(std::string& line, Meter meter)
{
    std::string_view const text = line;
    Rewrite rewrite(text, meter);
    std::size_t from = 0;
    for (;;) {
        auto const scheme_end = find_from(text, std::string_view("://"), from, 3, meter);
        if (scheme_end == std::string::npos)
            return rewrite.finish(line);
        auto const authority = scheme_end + 3;
        auto const end = scan_until(text, authority, ends_authority, meter);
        // The search stops at the authority's end, so an "@" in the path or later in the line is
        // not taken for user information.
        auto const at_sign = text.substr(0, end).find('@', authority);
        if (at_sign == std::string::npos) {
            from = end;
            continue;
        }
        rewrite.replace(authority, at_sign);
        from = at_sign + 1;
    }
}

bool is_jwt_part(std::string_view part)
{
    if (part.size() < least_jwt_part_length)
        return false;
    for (char c : part) {
        if (!is_ascii_alnum(c) && c != '_' && c != '-')
            return false;
    }
    return true;
}

// Needs exactly two dots and three parts of at least 8 characters. A dotted name of that form,
// such as component.container.registry, matches as well.
bool has_jwt_shape(std::string_view run)
{
    auto const first = run.find('.');
    if (first == std::string_view::npos)
        return false;
    auto const second = run.find('.', first + 1);
    if (second == std::string_view::npos || run.find('.', second + 1) != std::string_view::npos)
        return false;
    return is_jwt_part(run.substr(0, first)) && is_jwt_part(run.substr(first + 1, second - first - 1)) &&
           is_jwt_part(run.substr(second + 1));
}

// Upper-case letters pass too, since the character is lowered before the test.
bool is_base32_char(char c)
{
    char const lower = ascii_lower(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '2' && c <= '7');
}

// Judges a whole run of token characters; the first two forms need that run to have exactly their
// length.
bool is_secret_run(std::string_view run)
{
    if (run.size() == signed_pat_length && ascii_lower(run).find(pat_signature_lower) != std::string::npos)
        return true;
    if (run.size() == base32_pat_length) {
        bool base32 = true;
        for (char c : run)
            base32 = base32 && is_base32_char(c);
        if (base32)
            return true;
    }
    return has_jwt_shape(run);
}

// Cuts the line into the longest possible runs of token characters and replaces a matching run
// whole. It looks at each run once as a unit, never at substrings of it.
bool redact_token_runs(std::string& line, Meter meter)
{
    std::string_view const text = line;
    Rewrite rewrite(text, meter);
    for (std::size_t at = 0; at < text.size();) {
        if (!is_token_char(text[at])) {
            ++at;
            meter.add(1);
            continue;
        }
        auto end = at;
        while (end < text.size() && is_token_char(text[end]))
            ++end;
        meter.add(end - at);
        if (is_secret_run(text.substr(at, end - at)))
            rewrite.replace(at, end);
        at = end;
    }
    return rewrite.finish(line);
}

bool is_dropped_sequence(std::string_view sequence)
{
    if (sequence.size() == 2) // U+0080 to U+009F
        return static_cast<unsigned char>(sequence[0]) == 0xC2 && static_cast<unsigned char>(sequence[1]) <= 0x9F;
    if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xE2)
        return false;
    auto const second = static_cast<unsigned char>(sequence[1]);
    auto const third = static_cast<unsigned char>(sequence[2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) || // U+202A to U+202E
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);   // U+2066 to U+2069
}

// Where an escape sequence starting at `at` (an ESC) ends, one past its last byte.
std::size_t escape_end(std::string_view text, std::size_t at)
{
    constexpr char escape = '\x1b';
    if (at + 1 >= text.size())
        return text.size();
    char const kind = text[at + 1];
    if (kind == '[') {
        // The scan starts after "[", which is itself within the range of final bytes and would end
        // the sequence at once. For ESC[31m at 0 the "m" at 4 ends it, so 5 is returned.
        for (auto i = at + 2; i < text.size(); ++i) {
            if (text[i] >= '\x40' && text[i] <= '\x7e')
                return i + 1;
        }
        return text.size();
    }
    // This kind ends at BEL or at ESC followed by a backslash. With neither, the rest of the text
    // belongs to the sequence.
    if (kind == ']') {
        for (auto i = at + 2; i < text.size(); ++i) {
            if (text[i] == '\x07')
                return i + 1;
            if (text[i] == escape && i + 1 < text.size() && text[i + 1] == '\\')
                return i + 2;
        }
        return text.size();
    }
    return at + 1; // the ESC alone; what follows is ordinary text
}

std::string normalised_line_ends(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair gives one LF, so "a\r\nb\rc" becomes "a\nb\nc".
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string clean_log_text(std::string_view raw)
{
    // Must come first: the loop below drops CR as a control character, which would join lines that
    // a lone CR separates.
    std::string const text = normalised_line_ends(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto const byte = static_cast<unsigned char>(text[at]);
        // ESC is also below 0x20, so it has to be tested before the control characters; otherwise
        // only that byte would go and "[31m" would stay as text.
        if (byte == 0x1b) {
            at = escape_end(text, at);
            continue;
        }
        if (byte < 0x20 || byte == 0x7f) {
            if (byte == '\t' || byte == '\n')
                out += text[at];
            ++at;
            continue;
        }
        // The length is capped at the bytes left, so a sequence cut off at the end of the text is
        // not read past it.
        auto const length = std::min(utf8_length_from_lead(byte), text.size() - at);
        auto const sequence = std::string_view(text).substr(at, length);
        if (!is_dropped_sequence(sequence))
            out += sequence;
        at += length;
    }
    return out;
}

std::vector<std::string> split_log_lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto const end = text.find('\n');
        // Without a further LF `end` is npos and substr takes the rest. "a\n\nb\n" gives "a", ""
        // and "b"; empty text gives no lines.
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

RedactedLine redact_log_line(std::string_view original) { return redact_log_line(original, nullptr); }

RedactedLine redact_log_line(std::string_view original, std::size_t* bytes_looked_at)
{
    Meter const meter{bytes_looked_at};
    RedactedLine out{std::string(original), false};
    // The authorization rule goes first because it can take the whole rest of the line, blanks
    // included. The assignments use |= so that each rule runs even after an earlier one has
    // replaced something.
    out.redacted |= redact_authorization(out.text, meter);
    out.redacted |= redact_bearer_credentials(out.text, meter);
    for (auto key : secret_keys)
        out.redacted |= redact_key(out.text, key, meter);
    out.redacted |= redact_user_information(out.text, meter);
    out.redacted |= redact_token_runs(out.text, meter);
    return out;
}

} // namespace brinkel::ado
