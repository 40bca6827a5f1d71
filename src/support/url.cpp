/*
 * Parses absolute URLs into parts in the manner of the WHATWG URL Standard, writes them back as
 * text and extends them. parse_url cleans its input and reads the scheme, then moves a shrinking
 * view through parse_authority, parse_path and parse_query_and_fragment, which fill the Url. Hosts
 * go through parse_host, which tells IPv6, IPv4, domain names and the hosts of non-special schemes
 * apart. Parts are stored already encoded, so href only joins them, and the methods that extend a
 * Url must encode what they add.
 */
#include "support/url.hpp"

#include <array>
#include <cstddef>
#include <mutex>

#include <unicode/uidna.h>

#include "support/ascii_case.hpp"
#include "support/percent_encoding.hpp"
#include "support/utf8.hpp"

namespace brinkel {
namespace {

using Parsed = std::expected<Url, std::string>;

constexpr std::string_view no_base = "relative URL without a base";
constexpr std::string_view empty_host = "empty host";
constexpr std::string_view bad_port = "invalid port number";
constexpr std::string_view bad_ipv4 = "invalid IPv4 address";
constexpr std::string_view bad_ipv6 = "invalid IPv6 address";
constexpr std::string_view bad_domain_character = "invalid domain character";
constexpr std::string_view bad_idn = "invalid international domain name";
constexpr std::string_view long_idn = "international domain name too long";
// No name past 253 bytes resolves, and ICU's conversion of a name of many labels costs the
// square of its length: a name needing it is refused well past any that could resolve.
constexpr std::size_t longest_international_domain = 1024;

std::unexpected<std::string> failure(std::string_view reason) { return std::unexpected(std::string(reason)); }

// The percent-encode sets, each a superset of the one before; bytes outside printable ASCII
// are always encoded (so a non-ASCII character goes out as its UTF-8 bytes).
enum class EncodeSet { c0_control, fragment, query, special_query, path, path_segment, userinfo };

// `special` matters to path_segment alone: parse_path also splits a special URL's path at a
// backslash, so one inside a pushed segment has to be encoded there.
bool in_set(EncodeSet set, char ch, bool special)
{
    auto const c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E)
        return true;
    auto const any_of = [ch](std::string_view marks) { return marks.find(ch) != std::string_view::npos; };
    switch (set) {
    case EncodeSet::c0_control: return false;
    case EncodeSet::fragment: return any_of(" \"<>`");
    case EncodeSet::query: return any_of(" \"#<>");
    case EncodeSet::special_query: return any_of(" \"#<>'");
    case EncodeSet::path: return any_of(" \"#<>?`{}");
    // In a pushed segment a slash or percent sign is data: "a/b" becomes "a%2Fb" and "50%" becomes
    // "50%25".
    case EncodeSet::path_segment: return any_of(" \"#<>?`{}/%") || (special && ch == '\\');
    case EncodeSet::userinfo: return any_of(" \"#<>?`{}/:;=@[\\]^|");
    }
    return true;
}

// Only path_segment encodes '%', so escapes already present in parsed input survive: under the
// path set "a%20b c" becomes "a%20b%20c", not "a%2520b%20c".
std::string encoded(std::string_view text, EncodeSet set, bool special = false)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char const ch : text) {
        if (!in_set(set, ch, special)) {
            out.push_back(ch);
            continue;
        }
        // Unsigned, so that both table indices stay within 0 to 15.
        auto const c = static_cast<unsigned char>(ch);
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0x0F]);
    }
    return out;
}

// Yields -1 for anything but a hex digit, which callers use as their digit test.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string percent_decoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is copied as it stands: "%41" gives "A", while
        // "%4" and "%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool is_forbidden_host_code_point(char c)
{
    // The length is given because the list starts with a NUL byte, at which a plain literal would
    // end.
    return std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17).find(c) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    // A '%' still present after decoding is refused too, so a host such as "a%25b" fails.
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// --- IPv4 ----------------------------------------------------------------------------------

// Saturates above 2^32, which every caller refuses anyway.
std::optional<std::uint64_t> ipv4_number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // The prefix picks the base: "0x1F" is 31, "017" is 15, and a lone "0" stays decimal.
    int radix = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        // The rest may be empty, so "0x" reads as 0.
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char const c : text) {
        int const digit = hex_value(c);
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // The clamp keeps the next multiplication, by 16 at most, far from overflowing 64 bits,
        // however long the text is.
        if (value > (std::uint64_t{1} << 33))
            value = std::uint64_t{1} << 33;
    }
    return value;
}

