#pragma once

// Records declare their fields once, as data; the readers here walk those declarations.
//
//   struct ProfileResponse { std::string id; std::string display_name; std::optional<std::string> public_alias; };
//   template <> struct brinkel::json::RecordTraits<ProfileResponse> {
//       static constexpr std::string_view name = "ProfileResponse";
//       static constexpr auto fields = std::tuple{
//           field<&ProfileResponse::id>("id", Presence::required),
//           field<&ProfileResponse::display_name>("displayName", Presence::defaulted),
//           field<&ProfileResponse::public_alias>("publicAlias", Presence::optional),
//       };
//       // static constexpr bool refuse_unknown_keys = true;   // closed records only
//   };
//
// A defaulted field that is not given keeps the value the struct's member initialiser
// gave it. A field may name its own reader: field<&R::m, MyReader>(...), where MyReader has
// `template <class Source> static bool read(Source&, T&)`.

#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/enum_count.hpp"
#include "support/json/read_error.hpp"
#include "support/json/text_source.hpp"

namespace brinkel::json {

enum class Presence : std::uint8_t {
    required,  // a missing key fails the read
    optional,  // a missing key gives none; an array form that ends before it fails
    defaulted, // a missing key, or an array form that ends before it, keeps the default
};

template <class Record>
struct RecordTraits; // specialised by every record

template <class Enum>
struct EnumTraits; // specialised by every enumeration: `static constexpr std::array<std::string_view, N> words`

template <class T>
concept DeclaredRecord = requires { RecordTraits<T>::name; RecordTraits<T>::fields; };

template <class T>
concept DeclaredEnum = requires { EnumTraits<T>::words; };

// Each word table is checked against its enumeration beside it: one word per member.
template <DeclaredEnum E>
inline constexpr bool one_word_per_enumerator =
    EnumTraits<E>::words.size() == enumerator_count<E> && enumerator_count<E> < enum_count_detail::probed_codes;

template <class T>
struct ValueReader; // how a value of type T is read; specialised below

// A JSON object held as a map from key to value, ordered by key bytes.
using ValueMap = std::map<std::string, nlohmann::json>;

template <class T>
struct member_pointer_traits;
template <class Class, class Member>
struct member_pointer_traits<Member Class::*> {
    using record_type = Class;
    using member_type = Member;
};

template <auto Member, class Reader = void>
struct Field {
    using member_type = typename member_pointer_traits<decltype(Member)>::member_type;
    using reader_type = std::conditional_t<std::is_void_v<Reader>, ValueReader<member_type>, Reader>;
    static constexpr auto member = Member;

