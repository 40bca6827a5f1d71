#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/build_repository.hpp"
#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/request_authorizer.hpp"

namespace brinkel::ado {

// The build repository over the Azure DevOps REST API. The organisation and project are
// percent-encoded into every path. Reads go through the retrying send; requeue and delete
// are sent once, since a retried requeue queues several runs and a retried delete reports
// "not found" for a success. No session generation is checked after a request.
class AdoBuildRepository final : public BuildRepository {
public:
    AdoBuildRepository(AdoClientConfig config, std::shared_ptr<RequestAuthorizer> authorizer);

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

private:
    AdoClientConfig config_;
    std::shared_ptr<RequestAuthorizer> authorizer_;
};

} // namespace brinkel::ado
