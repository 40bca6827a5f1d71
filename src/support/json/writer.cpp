#include "support/json/writer.hpp"

#include <charconv>
#include <cmath>

#include "support/float_text.hpp"

namespace brinkel::json {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    std::size_t length;
    std::uint32_t code_point;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        auto const next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < minimum[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += '"';
    while (!text.empty()) {
        auto const c = static_cast<unsigned char>(text[0]);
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
                out += "\\u00";
                out += hex_digits[c >> 4];
                out += hex_digits[c & 0x0F];
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                std::size_t const length = utf8_sequence_length(text);
                if (length == 0) {
                    out += "\xEF\xBF\xBD";
                    text.remove_prefix(1);
                } else {
                    out.append(text.substr(0, length));
                    text.remove_prefix(length);
                }
                continue;
            }
        }
        text.remove_prefix(1);
    }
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
