#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The pipeline pages and build watching. Each body's row is in lib/command_catalog.cpp.
CommandOutcome list_pipelines_command(CommandCall const& call);
CommandOutcome list_pipeline_runs_command(CommandCall const& call);
CommandOutcome list_builds_command(CommandCall const& call);
CommandOutcome get_build_timeline_command(CommandCall const& call);
CommandOutcome get_failure_log_preview_command(CommandCall const& call);
CommandOutcome requeue_build_command(CommandCall const& call);
CommandOutcome delete_build_command(CommandCall const& call);
CommandOutcome set_watch_targets_command(CommandCall const& call);

} // namespace brinkel
