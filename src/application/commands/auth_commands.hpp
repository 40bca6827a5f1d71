#pragma once

#include <span>

#include "application/commands/command_call.hpp"

namespace brinkel {

// start_pkce_login, cancel_pkce_login, login_with_pat, get_account.
std::span<CommandBinding const> auth_command_bindings();

} // namespace brinkel
