/*
 * Builds the error `Shell::capability` returns when a shell lacks the capability asked for.
 */
#include "platform/shell/shell.hpp"

#include <fmt/format.h>

namespace brinkel::platform {

AppError capability_not_available(std::string_view capability_name)
{
    return AppError::internal(fmt::format("the {} is not available in this shell", capability_name));
}

} // namespace brinkel::platform
