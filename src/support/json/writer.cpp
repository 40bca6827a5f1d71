#include "support/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "support/float_text.hpp"
#include "support/utf8.hpp"

namespace brinkel::json {

namespace {

// The bytes that leave a string literal as they are: printable ASCII but the quote and the
// backslash, and every byte of a well-formed sequence beyond ASCII.
constexpr auto plain_ascii = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return table;
}();

constexpr std::uint64_t each_byte(std::uint8_t value) { return 0x0101'0101'0101'0101ULL * value; }

// Whether any of the eight bytes must be looked at: a control byte, the quote, the backslash
// or a byte beyond ASCII. Exact for the word as a whole, which is all that is asked.
bool word_needs_care(std::uint64_t word)
{
    constexpr std::uint64_t high = each_byte(0x80);
    auto const has_zero = [](std::uint64_t v) { return (v - each_byte(0x01)) & ~v & high; };
    std::uint64_t const below_space = (word - each_byte(0x20)) & ~word & high;
    return ((word & high) | below_space | has_zero(word ^ each_byte('"')) | has_zero(word ^ each_byte('\\'))) != 0;
}

// Where the first byte at or after `at` that is not plain printable ASCII stands (its
// position may be anything from `at` on when it is in the last few bytes).
std::size_t plain_run_end(std::string_view text, std::size_t at)
{
    std::size_t const size = text.size();
#if defined(__SSE2__)
    // Sixteen at a time: signed, a byte beyond ASCII is below the space too.
    __m128i const space = _mm_set1_epi8(0x20);
    __m128i const quote = _mm_set1_epi8('"');
    __m128i const backslash = _mm_set1_epi8('\\');
    while (size - at >= 16) {
        __m128i const block = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text.data() + at));
        __m128i const odd = _mm_or_si128(_mm_cmplt_epi8(block, space),
                                         _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
        if (auto const mask = static_cast<unsigned>(_mm_movemask_epi8(odd)); mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(mask));
        at += 16;
    }
#endif
    while (size - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (word_needs_care(word))
            return at;
        at += 8;
    }
    return at;
}

} // namespace

void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0; // the start of the bytes not yet copied
    std::size_t at = 0;
    std::size_t const size = text.size();
    while (at < size) {
        at = plain_run_end(text, at);
        // Byte by byte up to the next place where a whole block may be plain again.
        std::size_t const stretch_end = std::min(at + 8, size);
        while (at < stretch_end) {
            auto const c = static_cast<unsigned char>(text[at]);
            if (plain_ascii[c]) {
                ++at;
                continue;
            }
            if (c >= 0x80) {
                if (std::size_t const length = utf8_sequence_length(text, at); length > 0) {
                    at += length;
                    continue;
                }
            }
            out.append(text.substr(run, at - run));
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char const escape[] = {'\\', 'u', '0', '0', hex_digits[c >> 4], hex_digits[c & 0x0F]};
                    out.append(escape, sizeof escape);
                } else {
                    // Not part of well-formed UTF-8: one replacement per byte.
                    out += "\xEF\xBF\xBD";
                }
            }
            run = ++at;
        }
    }
    out.append(text.substr(run));
    out += '"';
}

void Writer::new_line()
{
    if (layout_ != Layout::pretty)
        return;
    out_ += '\n';
    out_.append(frames_.size() * 2, ' ');
}

void Writer::before_value()
{
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (frames_.empty())
        return;
    // An element of an array.
    Frame& frame = frames_.back();
    if (frame.has_members)
        out_ += ',';
    frame.has_members = true;
    new_line();
}

void Writer::open(char bracket)
{
    before_value();
    out_ += bracket;
    frames_.push_back({});
}

void Writer::close(char bracket)
{
    bool const had_members = frames_.back().has_members;
    frames_.pop_back();
    if (had_members)
        new_line();
    out_ += bracket;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name)
{
    Frame& frame = frames_.back();
    if (frame.has_members)
        out_ += ',';
    frame.has_members = true;
    new_line();
    append_json_string(out_, name);
    out_ += layout_ == Layout::pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::quoted_key(std::string_view quoted)
{
    Frame& frame = frames_.back();
    if (frame.has_members)
        out_ += ',';
    frame.has_members = true;
    if (layout_ == Layout::pretty) {
        new_line();
        out_.append(quoted.data(), quoted.size() - 1);
        out_ += ": ";
    } else {
        out_.append(quoted);
    }
    after_key_ = true;
}

void Writer::string(std::string_view text)
{
    before_value();
    append_json_string(out_, text);
}

void Writer::boolean(bool value)
{
    before_value();
    out_ += value ? "true" : "false";
}

void Writer::null()
{
    before_value();
    out_ += "null";
}

void Writer::number(double value)
{
    if (!std::isfinite(value)) {
        null();
        return;
    }
    before_value();
    out_ += format_f64_shortest(value);
}

void Writer::signed_integer(std::int64_t value)
{
    before_value();
    char buffer[24];
    auto const written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr);
}

void Writer::unsigned_integer(std::uint64_t value)
{
    before_value();
    char buffer[24];
    auto const written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, written.ptr);
}

void ValueWriter<nlohmann::json>::write(Writer& out, nlohmann::json const& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object:
        out.begin_object();
        for (auto member = value.begin(); member != value.end(); ++member) {
            out.key(member.key());
            write(out, member.value());
        }
        out.end_object();
        return;
    case nlohmann::json::value_t::array:
        out.begin_array();
        for (auto const& element : value)
            write(out, element);
        out.end_array();
        return;
    case nlohmann::json::value_t::string:
        out.string(value.get_ref<std::string const&>());
        return;
    case nlohmann::json::value_t::boolean:
        out.boolean(value.get<bool>());
        return;
    case nlohmann::json::value_t::number_integer:
        out.integer(value.get<std::int64_t>());
        return;
    case nlohmann::json::value_t::number_unsigned:
        out.integer(value.get<std::uint64_t>());
        return;
    case nlohmann::json::value_t::number_float:
        out.number(value.get<double>());
        return;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        break;
    }
    out.null();
}

} // namespace brinkel::json
