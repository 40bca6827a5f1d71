#pragma once

#include <concepts>
#include <expected>
#include <type_traits>
#include <utility>

#include "support/app_error.hpp"

namespace brinkel {

// std::expected that must be looked at: g++ 12's std::expected is not [[nodiscard]], and an
// alias cannot be, so a dropped failure would pass silently.
template <class T, class E>
class [[nodiscard]] Fallible : public std::expected<T, E> {
public:
    using std::expected<T, E>::expected;
    using std::expected<T, E>::operator=;

    // A plain std::expected built elsewhere (a template, a library) converts.
    constexpr Fallible(std::expected<T, E> plain) : std::expected<T, E>(std::move(plain)) { }

    // g++ 12's std::expected compares with "any value" unconstrained, so for a derived class
    // it would take a Fallible, or an unexpected, for the value. These match exactly instead.
    template <std::same_as<Fallible> Same>
    friend constexpr bool operator==(Same const& a, Same const& b)
    {
        return plain(a) == plain(b);
    }

    template <class G>
    friend constexpr bool operator==(Fallible const& a, std::unexpected<G> const& b)
    {
        return plain(a) == b;
    }

    template <class U>
        requires(!std::is_void_v<T> && !std::derived_from<U, std::expected<T, E>>)
    friend constexpr bool operator==(Fallible const& a, U const& value)
    {
        return plain(a) == value;
    }

private:
    static constexpr std::expected<T, E> const& plain(Fallible const& self) { return self; }
};

// Every fallible operation of the back end yields its value or an AppError.
template <class T>
using Result = Fallible<T, AppError>;

using Status = Result<void>;

} // namespace brinkel

// Unwraps an expected-like value or returns its error from the enclosing function.
// A GNU statement expression: the happy path stays one straight line at the call site.
#define TRY(...)                                                                      \
    __extension__({                                                                   \
        auto&& brinkel_try_value_ = (__VA_ARGS__);                                    \
        if (!brinkel_try_value_)                                                      \
            return std::unexpected(std::move(brinkel_try_value_).error());            \
        std::move(brinkel_try_value_).value();                                        \
    })
