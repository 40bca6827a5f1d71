#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/build.hpp"
#include "support/result.hpp"

namespace brinkel {

// The way to Azure DevOps builds for the pipeline commands and the poll loop. One object
// serves every task at once, so implementations are safe to call from several threads.
// Texts are borrowed for the call; the arguments are not checked here (the commands do).
class BuildRepository {
public:
    virtual ~BuildRepository() = default;

    // Sorted by name, each with its latest or active run.
    virtual Result<std::vector<Pipeline>> list_pipelines(std::string_view org, std::string_view project) = 0;
    virtual Result<std::vector<Build>> list_pipeline_runs(
        std::string_view org, std::string_view project, std::uint32_t pipeline_id) = 0;
    // No branch, or a blank one: the runs of every branch.
    virtual Result<std::vector<Build>> list_builds(
        std::string_view org, std::string_view project, std::optional<std::string_view> branch) = 0;
    virtual Result<Build> get_build(std::string_view org, std::string_view project, std::uint32_t build_id) = 0;
    virtual Result<BuildTimeline> get_build_timeline(
        std::string_view org, std::string_view project, std::uint32_t build_id) = 0;
    virtual Result<BuildLogPreview> get_failure_log_preview(std::string_view org, std::string_view project,
        std::uint32_t build_id, std::uint32_t log_id, std::string_view record_id) = 0;
    // The new run.
    virtual Result<Build> requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id) = 0;
    virtual Status delete_build(std::string_view org, std::string_view project, std::uint32_t build_id) = 0;
    // Only a decorator that keeps build lists has anything to drop.
    virtual Status invalidate_pipeline_cache(std::string_view /*org*/) { return {}; }
};

} // namespace brinkel
