/*
 * Input tests for use cases; each returns an empty success or a MAPPING_FAILED error whose Korean
 * message carries the caller's name for the value.
 */
#include "application/usecase/input_checks.hpp"

#include <fmt/format.h>

#include "domain/white_space.hpp"

namespace brinkel {

Status require_not_blank(std::string_view value, std::string_view name)
{
    if (is_blank(value))
        return std::unexpected(AppError::mapping_failed(fmt::format("{} 값이 비어 있습니다", name)));
    return {};
}

Status require_positive(std::uint64_t value, std::string_view name)
{
    if (value == 0)
        return std::unexpected(AppError::mapping_failed(fmt::format("{} 값은 0보다 커야 합니다", name)));
    return {};
}

} // namespace brinkel
