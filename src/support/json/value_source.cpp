/*
 * Walks a parsed JSON tree in place for record readers. A cursor, current_, marks the value the
 * next read judges, and a stack of frames holds an iterator for each array or object being walked.
 * A begin call pushes a frame, next_key or next_element moves the cursor to a member and steps the
 * iterator, and the matching end call pops the frame. Checks that fail go through one error slot
 * and return false or Shape::failed.
 */
#include "support/json/value_source.hpp"

#include <fmt/format.h>

#include "support/json/value_tree.hpp"

namespace brinkel::json {

// Null and discarded values leave the switch and share the final "null". A binary value is named
// as an integer when it carries the big-integer subtype, so 18446744073709551616 kept as text
// reads as "integer `18446744073709551616`", and any other binary is a "byte array".
std::string describe_value(nlohmann::json const& value)
{
    using Kind = nlohmann::json::value_t;
    switch (value.type()) {
    case Kind::null:
    case Kind::discarded:
        break;
    case Kind::boolean:
        return describe_bool(value.get<bool>());
    case Kind::number_unsigned:
        return describe_unsigned(value.get<std::uint64_t>());
    case Kind::number_integer:
        return describe_signed(value.get<std::int64_t>());
    case Kind::number_float:
        return describe_float(value.get<double>());
    case Kind::string:
        return describe_string(value.get_ref<std::string const&>());
    case Kind::array:
        return "sequence";
    case Kind::object:
        return "map";
    case Kind::binary:
        if (auto const literal = big_integer_text(value))
            return fmt::format("integer `{}`", *literal);
        return "byte array";
    }
    return "null";
}

bool ValueSource::error(std::string text)
{
    // The first failure wins: a later one, raised while callers unwind, does not replace it. The
    // constant false lets callers return the call's result directly.
    if (!error_)
        error_ = ReadError{std::move(text), Position{}};
    return false;
}

bool ValueSource::invalid_type(std::string_view expected)
{
    return error(fmt::format("invalid type: {}, expected {}", describe_value(*current_), expected));
}

void ValueSource::open()
{
    // The cursor stays on the container itself until next_key or next_element moves it to a
    // member.
    frames_.push_back(Frame{current_, current_->cbegin()});
}

Shape ValueSource::begin_record(std::string_view expected)
{
    if (!current_->is_object() && !current_->is_array()) {
        invalid_type(expected);
        return Shape::failed;
    }
    // The shape tells the caller which calls must follow: next_key and end_object, or next_element
    // and end_array.
    Shape shape = current_->is_object() ? Shape::object : Shape::array;
    open();
    return shape;
}

bool ValueSource::begin_sequence(std::string_view expected)
{
    if (!current_->is_array())
        return invalid_type(expected);
    open();
    return true;
}

bool ValueSource::begin_map(std::string_view expected)
{
    if (!current_->is_object())
        return invalid_type(expected);
    open();
    return true;
}

int ValueSource::next_key(std::string_view& key, bool /*first*/)
{
    Frame& frame = frames_.back();
    if (frame.next == frame.container->cend())
        return 0;
    key = frame.next.key();
    current_ = &frame.next.value();
    // Stepping before the value is read means a skipped value needs no work, and nested frames can
    // be pushed and popped without disturbing this one.
    ++frame.next;
    return 1;
}

bool ValueSource::end_object()
{
    frames_.pop_back();
    return true;
}

int ValueSource::next_element(bool /*first*/)
{
    Frame& frame = frames_.back();
    if (frame.next == frame.container->cend())
        return 0;
    current_ = &*frame.next;
    ++frame.next;
    return 1;
}

bool ValueSource::end_array()
{
    // Copied, since the pop destroys the frame that the check and the message still need. With
    // three elements and only two taken, the message gives the full size, 3.
    Frame const frame = frames_.back();
    frames_.pop_back();
    if (frame.next != frame.container->cend())
        return error(fmt::format("invalid length {}, expected fewer elements in array", frame.container->size()));
    return true;
}

int ValueSource::take_null() { return current_->is_null() ? 1 : 0; }

bool ValueSource::read_string_view(std::string_view& out, std::string_view expected)
{
    if (!current_->is_string())
        return invalid_type(expected);
    // No copy is made; the view lasts only as long as the tree's string stays unchanged.
    out = current_->get_ref<std::string const&>();
    return true;
}

bool ValueSource::read_string(std::string& out, std::string_view expected)
{
    std::string_view view;
    if (!read_string_view(view, expected))
        return false;
    out.assign(view);
    return true;
}

bool ValueSource::read_bool(bool& out, std::string_view expected)
{
    if (!current_->is_boolean())
        return invalid_type(expected);
    out = current_->get<bool>();
    return true;
}

bool ValueSource::read_number(Number& out, std::string_view expected)
{
    using Kind = nlohmann::json::value_t;
    switch (current_->type()) {
    case Kind::number_unsigned:
        out.kind = Number::Kind::unsigned_integer;
        out.unsigned_value = current_->get<std::uint64_t>();
        return true;
    case Kind::number_integer: {
        // A tree may hold a non-negative integer as signed; it is the same number.
        auto value = current_->get<std::int64_t>();
        // A signed 5 becomes unsigned 5, while -5 stays signed, so the cast never sees a negative
        // value.
        if (value >= 0) {
            out.kind = Number::Kind::unsigned_integer;
            out.unsigned_value = static_cast<std::uint64_t>(value);
        } else {
            out.kind = Number::Kind::signed_integer;
            out.signed_value = value;
        }
        return true;
    }
    case Kind::number_float:
        // Integers beyond 64 bits arrive here too where the tree's own parser made them.
        out.kind = Number::Kind::floating;
        out.float_value = current_->get<double>();
        return true;
    case Kind::binary:
        if (auto const literal = big_integer_text(*current_)) {
            out.kind = Number::Kind::big_integer;
            out.text = *literal;
            return true;
        }
        return invalid_type(expected);
    default:
        return invalid_type(expected);
    }
}

bool ValueSource::read_value(nlohmann::json& out)
{
    out = *current_;
    return true;
}

bool ValueSource::read_variant(std::span<std::string_view const> words, std::size_t& index)
{
    // Sets index only on a match; otherwise index keeps its old value and the error is recorded.
    auto judge = [&](std::string_view word) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == word) {
                index = i;
                return true;
            }
        }
        return error(fmt::format("unknown variant `{}`, expected {}", word,
                                 words.empty() ? std::string("there are no variants") : one_of(words)));
    };

    if (current_->is_string())
        return judge(current_->get_ref<std::string const&>());
    if (!current_->is_object())
        return invalid_type("string or map");
    // Rejects the empty object too, so cbegin below has a member to point at.
    if (current_->size() != 1)
        return error("invalid value: map, expected map with a single key");
    auto member = current_->cbegin();
    if (!judge(member.key()))
        return false;
    if (!member.value().is_null()) {
        // Moves the cursor so that the message describes the member's value, not the map: {"a": 1}
        // with a known word "a" gives "invalid type: integer `1`, expected unit".
        current_ = &member.value();
        return invalid_type("unit");
    }
    return true;
}

} // namespace brinkel::json