    std::string_view key;
    Presence presence;
};

template <auto Member, class Reader = void>
constexpr Field<Member, Reader> field(std::string_view key, Presence presence)
{
    return {key, presence};
}

// ---- texts -------------------------------------------------------------------------

template <DeclaredRecord R>
constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(RecordTraits<R>::fields)>>;

// Built once per record type: every read of the record passes it along.
template <DeclaredRecord R>
std::string const& expected_kind_text()
{
    static std::string const text = fmt::format("struct {}", RecordTraits<R>::name);
    return text;
}

template <DeclaredRecord R>
std::string length_text()
{
    constexpr std::size_t count = field_count<R>;
    return fmt::format("struct {} with {} {}", RecordTraits<R>::name, count, count == 1 ? "element" : "elements");
}

template <DeclaredRecord R>
constexpr std::array<std::string_view, field_count<R>> field_keys()
{
    return std::apply([](auto const&... fields) { return std::array<std::string_view, sizeof...(fields)>{fields.key...}; },
                      RecordTraits<R>::fields);
}

template <DeclaredRecord R>
constexpr std::array<Presence, field_count<R>> field_presences()
{
    return std::apply([](auto const&... fields) { return std::array<Presence, sizeof...(fields)>{fields.presence...}; },
                      RecordTraits<R>::fields);
}

template <DeclaredRecord R>
constexpr bool refuses_unknown_keys()
{
    if constexpr (requires { RecordTraits<R>::refuse_unknown_keys; })
        return RecordTraits<R>::refuse_unknown_keys;
    else
        return false;
}

// The position of the field whose key is exactly `key`, or -1 ("skip"). Length first, then bytes.
// `hint` is tried first: rows written by the program keep the declared order, so the field
// after the last one read is nearly always the next.
template <DeclaredRecord R>
int field_index(std::string_view key, std::size_t hint = 0)
{
    static constexpr auto keys = field_keys<R>();
    if (hint < keys.size() && keys[hint] == key && !key.empty())
        return static_cast<int>(hint);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].size() == key.size() && !key.empty() && keys[i][0] == key[0]
            && std::memcmp(keys[i].data(), key.data(), key.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- records -----------------------------------------------------------------------

namespace detail {

template <class R, class Source, std::size_t I>
bool read_field(Source& source, R& record)
{
    using FieldType = std::remove_cvref_t<decltype(std::get<I>(RecordTraits<R>::fields))>;
    return FieldType::reader_type::read(source, record.*FieldType::member);
}

template <class R, class Source, std::size_t... I>
constexpr auto make_field_readers(std::index_sequence<I...>)
{
    using Reader = bool (*)(Source&, R&);
    return std::array<Reader, sizeof...(I)>{&read_field<R, Source, I>...};
}

// `"key":` of field I, as a compactly written row spells it.
template <DeclaredRecord R, std::size_t I>
inline constexpr auto quoted_member_key = [] {
    constexpr std::string_view key = std::get<I>(RecordTraits<R>::fields).key;
    std::array<char, key.size() + 3> text{};
    text[0] = '"';
    for (std::size_t i = 0; i < key.size(); ++i)
        text[i + 1] = key[i];
    text[key.size() + 1] = '"';
    text[key.size() + 2] = ':';
    return text;
}();

// Reads the leading members that are the declared fields in declared order, compactly
// written, as the program writes its rows: each key is matched as constant bytes and each
// field read by a direct call. Answers how many were read; the first member that differs is
// left to the general loop, which takes over as if it had read those itself.
template <class R, std::size_t... I>
std::size_t read_declared_members(TextSource& source, R& record, bool& failed, std::index_sequence<I...>)
{
    std::size_t read = 0;
    auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        if (!source.take_compact_member(quoted_member_key<R, J>, J == 0))
            return false;
        if (!read_field<R, TextSource, J>(source, record)) {
            failed = true;
            return false;
        }
        read = J + 1;
        return true;
    };
    (one(std::integral_constant<std::size_t, I>{}) && ...);
    return read;
}

// The keys this thread met in objects of one record type, each with the key that followed it
// the last time: answers of one kind name their members in one order, so the next key is
// nearly always the one that followed last time, and it is matched as constant bytes with
// what it means (a field or a skip) already known. A guess that fails costs one compare.
struct LearnedKeys {
    static constexpr std::uint8_t none = 0xff;
    static constexpr std::size_t capacity = 32;
    static constexpr std::size_t longest = 40; // of `"key":`

    struct Slot {
        std::array<char, longest> quoted{};
        std::uint8_t size = 0;
        std::int8_t index = -1;
        std::uint8_t next = none;
        std::string_view key() const { return {quoted.data() + 1, size - 3u}; }
    };

    std::array<Slot, capacity> slots{};
    std::uint8_t first = none;
    std::uint8_t used = 0;
    // The key that followed the leading members read in declared order, by how many they were.
    std::array<std::uint8_t, 65> after_declared = [] {
        std::array<std::uint8_t, 65> nothing_yet{};
        nothing_yet.fill(none);
        return nothing_yet;
    }();

    // `declared` is how many leading members were read in declared order, when nothing has
    // been read since; else 0.
    std::uint8_t guess(bool at_first, std::uint8_t last, std::size_t declared) const
    {
        if (at_first)
            return first;
        if (declared != 0)
            return after_declared[declared];
        return last == none ? none : slots[last].next;
    }

    // Notes `key` (a view into the input, so written without escapes) as the member after
    // `last`, after the `declared` leading members, or as the first; answers its slot.
    std::uint8_t learn(std::string_view key, int index, bool at_first, std::uint8_t last, std::size_t declared)
    {
        if (key.empty() || key.size() + 3 > longest)
            return none;
        std::uint8_t found = none;
        for (std::uint8_t i = 0; i < used; ++i) {
            if (slots[i].size == key.size() + 3 && std::memcmp(slots[i].quoted.data() + 1, key.data(), key.size()) == 0) {
                found = i;
                break;
            }
        }
        if (found == none) {
            if (used == capacity)
                return none;
            found = used++;
            Slot& slot = slots[found];
            slot.quoted[0] = '"';
            std::memcpy(slot.quoted.data() + 1, key.data(), key.size());
            slot.quoted[key.size() + 1] = '"';
            slot.quoted[key.size() + 2] = ':';
            slot.size = static_cast<std::uint8_t>(key.size() + 3);
            slot.index = static_cast<std::int8_t>(index);
            slot.next = none;
        }
        if (at_first)
            first = found;
        else if (declared != 0)
            after_declared[declared] = found;
        else if (last != none)
            slots[last].next = found;
        return found;
    }
};

template <class R>
LearnedKeys& learned_keys()
{
    // Made at a thread's first read of the type: as thread storage of its own, every thread
    // the program starts would copy in the tables of every record type as it starts.
    static thread_local std::unique_ptr<LearnedKeys> keys;
    if (!keys) [[unlikely]]
        keys = std::make_unique<LearnedKeys>();
    return *keys;
}

template <class R, class Source>
bool read_object_members(Source& source, R& record)
{
    static constexpr auto readers = make_field_readers<R, Source>(std::make_index_sequence<field_count<R>>{});
    static constexpr auto presences = field_presences<R>();
    static_assert(field_count<R> <= 64, "a record holds at most 64 fields");

    static constexpr auto declared_keys = field_keys<R>();
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    if constexpr (std::is_same_v<Source, TextSource>) {
        bool failed = false;
        hint = read_declared_members(source, record, failed, std::make_index_sequence<field_count<R>>{});
        if (failed)
            return false;
        seen = hint == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hint) - 1;
    }
    [[maybe_unused]] LearnedKeys* learned = nullptr;
    std::uint8_t last = LearnedKeys::none;
    if constexpr (std::is_same_v<Source, TextSource>)
        learned = &learned_keys<R>();
    // Nonzero only while the member after the leading declared ones is looked for.
    std::size_t declared = hint;
    for (bool first = hint == 0;; first = false, declared = 0) {
        std::string_view key;
        int index = -1;
        // The colon after the key has been seen and is still to be consumed.
        bool expected = false;
        bool guessed = false;
        if constexpr (std::is_same_v<Source, TextSource>) {
            std::uint8_t const guess = learned->guess(first, last, declared);
            if (guess != LearnedKeys::none) {
                LearnedKeys::Slot const& slot = learned->slots[guess];
                if (source.take_quoted_member(slot.quoted.data(), slot.size, first)) {
                    key = slot.key();
                    index = slot.index;
                    expected = guessed = true;
                    last = guess;
                }
            }
        }
        if (!guessed) {
            if constexpr (std::is_same_v<Source, TextSource>) {
                if (source.at_object_end())
                    break;
            }
            // Rows the program wrote name their fields in declared order: the expected key and
            // its colon are matched in place, without reading the key as a string first.
            if constexpr (requires { source.take_plain_member(key, first); })
                expected = hint < declared_keys.size() && source.take_plain_member(declared_keys[hint], first);
            if (expected) {
                key = declared_keys[hint];
                index = static_cast<int>(hint);
            } else {
                int more = source.next_key(key, first);
                if (more < 0)
                    return false;
                if (more == 0)
                    break;
                index = field_index<R>(key, hint);
            }
            if constexpr (std::is_same_v<Source, TextSource>) {
                // Only keys that stand in the input as they are can be matched as bytes.
                bool const plain = expected || source.views_input(key);
                last = plain && (index >= 0 || !refuses_unknown_keys<R>()) ? learned->learn(key, index, first, last, declared)
                                                                           : LearnedKeys::none;
            }
        }
        auto colon = [&] {
            if constexpr (requires { source.take_seen_colon(); }) {
                if (expected) {
                    source.take_seen_colon();
                    return true;
                }
            }
            return source.member_colon();
        };
        if (index < 0) {
            if constexpr (refuses_unknown_keys<R>()) {
                static constexpr auto keys = field_keys<R>();
                return source.fail_in_object(fmt::format("unknown field `{}`, expected {}", key, one_of(keys)), false);
            } else {
                if (!colon() || !source.skip_value())
                    return false;
                continue;
            }
        }
        std::uint64_t bit = std::uint64_t{1} << index;
        if (seen & bit)
            return source.fail_in_object(fmt::format("duplicate field `{}`", key), false);
        seen |= bit;
        hint = static_cast<std::size_t>(index) + 1;
        if (!colon())
            return false;
        if (!readers[static_cast<std::size_t>(index)](source, record))
            return false;
    }
    static constexpr auto keys = field_keys<R>();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (presences[i] == Presence::required && !(seen & (std::uint64_t{1} << i)))
            return source.fail_in_object(fmt::format("missing field `{}`", keys[i]), true);
    }
    return source.end_object();
}

