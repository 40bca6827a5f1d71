#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// Sign-in. Each body's row is in lib/command_catalog.cpp.
CommandOutcome get_account_command(CommandCall const& call);
CommandOutcome login_with_pat_command(CommandCall const& call);
CommandOutcome start_pkce_login_command(CommandCall const& call);
CommandOutcome cancel_pkce_login_command(CommandCall const& call);
// Sign-out of one organisation or of everything.
CommandOutcome logout_command(CommandCall const& call);

} // namespace brinkel
