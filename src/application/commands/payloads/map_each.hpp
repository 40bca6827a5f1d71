#pragma once

#include <span>
#include <vector>

namespace brinkel::commands {

// The payload of every element of a list, in list order.
template <class Out, class In, class Map>
std::vector<Out> map_each(std::span<In const> items, Map map)
{
    std::vector<Out> out;
    out.reserve(items.size());
    for (auto const& item : items)
        out.push_back(map(item));
    return out;
}

} // namespace brinkel::commands
