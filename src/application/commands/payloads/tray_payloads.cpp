/*
 * Builds the popover's answer from a snapshot with the shared list helpers; of its parts, only the
 * pull requests depend on user_id.
 */
#include "application/commands/payloads/tray_payloads.hpp"

#include "application/commands/payloads/list_helpers.hpp"

namespace brinkel::commands {

TraySnapshotDto tray_snapshot_dto_from_state(TraySnapshot const& snapshot, std::string_view user_id)
{
    // Positional, so the order must match TraySnapshotDto's members.
    return {
        snapshot.org,
        snapshot.project,
        snapshot.badge_count,
        collect_pr_list_item_dtos(snapshot.pull_requests, user_id),
        collect_build_dtos(snapshot.failed_builds),
    };
}

} // namespace brinkel::commands