template <class R, class Source>
bool read_array_fields(Source& source, R& record)
{
    static constexpr auto readers = make_field_readers<R, Source>(std::make_index_sequence<field_count<R>>{});
    static constexpr auto presences = field_presences<R>();
    for (std::size_t i = 0; i < readers.size(); ++i) {
        int more = source.next_element(i == 0);
        if (more < 0)
            return false;
        if (more == 0) {
            for (std::size_t j = i; j < readers.size(); ++j) {
                // The failure names the first field the array lacks that has no default.
                if (presences[j] != Presence::defaulted)
                    return source.fail_in_array(fmt::format("invalid length {}, expected {}", j, length_text<R>()));
            }
            break;
        }
        if (!readers[i](source, record))
            return false;
    }
    return source.end_array();
}

} // namespace detail

template <DeclaredRecord R>
struct ValueReader<R> {
    template <class Source>
    static bool read(Source& source, R& record)
    {
        switch (source.begin_record(expected_kind_text<R>())) {
        case Shape::object:
            return detail::read_object_members(source, record);
        case Shape::array:
            return detail::read_array_fields(source, record);
        case Shape::failed:
            break;
        }
        return false;
    }
};

// ---- scalar values -----------------------------------------------------------------

template <>
struct ValueReader<std::string> {
    template <class Source>
    static bool read(Source& source, std::string& out) { return source.read_string(out, "a string"); }
};

