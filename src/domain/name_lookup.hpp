#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "support/ascii_case.hpp"

namespace brinkel {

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
