#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json/number.hpp"
#include "support/json/read_error.hpp"
#include "support/json/shape.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brinkel::json {

namespace text_source_detail {

// Equal bytes over a length known where it is inlined: a few word compares, no call.
template <std::size_t N>
[[gnu::always_inline]] inline bool same_bytes(char const* a, char const* b)
{
    std::size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < N; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Equal bytes over a length of at least 4 known only at run time: overlapping word compares.
[[gnu::always_inline]] inline bool same_bytes_from_four(char const* a, char const* b, std::size_t size)
{
    auto word_at = [](char const* p, std::size_t at, auto width) {
        decltype(width) word = 0;
        std::memcpy(&word, p + at, sizeof(word));
        return word;
    };
    if (size < 8)
        return word_at(a, 0, std::uint32_t{}) == word_at(b, 0, std::uint32_t{})
            && word_at(a, size - 4, std::uint32_t{}) == word_at(b, size - 4, std::uint32_t{});
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        if (word_at(a, i, std::uint64_t{}) != word_at(b, i, std::uint64_t{}))
            return false;
    }
    return word_at(a, size - 8, std::uint64_t{}) == word_at(b, size - 8, std::uint64_t{});
}

// Enumeration words are a few bytes: compared inline rather than through a call.
[[gnu::always_inline]] inline bool same_short_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// `out` made to hold exactly `size` bytes from `data`. A string too small for them is built anew
// at its size and moved in: growing it in place would copy its old bytes and round its room up;
// assign takes the general replacement road.
[[gnu::always_inline]] inline void replace_text(std::string& out, char const* data, std::size_t size)
{
    if (size > out.capacity()) {
        out = std::string(data, size);
        return;
    }
    out.clear();
    out.append(data, size);
}

// plain_ascii_run_end from `i` on, in the widest blocks the processor offers.
std::size_t plain_ascii_run_end_wide(char const* data, std::size_t i, std::size_t size);

// The index of the first byte at or after `i` that is a quote, a backslash, a control byte
// or not ASCII (or `size`): the end of what a string may hold as it is. Most strings end
// within their first 48 bytes (names, identifiers, dates), looked at here; longer ones go on
// in wider blocks.
[[gnu::always_inline]] inline std::size_t plain_ascii_run_end(char const* data, std::size_t i, std::size_t size)
{
#if defined(__SSE2__)
    if (i + 48 <= size) {
        for (int block_index = 0; block_index < 3; ++block_index, i += 16) {
            __m128i const block = _mm_loadu_si128(reinterpret_cast<__m128i const*>(data + i));
            // Compared as signed bytes, control bytes and those from 0x80 on are both below ' '.
            __m128i const stop = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))),
                _mm_cmplt_epi8(block, _mm_set1_epi8(' ')));
            int const mask = _mm_movemask_epi8(stop);
            if (mask != 0)
                return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
        return plain_ascii_run_end_wide(data, i, size);
    }
#endif
    for (; i < size; ++i) {
        auto const c = static_cast<unsigned char>(data[i]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            return i;
    }
    return size;
}

} // namespace text_source_detail

// Forward-only reader over one complete JSON input (bytes or text). It never backtracks;
// positions are worked out only when a failure needs one. Every operation that can fail
// returns false (or a negative count) and leaves the failure in `error()`; the first
// failure wins and the caller stops.
class TextSource {
public:
    explicit TextSource(std::string_view input) : input_(input) { }

    TextSource(TextSource const&) = delete;
    TextSource& operator=(TextSource const&) = delete;

    // --- the shape of records, lists and maps -------------------------------------------
    // Takes a depth level and consumes "{" or "["; anything else fails as a type failure
    // against `expected` ("struct X").
    Shape begin_record(std::string_view expected)
    {
        if (parse_whitespace() == '{' && remaining_depth_ > 1) {
            --remaining_depth_;
            eat();
            return Shape::object;
        }
        return begin_record_in_full(expected);
    }
    // Takes a depth level and consumes "[" (else a type failure against `expected`).
    bool begin_sequence(std::string_view expected)
    {
        if (parse_whitespace() == '[' && remaining_depth_ > 1) {
            --remaining_depth_;
            eat();
            return true;
        }
        return begin_sequence_in_full(expected);
    }
    // Takes a depth level and consumes "{" (else a type failure against `expected`).
    bool begin_map(std::string_view expected);

