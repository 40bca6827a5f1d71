#pragma once

#include <memory>

#include "domain/build_repository.hpp"
#include "infrastructure/cache/cache_manager.hpp"

namespace brinkel::cache {

// The build repository every service and the poll loop hold. The pipeline and run lists
// always ask the network first; the build list (the poll loop's) answers from a fresh
// stored copy; all three fall back to any stored copy while the network is offline. A
// successful requeue or delete drops the organisation's lists. The rest passes through.
class CachedBuildRepository final : public BuildRepository {
public:
    CachedBuildRepository(std::shared_ptr<BuildRepository> inner, std::shared_ptr<CacheManager> cache);

    Result<std::vector<Pipeline>> list_pipelines(std::string_view org, std::string_view project) override;
    Result<std::vector<Build>> list_pipeline_runs(
        std::string_view org, std::string_view project, std::uint32_t pipeline_id) override;
    Result<std::vector<Build>> list_builds(
        std::string_view org, std::string_view project, std::optional<std::string_view> branch) override;
    Result<Build> get_build(std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Result<BuildTimeline> get_build_timeline(
        std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Result<BuildLogPreview> get_failure_log_preview(std::string_view org, std::string_view project,
        std::uint32_t build_id, std::uint32_t log_id, std::string_view record_id) override;
    Result<Build> requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id) override;
    Status delete_build(std::string_view org, std::string_view project, std::uint32_t build_id) override;
    // The cached lists go first; the inner repository's answer is the result.
    Status invalidate_pipeline_cache(std::string_view org) override;

private:
    std::shared_ptr<BuildRepository> inner_;
    std::shared_ptr<CacheManager> cache_;
};

} // namespace brinkel::cache