// Gives at least one part, even for empty text, so callers may use back() unchecked. Empty parts
// are kept: "a." gives "a" and "".
std::vector<std::string_view> dot_parts(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto const dot = text.find('.', start);
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// Decides whether a domain must be read as an IPv4 address. One trailing dot is ignored, so
// "1.2.3.4." counts as well.
bool ends_in_a_number(std::string_view domain)
{
    auto parts = dot_parts(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    std::string_view const last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    return ipv4_number(last).has_value();
}

std::optional<std::string> ipv4_host(std::string_view domain)
{
    auto parts = dot_parts(domain);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (auto const part : parts) {
        auto const number = ipv4_number(part);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255)
            return std::nullopt;
    // With n numbers the last may span 5 - n bytes: below 2^32 when it stands alone, below 256
    // when it is the fourth.
    std::uint64_t const last_limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= last_limit)
        return std::nullopt;
    std::uint64_t address = numbers.back();
    // The first number lands in the top byte, the second in the next: for "127.1" this is 1 + (127
    // << 24).
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string((address >> 24) & 0xFF) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

// --- IPv6 ----------------------------------------------------------------------------------

std::optional<std::array<std::uint16_t, 8>> ipv6_pieces(std::string_view in)
{
    // Pieces are filled from the left as they are read; the gap a "::" stands for is opened only
    // at the end. All eight start at zero, so the gap needs no writing.
    std::array<std::uint16_t, 8> pieces{};
    int index = 0;
    // The index just after the "::" piece, or -1 while none was seen; a second "::" is refused.
    int compress = -1;
    std::size_t p = 0;
    // Reads past the end as NUL, which is neither a digit nor a separator, so the look-ahead below
    // needs no bounds checks.
    auto const at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
    if (at(p) == ':') {
        if (at(p + 1) != ':')
            return std::nullopt;
        p += 2;
        // The "::" takes up one piece itself, so at least one zero piece stands for it.
        compress = ++index;
    }
    while (p < in.size()) {
        if (index == 8)
            return std::nullopt;
        // The colon that ended the previous piece is already consumed, so a colon here is the
        // second of a "::".
        if (in[p] == ':') {
            if (compress != -1)
                return std::nullopt;
            ++p;
            compress = ++index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && hex_value(at(p)) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // A dotted IPv4 tail fills two pieces, so it must start at piece 6 or earlier, and it
            // needs a digit before its first dot.
            if (length == 0 || index > 6)
                return std::nullopt;
            // The digits just read as hex are read again as decimal.
            p -= length;
            int seen = 0;
            while (p < in.size()) {
                int piece = -1;
                if (seen > 0) {
                    if (in[p] != '.' || seen >= 4)
                        return std::nullopt;
                    ++p;
                }
                if (!is_ascii_digit(at(p)))
                    return std::nullopt;
                while (is_ascii_digit(at(p))) {
                    // A zero followed by another digit is refused: "0" is a valid part, "01" is
                    // not.
                    int const number = at(p) - '0';
                    if (piece == -1)
                        piece = number;
                    else if (piece == 0)
                        return std::nullopt;
                    else
                        piece = piece * 10 + number;
                    if (piece > 255)
                        return std::nullopt;
                    ++p;
                }
                // Two decimal parts share a piece, high byte first: "1.2" gives 0x0102. The index
                // therefore moves on after the second and the fourth part.
                pieces[static_cast<std::size_t>(index)] =
                    static_cast<std::uint16_t>(pieces[static_cast<std::size_t>(index)] * 0x100 + piece);
                ++seen;
                if (seen == 2 || seen == 4)
                    ++index;
            }
            if (seen != 4)
                return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon may not end the address: "1:" fails, while "1::" still has its second
            // colon to read.
            if (p >= in.size())
                return std::nullopt;
        } else if (p < in.size()) {
            // Also reached by a fifth hex digit, since a piece takes four at most.
            return std::nullopt;
        }
        pieces[static_cast<std::size_t>(index++)] = static_cast<std::uint16_t>(value);
    }
    if (compress != -1) {
        // Moves the pieces read after the "::" to the right end, last one first. For "1::2" the
        // pieces are 1, 0, 2 with compress at 2 and index at 3, so one swap puts the 2 into piece
        // 7.
        int swaps = index - compress;
        index = 7;
        while (index != 0 && swaps > 0) {
            std::swap(pieces[static_cast<std::size_t>(index)], pieces[static_cast<std::size_t>(compress + swaps - 1)]);
            --index;
            --swaps;
        }
    } else if (index != 8) {
        return std::nullopt;
    }
    return pieces;
}

std::string ipv6_text(std::array<std::uint16_t, 8> const& pieces)
{
    // The first longest run of two or more zero pieces is written "::".
    int compress = -1;
    // Starting at 1 leaves a lone zero piece written as "0", and the strict comparison below keeps
    // the first of two equally long runs.
    int best = 1;
    for (int i = 0; i < 8;) {
        int run = 0;
        while (i + run < 8 && pieces[static_cast<std::size_t>(i + run)] == 0)
            ++run;
        if (run > best) {
            best = run;
            compress = i;
        }
        i += run > 0 ? run : 1;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "[";
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            // After an earlier piece one colon is already written, so one more completes the "::".
            out += i == 0 ? "::" : ":";
            // The loop's own increment covers the last piece of the run.
            i += best - 1;
            continue;
        }
        std::uint16_t const piece = pieces[static_cast<std::size_t>(i)];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            int const digit = (piece >> shift) & 0xF;
            // Leading zeros are dropped, but the last digit is written even for a zero piece.
            if (digit != 0 || started || shift == 0) {
                out.push_back(hex[digit]);
                started = true;
            }
        }
        if (i != 7)
            out.push_back(':');
    }
    out.push_back(']');
    return out;
}

