#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/build.hpp"
#include "domain/pull_request.hpp"

namespace brinkel {

// The organisation and project the tray summarises, both non-blank, kept as the front end
// sent them.
struct TrayWorkspace {
    std::string org;
    std::string project;

    bool operator==(TrayWorkspace const&) const = default;
};

// What the tray popover shows: the workspace it follows, the badge's number, the pull
// requests awaiting the user and the failed builds.
struct TraySnapshot {
    std::optional<std::string> org; // none until a workspace is chosen
    std::optional<std::string> project;
    std::uint32_t badge_count = 0;
    std::vector<PullRequest> pull_requests;
    std::vector<Build> failed_builds;

    bool operator==(TraySnapshot const&) const = default;
};

} // namespace brinkel