    // Object members. 1: `key` holds the next key (valid until the next string is read)
    // and the ":" is still to come; 0: the object has no more members; -1: failed.
    int next_key(std::string_view& key, bool first);
    // When the next member's key is exactly `key`, written without escapes and followed
    // directly by its ":", consumes the key as next_key would and answers true; otherwise
    // consumes nothing and answers false.
    bool take_plain_member(std::string_view key, bool first);
    // take_plain_member for a key known at compile time, as `"key":` with its quotes and colon,
    // written without white space; consumes the colon too.
    template <std::size_t N>
    [[gnu::always_inline]] bool take_compact_member(std::array<char, N> const& quoted_key, bool first)
    {
        std::size_t const at = index_ + (first ? 0 : 1);
        if (input_.size() < at + N || (!first && input_[index_] != ',')
            || !text_source_detail::same_bytes<N>(quoted_key.data(), input_.data() + at))
            return false;
        index_ = at + N;
        return true;
    }
    // When the next member is written compactly as `quoted` (`"key":`, at least 4 bytes, the key
    // free of quotes, backslashes and control bytes), consumes it up to the key's closing quote
    // as next_key would and answers true; otherwise consumes nothing.
    [[gnu::always_inline]] bool take_quoted_member(char const* quoted, std::size_t size, bool first)
    {
        std::size_t const at = index_ + (first ? 0 : 1);
        if (input_.size() < at + size || (!first && input_[index_] != ',')
            || !text_source_detail::same_bytes_from_four(quoted, input_.data() + at, size))
            return false;
        index_ = at + size - 1;
        return true;
    }
    // Whether `text` is a view into the input itself (a string read without escapes).
    bool views_input(std::string_view text) const
    {
        auto const start = reinterpret_cast<std::uintptr_t>(input_.data());
        auto const at = reinterpret_cast<std::uintptr_t>(text.data());
        return at >= start && at + text.size() <= start + input_.size();
    }
    // Consumes the ":" that take_plain_member or take_quoted_member saw right after its key.
    void take_seen_colon() { ++index_; }
    // Whether the next byte that is not white space closes the object (as next_key answering 0).
    bool at_object_end() { return parse_whitespace() == '}'; }
    // Consumes the ":" between a key and its value.
    bool member_colon();
    // Consumes the closing "}" seen by next_key and gives the depth level back.
    bool end_object() { return take_close('}') || end_object_in_full(); }

    // Array elements. 1: an element follows; 0: the array has no more; -1: failed.
    int next_element(bool first)
    {
        int const c = parse_whitespace();
        if (first) {
            if (c >= 0 && c != ']')
                return 1;
        } else if (c == ',' && index_ + 1 < input_.size()) {
            // A comma followed directly by the element's first byte.
            auto const next = static_cast<unsigned char>(input_[index_ + 1]);
            if (next > ' ' && next != ']') {
                eat();
                return 1;
            }
        }
        return next_element_in_full(first);
    }
    // Consumes the closing "]" (more elements are "trailing characters") and gives the
    // depth level back.
    bool end_array() { return take_close(']') || end_array_in_full(); }

    // A failure raised by a record about the object it is reading (missing, duplicate or
    // unknown field), placed where a reader that finished the object would stand.
    bool fail_in_object(std::string text, bool at_close);
    // A failure raised about an array record that ended early.
    bool fail_in_array(std::string text);

