#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json/number.hpp"
#include "support/json/read_error.hpp"
#include "support/json/record.hpp"
#include "support/json/shape.hpp"

namespace brinkel::json {

// Reads the same record declarations as TextSource, from a value tree that is already
// parsed (an IPC argument object). The tree's objects are byte-ordered maps that kept the
// later of two equal keys, so members are visited in ascending key order and no key
// repeats. Trees carry no positions: failures have line 0. The tree must outlive the
// source; keys and strings handed out point into it.
class ValueSource {
public:
    explicit ValueSource(nlohmann::json const& root) : current_(&root) { }

    ValueSource(ValueSource const&) = delete;
    ValueSource& operator=(ValueSource const&) = delete;

    // --- the shape of records, lists and maps (same contract as TextSource) ------------
    Shape begin_record(std::string_view expected);
    bool begin_sequence(std::string_view expected);
    bool begin_map(std::string_view expected);

    int next_key(std::string_view& key, bool first);
    bool member_colon() { return true; }
    bool end_object();

    int next_element(bool first);
    // Elements left over after a record's last field fail the record's positional form.
    bool end_array();

    bool fail_in_object(std::string text, bool /*at_close*/) { return error(std::move(text)); }
    bool fail_in_array(std::string text) { return error(std::move(text)); }

    // --- values -------------------------------------------------------------------------
    int take_null();
    bool read_string(std::string& out, std::string_view expected);
    bool read_string_view(std::string_view& out, std::string_view expected);
    bool read_bool(bool& out, std::string_view expected);
    bool read_number(Number& out, std::string_view expected);
    bool skip_value() { return true; }
    bool read_value(nlohmann::json& out);
    // A word as a string, or as an object with exactly one key (a word) whose value is null.
    bool read_variant(std::span<std::string_view const> words, std::size_t& index);

    bool fail_value(std::string text) { return error(std::move(text)); }

    // A tree holds nothing after its value.
    bool finish() { return true; }

    ReadError const& error() const { return *error_; }
    ReadError take_error() { return std::move(*error_); }

private:
    struct Frame {
        nlohmann::json const* container;
        nlohmann::json::const_iterator next;
    };

    bool error(std::string text);
    bool invalid_type(std::string_view expected);
    void open(); // enters the current array or object

    nlohmann::json const* current_; // the value the next read takes
    std::vector<Frame> frames_;
    std::optional<ReadError> error_;
};

// How a type failure names a value of the tree: "null", "integer `5`", "map" and so on.
std::string describe_value(nlohmann::json const& value);

// Reads a value tree as a value of type T.
template <class T>
std::expected<T, ReadError> read_json_value(nlohmann::json const& value)
{
    ValueSource source(value);
    T out{};
    if (!ValueReader<T>::read(source, out) || !source.finish())
        return std::unexpected(source.take_error());
    return out;
}

} // namespace brinkel::json
