#pragma once

#include <string_view>

#include "support/json/record.hpp"
#include "support/result.hpp"

namespace brinkel::json {

// The one decoding step for every service answer: a body that does not read becomes
// MAPPING_FAILED carrying the reader's text and position; nothing of it is used.
template <DeclaredRecord R>
Result<R> parse_response_body(std::string_view body)
{
    auto record = read_record<R>(body);
    if (!record)
        return std::unexpected(AppError::mapping_failed(record.error().display()));
    return std::move(*record);
}

} // namespace brinkel::json
