#pragma once

#include "application/commands/command_call.hpp"
#include "domain/front_end_enums.hpp"
#include "domain/pr_repository_enums.hpp"

namespace brinkel {

// The pull request list and the sidebar counts. Each body's row is in lib/command_catalog.cpp.
CommandOutcome list_pull_requests_command(CommandCall const& call);
CommandOutcome refresh_pull_requests_command(CommandCall const& call);
CommandOutcome get_pr_sidebar_summary_command(CommandCall const& call);

// The front end's tab word as the repository's list filter.
PrListFilter list_filter_from(PrFilterDto filter);

} // namespace brinkel
