#pragma once

#include <expected>
#include <utility>

#include "support/app_error.hpp"

namespace brinkel {

// Every fallible operation of the back end yields its value or an AppError.
template <class T>
using Result = std::expected<T, AppError>;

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
