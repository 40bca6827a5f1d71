#pragma once

// The records of the pipelines views and of build watching.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/build_enums.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// One run of a pipeline.
struct Build {
    std::uint32_t id = 0;
    std::uint32_t pipeline_id = 0; // 0 when the service named no definition
    std::string pipeline_name;
    std::string build_number; // the service's, unchanged
    std::string branch;       // without one leading "refs/heads/"; empty when the run has none
    BuildRunStatus status = BuildRunStatus::not_started;
    std::optional<BuildResult> result;
    std::optional<UtcInstant> started_at;
    std::optional<UtcInstant> finished_at;
    std::string web_url;

    bool operator==(Build const&) const = default;
};

// A build definition with the run the pipelines view shows for it.
struct Pipeline {
    std::uint32_t id = 0;
    std::string name;
    std::string project; // as the listing was asked for
    std::string path;    // "\" for the root folder
    PipelineQueueStatus queue_status = PipelineQueueStatus::unknown;
    std::string web_url;
    std::optional<Build> latest_build;

    bool operator==(Pipeline const&) const = default;
};

// One stage, job or task of a run.
struct TimelineRecord {
    std::string id;
    std::optional<std::string> parent_id; // the nearest kept ancestor; none for a root
    TimelineRecordKind kind = TimelineRecordKind::stage;
    std::string name; // trimmed
    TimelineRecordState state = TimelineRecordState::pending;
    std::optional<TimelineRecordResult> result;
    std::optional<std::int32_t> order;
    std::optional<UtcInstant> started_at;
    std::optional<UtcInstant> finished_at;
    std::optional<std::uint32_t> log_id;

    bool operator==(TimelineRecord const&) const = default;
};

struct BuildTimeline {
    std::uint32_t build_id = 0; // the run asked for, not read from the answer
    std::optional<UtcInstant> changed_at;
    std::vector<TimelineRecord> records; // in timeline order

    bool operator==(BuildTimeline const&) const = default;
};

// The cleaned, redacted tail of one task log. The line numbers stay below 2^53, so the
// front end holds them exactly.
struct BuildLogPreview {
    std::uint32_t build_id = 0;
    std::string record_id;
    std::vector<std::string> lines; // oldest first
    std::uint64_t start_line = 0;
    std::uint64_t end_line = 0;
    std::uint64_t total_line_count = 0;
    bool truncated = false;
    bool redacted = false;

    bool operator==(BuildLogPreview const&) const = default;
};

} // namespace brinkel
