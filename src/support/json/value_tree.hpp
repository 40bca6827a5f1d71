#pragma once

// JSON text into a value tree that keeps what the tree's own parser would lose: an integer
// literal beyond the 64-bit limits stays its text (the tree's parser makes it a float, and
// the reader would then name it a floating point number).

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brinkel::json {

// The binary subtype that marks such an integer in a tree; its bytes are the literal.
inline constexpr std::uint8_t big_integer_subtype = 0x42;

// Arrays and objects nest at most this deep in a tree, as in a message of the page: past it
// the text is refused, so that a tree costs a bounded multiple of its text whatever it holds.
inline constexpr std::size_t max_tree_depth = 128;

// None when the text is not one JSON value with nothing but JSON white space after it, or
// nests deeper than max_tree_depth.
std::optional<nlohmann::json> parse_value_tree(std::string_view text);

// The same judgement of the text, into the tree's own parser's value (an integer past the
// 64-bit limits becomes a float): for texts whose readers look only at texts and flags.
std::optional<nlohmann::json> parse_json_document(std::string_view text);

// The literal of an integer `parse_value_tree` kept as text, or none for any other value.
std::optional<std::string_view> big_integer_text(nlohmann::json const& value);

} // namespace brinkel::json
