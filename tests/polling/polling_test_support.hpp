/*
 * Test doubles that keep what they are handed in public fields, plus a builder of sample builds.
 * The notifier and the emitter lock around their own methods, so one thread may report to them
 * while another reads through taken() or ids(). The snapshot store takes no lock, and its saves,
 * forgets and loads all work on the same vector of rows.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/build_snapshot_store.hpp"
#include "polling/build_notification.hpp"

namespace brinkel::testing {

class RecordingNotifier final : public BuildNotifier {
public:
    Status notify(BuildNotification notification) override
    {
        std::lock_guard lock(mutex);
        shown.push_back(std::move(notification));
        // Checked after the notification is recorded, so a refused attempt still shows up in
        // taken().
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
    std::vector<BuildNotification> taken()
    {
        std::lock_guard lock(mutex);
        // Leaves the list empty, so the next call returns only what arrived since this one.
        return std::exchange(shown, {});
    }

    std::mutex mutex;
    std::vector<BuildNotification> shown;
    std::optional<AppError> failure;
};

class RecordingEmitter final : public BuildStatusEmitter {
public:
    void emit(Build const& build) override
    {
        std::lock_guard lock(mutex);
        emitted.push_back(build.id);
    }
    std::vector<std::uint32_t> ids()
    {
        std::lock_guard lock(mutex);
        return emitted;
    }

    std::mutex mutex;
    std::vector<std::uint32_t> emitted;
};

// Loads by build id, as the table does (the id is its rowid): nothing there says in which
// order the builds were first seen.
class MemorySnapshotStore final : public BuildSnapshotStore {
public:
    Result<std::vector<BuildSnapshot>> load_build_snapshots() override
    {
        if (load_failure)
            return std::unexpected(*load_failure);
        auto loaded = rows;
        // Sorts the copy and leaves rows in insertion order: rows saved as 7, 3 load as 3, 7.
        std::ranges::sort(loaded, {}, &BuildSnapshot::build_id);
        return loaded;
    }
    Status save_build_snapshot(BuildSnapshot const& snapshot) override
    {
        ++saves;
        for (auto& row : rows) {
            if (row.build_id == snapshot.build_id) {
                row = snapshot;
                return {};
            }
        }
        rows.push_back(snapshot);
        return {};
    }
    Status forget_build_snapshots(std::span<std::uint32_t const> build_ids) override
    {
        std::erase_if(rows, [&](BuildSnapshot const& row) {
            return std::find(build_ids.begin(), build_ids.end(), row.build_id) != build_ids.end();
        });
        return {};
    }

    Status save_build_snapshots(std::span<BuildSnapshot const> saved, std::span<std::uint32_t const> forgotten) override
    {
        ++batches;
        // Goes through the single save, so a batch of two raises saves by 2 and batches by 1.
        // Forgetting comes last: an id in both lists ends up absent.
        for (auto const& snapshot : saved)
            (void)save_build_snapshot(snapshot);
        return forget_build_snapshots(forgotten);
    }

    std::vector<BuildSnapshot> rows;
    std::optional<AppError> load_failure;
    int saves = 0;
    int batches = 0; // calls of the one-transaction write
};

inline Build build_of(std::uint32_t id, BuildRunStatus status, std::optional<BuildResult> result = std::nullopt,
                      std::uint32_t pipeline_id = 3, std::string branch = "main")
{
    Build build;
    build.id = id;
    build.pipeline_id = pipeline_id;
    build.pipeline_name = "CI";
    // Id 7 gives "20240501.7", so builds with different ids also differ in number.
    build.build_number = "20240501." + std::to_string(id);
    build.branch = std::move(branch);
    build.status = status;
    build.result = result;
    return build;
}

} // namespace brinkel::testing
