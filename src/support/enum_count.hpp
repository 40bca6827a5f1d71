#pragma once

// The number of an enumeration's members, counted by the compiler rather than written
// down, so that a table indexed by member can be checked against it at compile time.

#include <cstddef>
#include <string_view>
#include <utility>

namespace brinkel {

namespace enum_count_detail {

// g++ spells a value that names an enumerator as its name ("E::member") and any other
// value as a cast ("(E)3"). Not consteval: g++ 12 rejects the pack expansion below then.
template <auto Value>
constexpr bool names_an_enumerator()
{
    std::string_view const signature = __PRETTY_FUNCTION__;
    std::string_view const marker = "Value = ";
    auto const at = signature.find(marker);
    return at != std::string_view::npos && signature[at + marker.size()] != '(';
}

inline constexpr std::size_t probed_codes = 64;

template <class E, std::size_t... Codes>
constexpr std::size_t count_from_zero(std::index_sequence<Codes...>)
{
    bool const named[] = {names_an_enumerator<static_cast<E>(Codes)>()...};
    std::size_t count = 0;
    while (count < sizeof...(Codes) && named[count])
        ++count;
    return count;
}

} // namespace enum_count_detail

// Members are numbered 0, 1, 2, ... in declared order, as every word table assumes.
template <class E>
inline constexpr std::size_t enumerator_count =
    enum_count_detail::count_from_zero<E>(std::make_index_sequence<enum_count_detail::probed_codes>{});

} // namespace brinkel
