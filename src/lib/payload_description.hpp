#pragma once

// Describes a payload type as JSON by walking the same declarations write_json walks, so
// that the front end can be checked against what the back end really writes:
//
//   "string" "boolean" "integer" "number" "json" "null"
//   {"enum": [words]}  {"record": name}  {"list": T}  {"optional": T}  {"map": T}
//   {"union": {"tag": "state", "variants": [{"word": w, "record": name}]}}
//
// Every record met is added to the set of records with its keys, in writing order, and
// the type of each key.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/commands/command_error.hpp"
#include "support/json/record.hpp"

namespace brinkel {

// The payload of a command that answers null.
struct NoPayload { };

using PayloadJson = nlohmann::ordered_json;
// The records a description names, by their declared names.
using PayloadRecords = std::map<std::string, PayloadJson, std::less<>>;
using PayloadDescriber = PayloadJson (*)(PayloadRecords& records);

namespace detail {

template <class T>
struct payload_template : std::false_type { };
template <class T>
struct payload_template<std::optional<T>> : std::true_type {
    static constexpr std::string_view word = "optional";
    using value_type = T;
};
template <class T>
struct payload_template<std::vector<T>> : std::true_type {
    static constexpr std::string_view word = "list";
    using value_type = T;
};
template <class T>
struct payload_template<std::map<std::string, T>> : std::true_type {
    static constexpr std::string_view word = "map";
    using value_type = T;
};

template <class T>
struct is_variant : std::false_type { };
template <class... V>
struct is_variant<std::variant<V...>> : std::true_type { };

// A tagged union: its `state` member holds one of the variants, whose `state_word` is
// written under "state" before the variant's own keys.
template <class T>
concept TaggedUnion = requires { typename T::State; &T::state; } && is_variant<typename T::State>::value;

template <class T>
inline constexpr bool always_false = false;

template <class T>
PayloadJson describe_type(PayloadRecords& records);

// A variant that holds a CommandError gets it written last under "error", outside its
// declared fields.
template <class R>
constexpr bool carries_command_error()
{
    if constexpr (requires { &R::error; })
        return std::is_same_v<decltype(R::error), CommandError>;
    else
        return false;
}

template <json::DeclaredRecord R>
PayloadJson describe_record(PayloadRecords& records)
{
    std::string const name(json::RecordTraits<R>::name);
    if (!records.contains(name)) {
        records.emplace(name, PayloadJson::array()); // a record nested in itself stops here
        PayloadJson fields = PayloadJson::array();
        std::apply(
            [&](auto const&... field) {
                (fields.push_back(PayloadJson{
                     {"key", field.key},
                     {"type", describe_type<typename std::remove_cvref_t<decltype(field)>::member_type>(records)}}),
                 ...);
            },
            json::RecordTraits<R>::fields);
        if constexpr (carries_command_error<R>())
            fields.push_back(PayloadJson{{"key", "error"}, {"type", "CommandError"}});
        records[name] = std::move(fields);
    }
    return PayloadJson{{"record", name}};
}

template <class... V>
PayloadJson describe_variants(std::variant<V...> const*, PayloadRecords& records)
{
    PayloadJson variants = PayloadJson::array();
    (variants.push_back(PayloadJson{{"word", json::RecordTraits<V>::state_word},
                                    {"record", describe_record<V>(records)["record"]}}),
     ...);
    return PayloadJson{{"union", {{"tag", "state"}, {"variants", std::move(variants)}}}};
}

template <class T>
PayloadJson describe_type(PayloadRecords& records)
{
    if constexpr (std::is_same_v<T, NoPayload>)
        return "null";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_integral_v<T>)
        return "integer";
    else if constexpr (std::is_floating_point_v<T>)
        return "number";
    else if constexpr (std::is_same_v<T, nlohmann::json>)
        return "json";
    else if constexpr (json::DeclaredEnum<T>) {
        PayloadJson words = PayloadJson::array();
        for (auto word : json::EnumTraits<T>::words)
            words.push_back(word);
        return PayloadJson{{"enum", std::move(words)}};
    } else if constexpr (payload_template<T>::value)
        return PayloadJson{{payload_template<T>::word, describe_type<typename payload_template<T>::value_type>(records)}};
    else if constexpr (json::DeclaredRecord<T>)
        return describe_record<T>(records);
    else if constexpr (TaggedUnion<T>)
        return describe_variants(static_cast<typename T::State const*>(nullptr), records);
    else
        static_assert(always_false<T>, "a payload type the description does not know");
}

} // namespace detail

template <class Payload>
PayloadJson describe_payload(PayloadRecords& records)
{
    return detail::describe_type<Payload>(records);
}

} // namespace brinkel
