/*
 * Declares handlers that share one signature, taking a command call and giving back JSON text or a
 * failure.
 */
#pragma once

#include "application/commands/command_call.hpp"

namespace brinkel {

// The work item commands. Each body's row is in lib/command_catalog.cpp.
CommandOutcome list_work_items_command(CommandCall const& call);
// Same arguments and answer shape as list_work_items_command.
CommandOutcome refresh_work_items_command(CommandCall const& call);
CommandOutcome get_work_item_command(CommandCall const& call);
CommandOutcome list_work_item_comments_command(CommandCall const& call);
CommandOutcome add_work_item_comment_command(CommandCall const& call);
CommandOutcome list_work_item_updates_command(CommandCall const& call);
CommandOutcome list_work_item_links_command(CommandCall const& call);
// Needs the revision the caller expects as well as the new state.
CommandOutcome update_work_item_state_command(CommandCall const& call);
CommandOutcome resolve_work_item_relation_command(CommandCall const& call);
CommandOutcome preview_work_item_relation_command(CommandCall const& call);
// This and the two below are refused unless the call comes from the window labelled main; on
// success they answer null.
CommandOutcome open_work_item_relation_command(CommandCall const& call);
CommandOutcome open_confirmed_work_item_link_command(CommandCall const& call);
CommandOutcome open_work_item_web_command(CommandCall const& call);

} // namespace brinkel