// --- domains -------------------------------------------------------------------------------

UIDNA const* uts46()
{
    // Opened on first use, shared by all later calls and never closed. A failed opening is
    // remembered as null, and every name that needs the conversion is then refused.
    static UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                          UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                      &status);
        return U_SUCCESS(status) ? idna : nullptr;
    }();
    return instance;
}

// Plain ASCII names skip ICU. A label starting with "xn--" is ASCII too, but its encoded form
// still has to be validated.
bool needs_idna(std::string_view domain)
{
    for (char const c : domain)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    for (auto const label : dot_parts(domain))
        if (starts_with_ignoring_ascii_case(label, "xn--"))
            return true;
    return false;
}

std::optional<std::string> domain_to_ascii(std::string const& domain)
{
    if (!needs_idna(domain))
        return ascii_lower(domain);
    UIDNA const* idna = uts46();
    if (idna == nullptr)
        return std::nullopt;
    // Lengths and hyphen positions are not checked by the URL rules.
    constexpr std::uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                      UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                      UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    // A first guess at the size; when it is too small, ICU reports the length it needs and the
    // second attempt uses that.
    std::string out(domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        int32_t const length =
            uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                   static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        // A length of zero means that the whole name was mapped away, as happens with a lone soft
        // hyphen.
        if (U_FAILURE(status) || (info.errors & ~ignored) != 0 || length <= 0)
            return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

// Takes the text between userinfo and port. Brackets mean IPv6 under any scheme; otherwise only
// special schemes get decoding, domain conversion and IPv4 reading, and other hosts are kept as
// written apart from encoded control and non-ASCII bytes.
std::expected<std::string, std::string> parse_host(std::string_view input, bool special)
{
    if (input.starts_with('[')) {
        if (!input.ends_with(']') || input.size() < 2)
            return failure(bad_ipv6);
        auto const pieces = ipv6_pieces(input.substr(1, input.size() - 2));
        if (!pieces)
            return failure(bad_ipv6);
        return ipv6_text(*pieces);
    }
    if (!special) {
        for (char const c : input)
            if (is_forbidden_host_code_point(c))
                return failure(bad_domain_character);
        return encoded(input, EncodeSet::c0_control);
    }
    // Decoding comes first, so that an escaped name and its plain form give the same host:
    // "ex%61mple.com" becomes "example.com".
    std::string const domain = percent_decoded(input);
    if (!is_valid_utf8(domain))
        return failure(bad_idn);
    if (domain.size() > longest_international_domain && needs_idna(domain))
        return failure(long_idn);
    auto ascii = domain_to_ascii(domain);
    if (!ascii)
        return failure(bad_idn);
    // Checked after the conversion, because it can turn a character such as a full-width '%' into
    // a forbidden ASCII one.
    for (char const c : *ascii)
        if (is_forbidden_domain_code_point(c))
            return failure(bad_domain_character);
    // This too needs the converted name: full-width digits have become ASCII digits by now.
    if (ends_in_a_number(*ascii)) {
        auto address = ipv4_host(*ascii);
        if (!address)
            return failure(bad_ipv4);
        return std::move(*address);
    }
    return std::move(*ascii);
}

// --- the URL -------------------------------------------------------------------------------

bool is_single_dot(std::string_view segment) { return segment == "." || equals_ignoring_ascii_case(segment, "%2e"); }

// Escaped dots count as dots, so a path can't carry a ".." past the parser as "%2e%2e".
bool is_double_dot(std::string_view segment)
{
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") || equals_ignoring_ascii_case(segment, "%2e.") ||
           equals_ignoring_ascii_case(segment, "%2e%2e");
}

// From the first byte after a "//" (or after a special scheme's slashes) to the path.
std::expected<std::string_view, std::string> parse_authority(Url& url, std::string_view rest, bool special)
{
    // A backslash ends the authority of a special URL just as a slash does. The delimiter itself
    // stays in the returned rest, where parse_url looks at it.
    auto const end = rest.find_first_of(special ? "/\\?#" : "/?#");
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(authority.size());

    // The last '@' divides userinfo from host; earlier ones belong to the userinfo and are encoded
    // as "%40". The first colon divides name from password, so a password may contain colons.
    if (auto const at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view const userinfo = authority.substr(0, at);
        auto const colon = userinfo.find(':');
        url.username = encoded(userinfo.substr(0, colon), EncodeSet::userinfo);
        if (colon != std::string_view::npos)
            url.password = encoded(userinfo.substr(colon + 1), EncodeSet::userinfo);
        authority.remove_prefix(at + 1);
        if (authority.empty())
            return failure(empty_host);
    }

    // Colons inside brackets belong to an IPv6 address: in "[::1]:8080" only the one after the
    // bracket starts the port.
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[')
            in_brackets = true;
        else if (authority[i] == ']')
            in_brackets = false;
        else if (authority[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    std::string_view const host_text = authority.substr(0, colon);
    if (host_text.empty() && (special || colon != std::string_view::npos))
        return failure(empty_host);
    auto host = parse_host(host_text, special);
    if (!host)
        return std::unexpected(std::move(host.error()));
    url.host = std::move(*host);

    if (colon != std::string_view::npos) {
        std::string_view const port_text = authority.substr(colon + 1);
        std::uint32_t port = 0;
        for (char const c : port_text) {
            if (!is_ascii_digit(c))
                return failure(bad_port);
            port = port * 10 + static_cast<std::uint32_t>(c - '0');
            // Testing after each digit also keeps a long row of digits from wrapping around.
            if (port > 65535)
                return failure(bad_port);
        }
        if (!port_text.empty() && default_port(url.scheme) != port)
            url.port = static_cast<std::uint16_t>(port);
    }
    return rest;
}

// The segments after a path's leading slash, up to its query or fragment.
std::string_view parse_path(Url& url, std::string_view rest, bool special)
{
    // Dot segments are resolved while reading: "a/b/../c" pushes a and b, removes b and pushes c.
    // A ".." with nothing left to remove is ignored.
    std::string_view const delimiters = special ? "/\\?#" : "/?#";
    for (;;) {
        auto const end = rest.find_first_of(delimiters);
        std::string_view const segment = rest.substr(0, end);
        char const next = end == std::string_view::npos ? '\0' : rest[end];
        bool const slash = next == '/' || (special && next == '\\');
        if (is_double_dot(segment)) {
            if (!url.path.empty())
                url.path.pop_back();
            // A final dot segment leaves an empty one behind, which keeps the trailing slash:
            // "/a/b/.." becomes "/a/".
            if (!slash)
                url.path.emplace_back();
        } else if (is_single_dot(segment)) {
            if (!slash)
                url.path.emplace_back();
        } else {
            url.path.push_back(encoded(segment, EncodeSet::path));
        }
        // The returned rest is empty or starts at the '?' or '#', as parse_query_and_fragment
        // expects.
        if (!slash)
            return rest.substr(segment.size());
        rest.remove_prefix(end + 1);
    }
}

void parse_query_and_fragment(Url& url, std::string_view rest, bool special)
{
    auto const hash = rest.find('#');
    // A '?' after the '#' belongs to the fragment, hence the test of the first character only. In
    // "?a=1#b" the hash is at 4, so 3 bytes are taken. A bare "?" gives an empty query that is
    // present, and href writes it back.
    if (rest.starts_with('?'))
        url.query = encoded(rest.substr(1, hash == std::string_view::npos ? hash : hash - 1),
                            special ? EncodeSet::special_query : EncodeSet::query);
    if (hash != std::string_view::npos)
        url.fragment = encoded(rest.substr(hash + 1), EncodeSet::fragment);
}

// Leading and trailing controls and spaces go, and every tab and newline inside.
std::string cleaned_input(std::string_view input)
{
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
        input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20)
        input.remove_suffix(1);
    std::string out;
    out.reserve(input.size());
    for (char const c : input)
        if (c != '\t' && c != '\n' && c != '\r')
            out.push_back(c);
    return out;
}

} // namespace

// This list also defines which schemes are special, through Url::is_special; adding a scheme here
// changes how its slashes, host, path and query are parsed.
std::optional<std::uint16_t> default_port(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

bool Url::is_special() const { return default_port(scheme).has_value(); }

std::string Url::pathname() const
{
    // An opaque path is held as a single element and gets no leading slash.
    if (has_opaque_path)
        return path.empty() ? std::string() : path.front();
    std::string out;
    for (auto const& segment : path) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

std::string Url::href() const
{
    std::string out = scheme + ':';
    if (host) {
        out += "//";
        // With a password alone the name stays empty, giving ":secret@"; an empty userinfo loses
        // its '@'.
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty())
                out += ':' + password;
            out.push_back('@');
        }
        out += *host;
        if (port)
            out += ':' + std::to_string(*port);
    } else if (!has_opaque_path && path.size() > 1 && path.front().empty()) {
        // Without a host, a path starting with an empty segment would begin with "//" and be read
        // back as an authority. The segments "" and "x" under foo are written "foo:/.//x", which
        // parses to the same path.
        out += "/.";
    }
    out += pathname();
    if (query)
        out += '?' + *query;
    if (fragment)
        out += '#' + *fragment;
    return out;
}

bool Url::push_path_segment(std::string_view text)
{
    // Unescaped dots would pass through the encoding unchanged and be resolved away when the text
    // is parsed again. An opaque path has no segments to add to. The Url is unchanged when this
    // returns false.
    if (has_opaque_path || is_single_dot(text) || is_double_dot(text))
        return false;
    // A special URL's path is never empty: its lone empty segment gives way to the first one.
    if (is_special() && path.size() == 1 && path.front().empty())
        path.clear();
    path.push_back(encoded(text, EncodeSet::path_segment, is_special()));
    return true;
}

// Both halves are form-encoded before they are joined, so a '&' or '=' inside them can't be taken
// for a separator: "a&b" and "1 2" give "a%26b=1+2".
void Url::append_query_pair(std::string_view name, std::string_view value)
{
    std::string pair;
    append_form_encoded(pair, name);
    pair.push_back('=');
    append_form_encoded(pair, value);
    // An absent and an empty query are treated alike, so that no stray '&' comes first.
    if (!query || query->empty())
        query = std::move(pair);
    else
        *query += '&' + pair;
}

std::expected<Url, std::string> parse_url(std::string_view raw)
{
    if (!is_valid_utf8(raw))
        return failure("invalid UTF-8");
    // `rest` and the views cut from it point into this string, which therefore has to live until
    // the end; the Url gets its own copies.
    std::string const input = cleaned_input(raw);
    std::string_view rest = input;

    // Text without a scheme counts as relative: "example.com/x" fails here for want of a colon,
    // while "localhost:80" passes with "localhost" as its scheme and "80" as an opaque path.
    if (rest.empty() || !is_ascii_alpha(rest.front()))
        return failure(no_base);
    std::size_t scheme_end = 1;
    while (scheme_end < rest.size() && (is_ascii_alpha(rest[scheme_end]) || is_ascii_digit(rest[scheme_end]) ||
                                        rest[scheme_end] == '+' || rest[scheme_end] == '-' || rest[scheme_end] == '.'))
        ++scheme_end;
    if (scheme_end == rest.size() || rest[scheme_end] != ':')
        return failure(no_base);

    Url url;
    url.scheme = ascii_lower(rest.substr(0, scheme_end));
    if (url.scheme == "file")
        return failure("file URLs are not supported");
    rest.remove_prefix(scheme_end + 1);
    bool const special = url.is_special();

    if (special) {
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of("/\\")));
        auto after = parse_authority(url, rest, true);
        if (!after)
            return std::unexpected(std::move(after.error()));
        rest = *after;
        if (rest.starts_with('/') || rest.starts_with('\\'))
            rest.remove_prefix(1);
        rest = parse_path(url, rest, true);
    } else if (rest.starts_with("//")) {
        auto after = parse_authority(url, rest.substr(2), false);
        if (!after)
            return std::unexpected(std::move(after.error()));
        rest = *after;
        if (rest.starts_with('/'))
            rest = parse_path(url, rest.substr(1), false);
    } else if (rest.starts_with('/')) {
        rest = parse_path(url, rest.substr(1), false);
    } else {
        // Neither host nor leading slash, as in "mailto:x": the text up to the query or fragment
        // is kept whole, with no splitting and no dot resolution.
        url.has_opaque_path = true;
        auto const end = rest.find_first_of("?#");
        url.path.push_back(encoded(rest.substr(0, end), EncodeSet::c0_control));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    parse_query_and_fragment(url, rest, special);
    return url;
}

} // namespace brinkel
