/*
 * Picks the failure's own text, or the general message when that text is empty.
 */
#include "application/usecase/opener_failure.hpp"

namespace brinkel {

std::string opener_failure_cause(AppError const& failure)
{
    std::string cause(failure.text());
    if (cause.empty())
        cause = app_error_message(failure);
    return cause;
}

} // namespace brinkel
