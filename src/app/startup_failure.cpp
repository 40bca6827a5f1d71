/*
 * Words the start-up failure texts that `run` prints before it returns status 101, and compares a
 * configured identifier with the program's own, where letter case counts.
 */
#include "app/startup_failure.hpp"

#include <fmt/format.h>

#include "application/usecase/product_identity.hpp"

namespace brinkel {

bool app_identifier_matches(std::string_view configured_identifier)
{
    return configured_identifier.size() == app_identifier.size() && configured_identifier == app_identifier;
}

std::string setup_failure_text(std::string_view reason)
{
    return fmt::format("Failed to setup app: error encountered during setup hook: {}", reason);
}

std::string run_failure_text(std::string_view description)
{
    return fmt::format("error while running Brinkel: {}", description);
}

} // namespace brinkel
