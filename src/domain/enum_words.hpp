#pragma once

// Every enumeration is written as one word per member; the member's code (its place in
// declared order) indexes its word table, EnumTraits<E>::words. These lookups walk that
// table, so a new member is one new word and nothing else.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/json/record.hpp"

namespace brinkel {

template <json::DeclaredEnum E>
constexpr std::string_view word_of(E member)
{
    return json::EnumTraits<E>::words[static_cast<std::size_t>(member)];
}

template <json::DeclaredEnum E>
constexpr std::optional<E> find_word(std::string_view word)
{
    constexpr auto const& words = json::EnumTraits<E>::words;
    for (std::size_t code = 0; code < words.size(); ++code) {
        if (words[code] == word)
            return static_cast<E>(code);
    }
    return std::nullopt;
}

// "unknown variant `{word}`, expected ..." with the words in code order.
std::string unknown_word_message(std::string_view word, std::span<std::string_view const> words);

// The strict lookup of cache rows, stored documents and IPC arguments: exact words only.
template <json::DeclaredEnum E>
std::expected<E, std::string> parse_word(std::string_view word)
{
    if (auto member = find_word<E>(word))
        return *member;
    return std::unexpected(unknown_word_message(word, json::EnumTraits<E>::words));
}

// The lenient lookup of stored preferences: anything that is not a word is the first member.
template <json::DeclaredEnum E>
constexpr E parse_word_or_first(std::string_view word)
{
    return find_word<E>(word).value_or(static_cast<E>(0));
}

// One row of a mapping from a word the service sends to a member.
template <class E>
struct ServiceWord {
    std::string_view text;
    E member;
};

template <class E>
constexpr std::optional<E> find_service_word(std::span<ServiceWord<E> const> table, std::string_view text)
{
    for (auto const& row : table) {
        if (row.text == text)
            return row.member;
    }
    return std::nullopt;
}

} // namespace brinkel