template <>
struct ValueReader<bool> {
    template <class Source>
    static bool read(Source& source, bool& out) { return source.read_bool(out, "a boolean"); }
};

template <class T>
constexpr std::string_view integer_kind_text()
{
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
}

// Judges a number read for an integer field of type T; `kind` names the field's kind in
// failures (a position read into a u64 is a "usize").
template <class T, class Source>
bool accept_integer(Source& source, Number const& number, T& out, std::string_view kind = integer_kind_text<T>())
{
    switch (number.kind) {
    case Number::Kind::floating:
        return source.fail_value(fmt::format("invalid type: {}, expected {}", describe_float(number.float_value), kind));
    case Number::Kind::big_integer:
        return source.fail_value(fmt::format("invalid value: integer `{}`, expected {}", number.text, kind));
    case Number::Kind::unsigned_integer:
        if (number.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return source.fail_value(fmt::format("invalid value: {}, expected {}", describe_unsigned(number.unsigned_value), kind));
        out = static_cast<T>(number.unsigned_value);
        return true;
    case Number::Kind::signed_integer:
        if constexpr (std::is_unsigned_v<T>) {
            if (number.signed_value < 0)
                return source.fail_value(fmt::format("invalid value: {}, expected {}", describe_signed(number.signed_value), kind));
        } else {
            if (number.signed_value < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
                return source.fail_value(fmt::format("invalid value: {}, expected {}", describe_signed(number.signed_value), kind));
        }
        out = static_cast<T>(number.signed_value);
        return true;
    }
    return false;
}

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
struct ValueReader<T> {
    template <class Source>
    static bool read(Source& source, T& out)
    {
        Number number;
        return source.read_number(number, integer_kind_text<T>()) && accept_integer(source, number, out);
    }
};

template <>
struct ValueReader<double> {
    template <class Source>
    static bool read(Source& source, double& out)
    {
        Number number;
        if (!source.read_number(number, "f64"))
            return false;
        out = number.as_double();
        return true;
    }
};

// A raw JSON value, held as it arrived.
template <>
struct ValueReader<nlohmann::json> {
    template <class Source>
    static bool read(Source& source, nlohmann::json& out) { return source.read_value(out); }
};

// An object held as a map from key to value (ValueMap when the values are raw JSON).
template <class T>
struct ValueReader<std::map<std::string, T>> {
    template <class Source>
    static bool read(Source& source, std::map<std::string, T>& out)
    {
        if (!source.begin_map("a map"))
            return false;
        out.clear();
        for (bool first = true;; first = false) {
            std::string_view key_view;
            int more = source.next_key(key_view, first);
            if (more < 0)
                return false;
            if (more == 0)
                break;
            std::string key(key_view); // the view lives only until the next string is read
            T value{};
            if (!source.member_colon() || !ValueReader<T>::read(source, value))
                return false;
            out.insert_or_assign(std::move(key), std::move(value)); // a later duplicate wins
        }
        return source.end_object();
    }
};

template <DeclaredEnum E>
struct ValueReader<E> {
    template <class Source>
    static bool read(Source& source, E& out)
    {
        static constexpr auto words = EnumTraits<E>::words;
        std::size_t index = 0;
        if (!source.read_variant(std::span<std::string_view const>(words), index))
            return false;
        out = static_cast<E>(index);
        return true;
    }
};

template <class T>
struct ValueReader<std::optional<T>> {
    template <class Source>
    static bool read(Source& source, std::optional<T>& out)
    {
        int null = source.take_null();
        if (null < 0)
            return false;
        if (null == 1) {
            out.reset();
            return true;
        }
        out.emplace();
        return ValueReader<T>::read(source, *out);
    }
};

// Reads a sequence into `out`, `read_one(source, out)` appending each element. A long list is
// given room for the rest once its first elements show their size: growing by doubling would
// move every element several times onto fresh pages.
template <class Source, class Element, class ReadOne>
bool read_sequence_into(Source& source, std::vector<Element>& out, ReadOne&& read_one)
{
    if (!source.begin_sequence("a sequence"))
        return false;
    out.clear();
    constexpr std::size_t sample = 16;
    constexpr bool sizes_ahead = requires { source.elements_ahead(sample, sample, sizeof(Element)); };
    std::size_t sample_start = 0;
    if constexpr (sizes_ahead)
        sample_start = source.consumed();
    for (bool first = true;; first = false) {
        int more = source.next_element(first);
        if (more < 0)
            return false;
        if (more == 0)
            break;
        // Lists inside records are mostly short: one allocation instead of regrowing from one.
        if (first && out.capacity() == 0)
            out.reserve(4);
        if (!read_one(source, out))
            return false;
        if constexpr (sizes_ahead) {
            if (out.size() == sample)
                out.reserve(source.elements_ahead(sample, source.consumed() - sample_start, sizeof(Element)));
        }
    }
    return source.end_array();
}

template <class T>
struct ValueReader<std::vector<T>> {
    template <class Source>
    static bool read(Source& source, std::vector<T>& out)
    {
        return read_sequence_into(source, out, [](Source& from, std::vector<T>& into) {
            return ValueReader<T>::read(from, into.emplace_back());
        });
    }
};

// ---- whole inputs ------------------------------------------------------------------

// Reads one complete input (only white space may follow) as a value of type T.
template <class T>
std::expected<T, ReadError> read_json(std::string_view input)
{
    TextSource source(input);
    T value{};
    if (!ValueReader<T>::read(source, value) || !source.finish())
        return std::unexpected(source.take_error());
    return value;
}

template <DeclaredRecord R>
std::expected<R, ReadError> read_record(std::string_view input)
{
    return read_json<R>(input);
}

} // namespace brinkel::json
