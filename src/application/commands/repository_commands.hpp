#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The repository view: listing, detail, branches, pull requests and pins. Each body's row is
// in lib/command_catalog.cpp.
CommandOutcome list_repositories_command(CommandCall const& call);
CommandOutcome get_repository_detail_command(CommandCall const& call);
CommandOutcome list_repository_branches_command(CommandCall const& call);
CommandOutcome list_repository_pull_requests_command(CommandCall const& call);
CommandOutcome get_repository_pins_command(CommandCall const& call);
CommandOutcome set_repository_pin_command(CommandCall const& call);
// The main window only.
CommandOutcome open_repository_web_command(CommandCall const& call);
CommandOutcome copy_repository_clone_url_command(CommandCall const& call);

} // namespace brinkel
