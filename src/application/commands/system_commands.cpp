#include "application/commands/system_commands.hpp"

#include <string>

#include "application/commands/payloads/settings_payloads.hpp"
#include "application/usecase/product_identity.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

constexpr std::string_view build_number = "26092201";
constexpr std::string_view release_channel = "stable";
constexpr std::string_view architecture = "domain-core";

} // namespace

// Fixed when the program is built: it reads no state, so it answers even before setup.
CommandOutcome app_info_command(CommandCall const&)
{
    commands::AppInfoDto const info{std::string(product_name), std::string(running_version()), std::string(build_number),
                                    std::string(release_channel), std::string(architecture)};
    return json::write_json(info);
}

} // namespace brinkel
