#pragma once

#include <span>

#include "application/commands/command_call.hpp"

namespace brinkel {

// list_pull_requests, refresh_pull_requests, get_pr_sidebar_summary.
std::span<CommandBinding const> pr_list_command_bindings();

} // namespace brinkel
