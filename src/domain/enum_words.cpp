/*
 * Builds the error text for a word missing from an enumeration's table, listing the accepted
 * words.
 */
#include "domain/enum_words.hpp"

#include <fmt/format.h>

#include "support/json/read_error.hpp"

namespace brinkel {

std::string unknown_word_message(std::string_view word, std::span<std::string_view const> words)
{
    return fmt::format("unknown variant `{}`, expected {}", word, json::one_of(words));
}

} // namespace brinkel
