#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace brinkel {

// Equal when only the ASCII letters A to Z differ in case; every other byte must match.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// From `position` on, a copy of the next element whose name (`name_of`) matches `wanted`;
// `position` is left after it, or at the end when none is left. Call again for the next.
template <class Element, class NameOf>
std::optional<Element> find_next_by_name_ignoring_ascii_case(std::span<Element const> list, std::size_t& position,
                                                             std::string_view wanted, NameOf name_of)
{
    while (position < list.size()) {
        Element const& element = list[position++];
        if (equals_ignoring_ascii_case(std::string_view(name_of(element)), wanted))
            return element;
    }
    return std::nullopt;
}

} // namespace brinkel
