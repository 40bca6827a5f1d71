#pragma once

// The last known state of builds, kept so that a restart does not notify twice.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "domain/build_enums.hpp"
#include "support/result.hpp"

namespace brinkel {

struct BuildSnapshot {
    std::uint32_t build_id = 0;
    std::uint32_t pipeline_id = 0;
    BuildRunStatus status = BuildRunStatus::not_started;
    std::optional<BuildResult> result;
    bool notified = false;

    bool operator==(BuildSnapshot const&) const = default;
};

class BuildSnapshotStore {
public:
    virtual ~BuildSnapshotStore() = default;
    virtual Result<std::vector<BuildSnapshot>> load_build_snapshots() = 0;
    virtual Status save_build_snapshot(BuildSnapshot const& snapshot) = 0;
    // The tracker forgets builds beyond the ones it keeps; so does the table.
    virtual Status forget_build_snapshots(std::span<std::uint32_t const> build_ids) = 0;
    // What one poll cycle changed, written together (one transaction where there is one).
    virtual Status save_build_snapshots(std::span<BuildSnapshot const> saved, std::span<std::uint32_t const> forgotten) = 0;
};

} // namespace brinkel
