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
constexpr std::size_t least_jwt_part_length = 8;

constexpr std::string_view authorization_word = "authorization";
constexpr std::string_view bearer_word = "bearer";

bool is_ascii_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_token_char(char c) { return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_'; }

std::size_t skip_blanks(std::string_view line, std::size_t at)
{
    while (at < line.size() && is_ascii_blank(line[at]))
        ++at;
    return at;
}

std::size_t find_blank(std::string_view line, std::size_t at)
{
    while (at < line.size() && !is_ascii_blank(line[at]))
        ++at;
    return at;
}

bool already_redacted(std::string_view line, std::size_t at) { return line.substr(at).starts_with(redacted_text); }

// The value after "authorization ... :": the scheme word stays when a credential follows it.
bool redact_authorization(std::string& line)
{
    auto const word = ascii_lower(line).find(authorization_word);
    if (word == std::string::npos)
        return false;
    auto const colon = line.find(':', word + authorization_word.size());
    if (colon == std::string::npos)
        return false;
    auto const value = skip_blanks(line, colon + 1);
    if (value == line.size()) {
        line += redacted_text;
        return true;
    }
    auto const first_end = find_blank(line, value);
    auto const second = skip_blanks(line, first_end);
    auto const from = second == line.size() ? value : second;
    if (already_redacted(line, from))
        return false;
    line.replace(from, line.size() - from, redacted_text);
    return true;
}

struct ValueSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Each occurrence of `word` (compared without case), left to right, gets the value that
// `value_after` (the line, where the word starts, where it ends) finds for it replaced; an
// empty span leaves that occurrence alone.
template <class ValueAfter>
bool redact_after_each(std::string& line, std::string_view word, ValueAfter value_after)
{
    bool changed = false;
    std::size_t from = 0;
    for (;;) {
        auto const found = ascii_lower(line).find(word, from);
        if (found == std::string::npos)
            return changed;
        from = found + 1;
        if (found > 0 && is_ascii_alnum(line[found - 1]))
            continue;
        auto const [start, end] = value_after(std::string_view(line), found, found + word.size());
        if (end <= start || already_redacted(line, start))
            continue;
        line.replace(start, end - start, redacted_text);
        from = start + redacted_text.size();
        changed = true;
    }
}

bool ends_bearer_credential(char c) { return is_ascii_blank(c) || c == '"' || c == '\'' || c == ',' || c == ';' || c == '&'; }

// "Bearer x" anywhere: in JSON, in a curl command line, in an echoed header.
bool redact_bearer_credentials(std::string& line)
{
    return redact_after_each(line, bearer_word, [](std::string_view text, std::size_t, std::size_t after) {
        if (after >= text.size() || !is_ascii_blank(text[after]))
            return ValueSpan{};
        auto const start = skip_blanks(text, after);
        auto end = start;
        while (end < text.size() && !ends_bearer_credential(text[end]))
            ++end;
        return ValueSpan{start, end};
    });
}

bool ends_plain_value(char c) { return is_ascii_blank(c) || c == '&' || c == ';'; }

bool redact_key(std::string& line, std::string_view key)
{
    return redact_after_each(line, key, [](std::string_view text, std::size_t found, std::size_t after) {
        auto at = after;
        // A quoted key ("password": "x") closes its quote before the separator.
        if (found > 0 && (text[found - 1] == '"' || text[found - 1] == '\'') && at < text.size() &&
            text[at] == text[found - 1])
            ++at;
        at = skip_blanks(text, at);
        if (at >= text.size() || (text[at] != '=' && text[at] != ':'))
            return ValueSpan{};
        at = skip_blanks(text, at + 1);
        if (at >= text.size())
            return ValueSpan{};
        if (text[at] == '"' || text[at] == '\'') {
            auto const end = text.find(text[at], at + 1);
            return ValueSpan{at + 1, end == std::string_view::npos ? text.size() : end};
        }
        auto end = at;
        while (end < text.size() && !ends_plain_value(text[end]))
            ++end;
        return ValueSpan{at, end};
    });
}

bool redact_user_information(std::string& line)
{
    bool changed = false;
    std::size_t from = 0;
    for (;;) {
        auto const scheme_end = line.find("://", from);
        if (scheme_end == std::string::npos)
            return changed;
        auto const authority = scheme_end + 3;
        auto end = authority;
        while (end < line.size() && !is_ascii_blank(line[end]) && line[end] != '/')
            ++end;
        auto const at_sign = line.find('@', authority);
        if (at_sign == std::string::npos || at_sign >= end) {
            from = end;
            continue;
        }
        line.replace(authority, at_sign - authority, redacted_text);
        from = authority + redacted_text.size() + 1;
        changed = true;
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

bool is_base32_char(char c)
{
    char const lower = ascii_lower(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '2' && c <= '7');
}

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

bool redact_token_runs(std::string& line)
{
    struct Run {
        std::size_t start;
        std::size_t length;
    };
    std::vector<Run> secrets;
    for (std::size_t at = 0; at < line.size();) {
        if (!is_token_char(line[at])) {
            ++at;
            continue;
        }
        auto end = at;
        while (end < line.size() && is_token_char(line[end]))
            ++end;
        if (is_secret_run(std::string_view(line).substr(at, end - at)))
            secrets.push_back({at, end - at});
        at = end;
    }
    for (auto run = secrets.rbegin(); run != secrets.rend(); ++run)
        line.replace(run->start, run->length, redacted_text);
    return !secrets.empty();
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
        for (auto i = at + 2; i < text.size(); ++i) {
            if (text[i] >= '\x40' && text[i] <= '\x7e')
                return i + 1;
        }
        return text.size();
    }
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
    std::string const text = normalised_line_ends(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto const byte = static_cast<unsigned char>(text[at]);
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
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

RedactedLine redact_log_line(std::string_view original)
{
    RedactedLine out{std::string(original), false};
    out.redacted |= redact_authorization(out.text);
    out.redacted |= redact_bearer_credentials(out.text);
    for (auto key : secret_keys)
        out.redacted |= redact_key(out.text, key);
    out.redacted |= redact_user_information(out.text);
    out.redacted |= redact_token_runs(out.text);
    return out;
}

} // namespace brinkel::ado
