#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json/number.hpp"
#include "support/json/read_error.hpp"
#include "support/json/shape.hpp"

namespace brinkel::json {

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
    Shape begin_record(std::string_view expected);
    // Takes a depth level and consumes "[" (else a type failure against `expected`).
    bool begin_sequence(std::string_view expected);
    // Takes a depth level and consumes "{" (else a type failure against `expected`).
    bool begin_map(std::string_view expected);

    // Object members. 1: `key` holds the next key (valid until the next string is read)
    // and the ":" is still to come; 0: the object has no more members; -1: failed.
    int next_key(std::string_view& key, bool first);
    // When the next member's key is exactly `key`, written without escapes and followed
    // directly by its ":", consumes the key as next_key would and answers true; otherwise
    // consumes nothing and answers false.
    bool take_plain_member(std::string_view key, bool first);
    // Consumes the ":" that take_plain_member saw right after its key.
    void take_seen_colon() { ++index_; }
    // Consumes the ":" between a key and its value.
    bool member_colon();
    // Consumes the closing "}" seen by next_key and gives the depth level back.
    bool end_object();

    // Array elements. 1: an element follows; 0: the array has no more; -1: failed.
    int next_element(bool first);
    // Consumes the closing "]" (more elements are "trailing characters") and gives the
    // depth level back.
    bool end_array();

    // A failure raised by a record about the object it is reading (missing, duplicate or
    // unknown field), placed where a reader that finished the object would stand.
    bool fail_in_object(std::string text, bool at_close);
    // A failure raised about an array record that ended early.
    bool fail_in_array(std::string text);

    // --- values -------------------------------------------------------------------------
    // 1 when the next value is `null` (consumed), 0 when it is something else, -1 failed.
    int take_null();
    bool read_string(std::string& out, std::string_view expected);
    // The next value must be a string; `out` is valid until the next string is read.
    bool read_string_view(std::string_view& out, std::string_view expected);
    bool read_bool(bool& out, std::string_view expected);
    // The next value must be a number (else a type failure against `expected`).
    bool read_number(Number& out, std::string_view expected);
    // Walks one well-formed value of any shape and depth without building it.
    bool skip_value();
    // Reads one value whole into a tree, under the depth budget.
    bool read_value(nlohmann::json& out);
    // One enumeration word, as a string or as an object with one key and a null value;
    // `index` is the word's place in `words`.
    bool read_variant(std::span<std::string_view const> words, std::size_t& index);

    // A failure about the value just read (an integer out of range, an unknown word).
    bool fail_value(std::string text) { return error(std::move(text)); }

    // After the top-level value: only white space may follow.
    bool finish();

    // How many bytes of the input have been read so far.
    std::size_t consumed() const { return index_; }

    ReadError const& error() const { return *error_; }
    ReadError take_error() { return std::move(*error_); }

private:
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
    int remaining_depth_ = 128;
    std::string scratch_;
    std::vector<std::uint8_t> skip_stack_;
    std::optional<ReadError> error_;
};

} // namespace brinkel::json
