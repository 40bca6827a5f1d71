/*
 * Describes what the pipeline and build watching commands take, as plain structs plus key lists
 * that `read_command_args` reads through. Identifiers and names are required, while the branch
 * filter and all of the watch target arguments may be left out. The order within each list settles
 * which failure the front end sees when several arguments are wrong.
 */
#pragma once

// Arguments of the pipeline and build watching commands, in reading order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/commands/args/argument_list.hpp"
#include "application/commands/args/settings_records.hpp"

namespace brinkel {

// delete_build, get_build_timeline, requeue_build
struct BuildArgs {
    std::string org;
    std::string project;
    // The 0 just initialises the member; a call without `buildId` fails, so a 0 seen by the
    // command was sent by the front end.
    std::uint32_t build_id = 0;
};

// get_failure_log_preview
struct FailureLogPreviewArgs {
    std::string org;
    std::string project;
    std::uint32_t build_id = 0;
    std::string record_id;
};

// list_builds
struct ListBuildsArgs {
    std::string org;
    std::string project;
    // Absent or null gives none; an empty string is passed on as a branch value, not turned into
    // none.
    std::optional<std::string> branch;
};

// list_pipeline_runs
struct ListPipelineRunsArgs {
    std::string org;
    std::string project;
    std::uint32_t pipeline_id = 0;
};

// set_watch_targets: no list is not the same as an empty list.
struct SetWatchTargetsArgs {
    // A missing key or null leaves this none, while `[]` gives a vector with no elements. Test the
    // optional before the vector's size, or the two cases merge.
    std::optional<std::vector<WatchTargetDto>> targets;
    std::optional<std::string> org;
    std::optional<std::string> project;
    std::optional<std::string> branch;
};

template <>
struct ArgumentTraits<BuildArgs> {
    using A = BuildArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::build_id>("buildId"),
    };
};

template <>
struct ArgumentTraits<FailureLogPreviewArgs> {
    using A = FailureLogPreviewArgs;
    // With {"org": "a", "project": "b"} the reading stops at `buildId`, and the missing `recordId`
    // goes unmentioned.
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::build_id>("buildId"),
        argument<&A::record_id>("recordId"),
    };
};

template <>
struct ArgumentTraits<ListBuildsArgs> {
    using A = ListBuildsArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::branch>("branch"),
    };
};

template <>
struct ArgumentTraits<ListPipelineRunsArgs> {
    using A = ListPipelineRunsArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::pipeline_id>("pipelineId"),
    };
};

template <>
struct ArgumentTraits<SetWatchTargetsArgs> {
    using A = SetWatchTargetsArgs;
    // As all four are optional, an empty object reads successfully; a present but malformed
    // `targets` still fails, and the other three are then not read.
    static constexpr auto arguments = std::tuple{
        argument<&A::targets>("targets"),
        argument<&A::org>("org"),
        argument<&A::project>("project"),
        argument<&A::branch>("branch"),
    };
};

} // namespace brinkel
