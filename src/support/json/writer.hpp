#pragma once

// A streaming JSON writer, and the walkers that write declared records with it.
//
//   Writer out;                       // compact: no white space between tokens
//   out.begin_object();
//   out.key("id"); out.integer(7);
//   out.end_object();                 // out.text() == R"({"id":7})"
//
// Records declared through RecordTraits are written by write_json: keys in declared order,
// every key present, an empty optional as null, an enumeration as its word. A field whose
// own reader type also has `static void write(Writer&, T const&)` is written by it.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json/record.hpp"

namespace brinkel::json {

enum class Layout : std::uint8_t {
    compact, // no white space at all
    pretty,  // one member or element per line, two spaces per level, ": " after keys
};

class Writer {
public:
    explicit Writer(Layout layout = Layout::compact) : layout_(layout) { }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The key of the next member; the value follows with one of the value calls.
    void key(std::string_view name);
    // The same for a key already written as `"name":`, which needs no escape.
    void quoted_key(std::string_view quoted);

    void string(std::string_view text);
    void boolean(bool value);
    void null();
    // The shortest text that reads back as the same double, "3600.0" for whole values;
    // NaN and the infinities have no JSON form and are written as null.
    void number(double value);

    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void integer(T value)
    {
        if constexpr (std::is_signed_v<T>)
            signed_integer(static_cast<std::int64_t>(value));
        else
            unsigned_integer(static_cast<std::uint64_t>(value));
    }

    std::string const& text() const { return out_; }
    std::string take() { return std::move(out_); }
    // Room made ahead; what is not written is never touched.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

private:
    struct Frame {
        bool has_members = false;
    };

    void signed_integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void new_line();

    Layout layout_;
    std::string out_;
    std::vector<Frame> frames_;
    bool after_key_ = false;
};

// Appends `text` as a JSON string literal with the escapes nlohmann's dump uses: \" \\ \b
// \f \n \r \t, \u00xx for the other control bytes, everything else as it is. A byte that
// is not part of well-formed UTF-8 becomes U+FFFD, so the output always reads back.
void append_json_string(std::string& out, std::string_view text);

template <class T>
struct ValueWriter; // how a value of type T is written; specialised below

namespace detail {

// Declared keys are written as the reader's constant `"key":` bytes, so they must need no escape.
template <DeclaredRecord R, std::size_t I>
constexpr bool plain_field_key()
{
    constexpr std::string_view key = std::get<I>(RecordTraits<R>::fields).key;
    return std::ranges::all_of(key, [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

template <class FieldType, class T>
void write_field_value(Writer& out, T const& value)
{
    if constexpr (requires { FieldType::reader_type::write(out, value); })
        FieldType::reader_type::write(out, value);
    else
        ValueWriter<T>::write(out, value);
}

} // namespace detail

template <DeclaredRecord R>
struct ValueWriter<R> {
    static void write(Writer& out, R const& record)
    {
        out.begin_object();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    using FieldType = std::remove_cvref_t<decltype(std::get<I>(RecordTraits<R>::fields))>;
                    static_assert(detail::plain_field_key<R, I>(), "a declared key is written without escapes");
                    constexpr auto const& quoted = detail::quoted_member_key<R, I>;
                    out.quoted_key(std::string_view(quoted.data(), quoted.size()));
                    detail::write_field_value<FieldType>(out, record.*FieldType::member);
                }(),
                ...);
        }(std::make_index_sequence<field_count<R>>{});
        out.end_object();
    }
};

template <>
struct ValueWriter<std::string> {
    static void write(Writer& out, std::string const& value) { out.string(value); }
};

template <>
struct ValueWriter<std::string_view> {
    static void write(Writer& out, std::string_view value) { out.string(value); }
};

template <>
struct ValueWriter<bool> {
    static void write(Writer& out, bool value) { out.boolean(value); }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
struct ValueWriter<T> {
    static void write(Writer& out, T value) { out.integer(value); }
};

template <>
struct ValueWriter<double> {
    static void write(Writer& out, double value) { out.number(value); }
};

template <DeclaredEnum E>
struct ValueWriter<E> {
    static void write(Writer& out, E value)
    {
        static constexpr auto words = EnumTraits<E>::words;
        auto const code = static_cast<std::size_t>(value);
        if (code < words.size())
            out.string(words[code]);
        else
            out.null(); // a code past the words stands for "no member"
    }
};

template <class T>
struct ValueWriter<std::optional<T>> {
    static void write(Writer& out, std::optional<T> const& value)
    {
        if (value)
            ValueWriter<T>::write(out, *value);
        else
            out.null();
    }
};

// The elements of a JSON array, each written by `write_one`. Once the first few are written,
// the output makes room for the rest at their size so far: a long list is then written into
// one buffer instead of being copied up through every doubling, each copy onto fresh pages.
template <class Range, class WriteOne>
void write_array_elements(Writer& out, Range const& values, WriteOne&& write_one)
{
    constexpr std::size_t sample = 16;
    std::size_t const count = std::size(values);
    std::size_t const start = out.text().size();
    std::size_t written = 0;
    for (auto const& value : values) {
        write_one(value);
        if (++written == sample && count >= 4 * sample) {
            std::size_t const each = (out.text().size() - start) / sample;
            // A quarter more than the sample suggests, so that one longer stretch does not
            // cost a last doubling.
            out.reserve(out.text().size() + (count - sample) * each / 4 * 5 + 64);
        }
    }
}

template <class T>
struct ValueWriter<std::vector<T>> {
    static void write(Writer& out, std::vector<T> const& values)
    {
        out.begin_array();
        write_array_elements(out, values, [&](T const& value) { ValueWriter<T>::write(out, value); });
        out.end_array();
    }
};

// A map is a JSON object whose members come in ascending key order.
template <class T>
struct ValueWriter<std::map<std::string, T>> {
    static void write(Writer& out, std::map<std::string, T> const& entries)
    {
        out.begin_object();
        for (auto const& [name, value] : entries) {
            out.key(name);
            ValueWriter<T>::write(out, value);
        }
        out.end_object();
    }
};

// A value tree: objects are already ordered by key bytes.
template <>
struct ValueWriter<nlohmann::json> {
    static void write(Writer& out, nlohmann::json const& value);
};

template <class T>
std::string write_json(T const& value, Layout layout = Layout::compact)
{
    Writer out(layout);
    ValueWriter<T>::write(out, value);
    return out.take();
}

} // namespace brinkel::json