    // --- values -------------------------------------------------------------------------
    // 1 when the next value is `null` (consumed), 0 when it is something else, -1 failed.
    int take_null()
    {
        int const c = parse_whitespace();
        if (c == 'n' && input_.size() - index_ >= 4 && std::memcmp(input_.data() + index_, "null", 4) == 0) {
            index_ += 4;
            return 1;
        }
        return c == 'n' ? take_null_in_full() : 0;
    }
    [[gnu::always_inline]] bool read_string(std::string& out, std::string_view expected)
    {
        if (parse_whitespace() == '"') {
                std::size_t const end = text_source_detail::plain_ascii_run_end(input_.data(), index_ + 1, input_.size());
            if (end < input_.size() && input_[end] == '"') {
                text_source_detail::replace_text(out, input_.data() + index_ + 1, end - index_ - 1);
                index_ = end + 1;
                return true;
            }
            return read_string_after_plain_run(out, end);
        }
        return read_string_in_full(out, expected);
    }
    // The next value must be a string; `out` is valid until the next string is read.
    [[gnu::always_inline]] bool read_string_view(std::string_view& out, std::string_view expected)
    {
        return take_plain_string(out) || read_string_view_in_full(out, expected);
    }
    bool read_bool(bool& out, std::string_view expected)
    {
        int const c = parse_whitespace();
        std::size_t const left = input_.size() - index_;
        if (c == 't' && left >= 4 && std::memcmp(input_.data() + index_, "true", 4) == 0) {
            index_ += 4;
            out = true;
            return true;
        }
        if (c == 'f' && left >= 5 && std::memcmp(input_.data() + index_, "false", 5) == 0) {
            index_ += 5;
            out = false;
            return true;
        }
        return read_bool_in_full(out, expected);
    }
    // The next value must be a number (else a type failure against `expected`).
    bool read_number(Number& out, std::string_view expected)
    {
        // An integer of up to 18 digits, the usual case, is read here; anything else in full,
        // from the same place.
        int const c = parse_whitespace();
        bool const negative = c == '-';
        std::size_t const first = index_ + (negative ? 1 : 0);
        if (first < input_.size() && input_[first] >= '0' && input_[first] <= '9') {
            std::size_t i = first;
            std::uint64_t value = 0;
            while (i < input_.size() && i - first < 18 && input_[i] >= '0' && input_[i] <= '9')
                value = value * 10 + static_cast<std::uint64_t>(input_[i++] - '0');
            std::size_t const digits = i - first;
            bool const ends = i >= input_.size()
                || !((input_[i] >= '0' && input_[i] <= '9') || input_[i] == '.' || input_[i] == 'e' || input_[i] == 'E');
            if (ends && (input_[first] != '0' || digits == 1)) {
                if (negative) {
                    out.kind = Number::Kind::signed_integer;
                    out.signed_value = -static_cast<std::int64_t>(value);
                } else {
                    out.kind = Number::Kind::unsigned_integer;
                    out.unsigned_value = value;
                }
                out.text = input_.substr(index_, i - index_);
                index_ = i;
                return true;
            }
        }
        return read_number_in_full(out, expected);
    }
    // Walks one well-formed value of any shape and depth without building it.
    [[gnu::always_inline]] bool skip_value()
    {
        std::string_view ignored;
        return take_plain_string(ignored) || skip_value_in_full();
    }
    // Reads one value whole into a tree, under the depth budget.
    bool read_value(nlohmann::json& out);
    // One enumeration word, as a string or as an object with one key and a null value;
    // `index` is the word's place in `words`.
    [[gnu::always_inline]] bool read_variant(std::span<std::string_view const> words, std::size_t& index)
    {
        std::size_t const start = index_;
        std::string_view word;
        if (take_plain_string(word)) {
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (text_source_detail::same_short_text(words[i], word)) {
                    index = i;
                    return true;
                }
            }
            index_ = start;
        }
        return read_variant_in_full(words, index);
    }

    // A failure about the value just read (an integer out of range, an unknown word).
    bool fail_value(std::string text) { return error(std::move(text)); }

    // After the top-level value: only white space may follow.
    bool finish();

    // How many bytes of the input have been read so far.
    std::size_t consumed() const { return index_; }

    // How many elements of `element_size` bytes to make room for in a list whose first
    // `sampled` elements took `sampled_bytes` of text, if the rest of the input is like them;
    // 0 when no room is to be made ahead. Granted once per input, to a list that is the input
    // or one of its members (a list nested deeper says little of what follows), and never
    // beyond twice the input's own size: text cannot make the reader reserve much it does not fill.
    std::size_t elements_ahead(std::size_t sampled, std::size_t sampled_bytes, std::size_t element_size)
    {
        int const depth = depth_limit - remaining_depth_;
        bool const outermost = depth == 1 || (depth == 2 && in_top_level_object());
        if (elements_ahead_granted_ || !outermost || sampled == 0 || sampled_bytes < sampled || element_size == 0)
            return 0;
        elements_ahead_granted_ = true;
        std::size_t const rest = input_.size() - index_;
        std::size_t const like_the_sample = rest / (sampled_bytes / sampled) / 4 * 5;
        std::size_t const within_budget = 2 * input_.size() / element_size;
        return sampled + std::min(like_the_sample, within_budget);
    }

    ReadError const& error() const { return *error_; }
    ReadError take_error() { return std::move(*error_); }

