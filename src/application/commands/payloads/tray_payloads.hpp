#pragma once

// The answer of the tray popover and the payload of the badge's event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "application/commands/payloads/build_payloads.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "domain/tray_snapshot.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

struct TraySnapshotDto {
    std::optional<std::string> org; // none until a workspace is chosen
    std::optional<std::string> project;
    std::uint32_t badge_count = 0;
    std::vector<PrListItemDto> pull_requests;
    std::vector<BuildDto> failed_builds;

    bool operator==(TraySnapshotDto const&) const = default;
};

// The payload of `pr-count-changed`.
struct PrCountPayload {
    std::uint32_t count = 0;

    bool operator==(PrCountPayload const&) const = default;
};

// `user_id` is the signed-in user's id, so the popover marks the same pull requests as
// awaiting the user's vote as the main window does.
TraySnapshotDto tray_snapshot_dto_from_state(TraySnapshot const& snapshot, std::string_view user_id);

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::TraySnapshotDto> {
    using R = commands::TraySnapshotDto;
    static constexpr std::string_view name = "TraySnapshotDto";
    static constexpr auto fields = std::tuple{
        field<&R::org>("org", Presence::optional),
        field<&R::project>("project", Presence::optional),
        field<&R::badge_count>("badgeCount", Presence::required),
        field<&R::pull_requests>("pullRequests", Presence::required),
        field<&R::failed_builds>("failedBuilds", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCountPayload> {
    using R = commands::PrCountPayload;
    static constexpr std::string_view name = "PrCountPayload";
    static constexpr auto fields = std::tuple{field<&R::count>("count", Presence::required)};
};

} // namespace brinkel::json
