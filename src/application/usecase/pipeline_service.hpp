#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/build_repository.hpp"

namespace brinkel {

// The pipeline commands' use cases over the cache-backed build repository. The
// organisation and project are only tested for blankness; the repository receives them
// exactly as given.
class PipelineService {
public:
    explicit PipelineService(std::shared_ptr<BuildRepository> repository) : repository_(std::move(repository)) { }

    Result<std::vector<Pipeline>> list_pipelines(std::string_view org, std::string_view project);
    Result<std::vector<Build>> list_pipeline_runs(std::string_view org, std::string_view project, std::uint32_t pipeline_id);
    // No test at all: a blank organisation reaches the repository too.
    Result<std::vector<Build>> list_builds(std::string_view org, std::string_view project,
                                           std::optional<std::string> const& branch);
    Result<BuildTimeline> get_build_timeline(std::string_view org, std::string_view project, std::uint32_t build_id);
    // Reads the run and its timeline afresh and shows only a failed task's log of a failed
    // run. One preview runs at a time in the whole program.
    Result<BuildLogPreview> get_failure_log_preview(std::string_view org, std::string_view project,
                                                    std::uint32_t build_id, std::string_view record_id);
    Result<Build> requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id);
    // Only a completed run is deleted; the run is read first.
    Status delete_build(std::string_view org, std::string_view project, std::uint32_t build_id);

private:
    std::shared_ptr<BuildRepository> repository_;
    std::mutex preview_lock_;
};

} // namespace brinkel
