#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brinkel::testing {

// `piece` written `times` times over: long names, bodies and titles for the limits.
inline std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out.append(piece);
    return out;
}

} // namespace brinkel::testing