private:
    // The closing bracket where it stands next, its depth level given back; false leaves
    // everything to the full reader.
    bool take_close(char bracket)
    {
        if (parse_whitespace() != bracket)
            return false;
        eat();
        leave();
        return true;
    }
    bool in_top_level_object() const
    {
        std::size_t const first = input_.find_first_not_of(" \t\n\r");
        return first != std::string_view::npos && input_[first] == '{';
    }
    int peek() const { return index_ < input_.size() ? static_cast<unsigned char>(input_[index_]) : -1; }
    void eat() { ++index_; }
    int next_char() { return index_ < input_.size() ? static_cast<unsigned char>(input_[index_++]) : -1; }
    // The next byte that is not white space, without consuming it (-1 at the end). Most
    // bytes looked at are not white space: that case stays inline.
    int parse_whitespace()
    {
        if (index_ < input_.size() && static_cast<unsigned char>(input_[index_]) > ' ')
            return static_cast<unsigned char>(input_[index_]);
        return skip_whitespace();
    }
    int skip_whitespace();

    // A string of ASCII bytes without escapes at the reading position, viewed in place; when
    // the next value is anything else nothing but white space is consumed, and the full
    // reader takes it from there.
    [[gnu::always_inline]] bool take_plain_string(std::string_view& out)
    {
        if (parse_whitespace() != '"')
            return false;
        std::size_t const end = text_source_detail::plain_ascii_run_end(input_.data(), index_ + 1, input_.size());
        if (end >= input_.size() || input_[end] != '"')
            return false;
        out = input_.substr(index_ + 1, end - index_ - 1);
        index_ = end + 1;
        return true;
    }

    Shape begin_record_in_full(std::string_view expected);
    bool begin_sequence_in_full(std::string_view expected);
    bool end_object_in_full();
    int next_element_in_full(bool first);
    bool end_array_in_full();
    int take_null_in_full();
    bool read_string_in_full(std::string& out, std::string_view expected);
    // The rest of a string whose bytes before `plain_end` are plain ASCII, decoded into `out`.
    bool read_string_after_plain_run(std::string& out, std::size_t plain_end);
    bool skip_value_in_full();
    bool read_string_view_in_full(std::string_view& out, std::string_view expected);
    bool read_bool_in_full(bool& out, std::string_view expected);
    bool read_number_in_full(Number& out, std::string_view expected);
    bool read_variant_in_full(std::span<std::string_view const> words, std::size_t& index);

    Position position_of(std::size_t index) const;
    bool error(std::string text);      // at the last byte consumed
    bool peek_error(std::string text); // at the byte looked at
    bool peek_invalid_type(std::string_view expected);

    bool enter();
    void leave() { ++remaining_depth_; }

    bool parse_ident(std::string_view rest);
    bool parse_str(std::string_view& out);
    bool ignore_str();
    bool parse_escape(std::string& scratch);
    bool decode_hex_escape(std::uint16_t& out);
    bool parse_number_after_peek(Number& out);
    bool read_value_inner(nlohmann::json& out);

    std::string_view input_;
    std::size_t index_ = 0;
    static constexpr int depth_limit = 128;
    int remaining_depth_ = depth_limit;
    bool elements_ahead_granted_ = false;
    std::string scratch_;
    std::vector<std::uint8_t> skip_stack_;
    std::optional<ReadError> error_;
};

} // namespace brinkel::json
