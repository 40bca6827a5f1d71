/*
 * Carries out build operations as HTTP requests to Azure DevOps and turns the answers into domain
 * values through the build mappings. Each operation here first encodes the organisation and
 * project into a scope for the address, while the plain organisation name goes to the authorizer.
 * Reads pass through get_build_json and hand their failures back unchanged. Requeue and delete
 * make their own requests and translate a failed send into pipeline-specific error kinds.
 */
#include "infrastructure/ado/builds/ado_build_repository.hpp"

#include <utility>

#include <fmt/format.h>

#include "domain/white_space.hpp"
#include "infrastructure/ado/build_records.hpp"
#include "infrastructure/ado/builds/build_mapping.hpp"
#include "infrastructure/ado/builds/build_requests.hpp"

namespace brinkel::ado {

namespace {

// Equal to the 20 in the query of list_pipeline_runs, and holds even if the service sends more;
// change the two together.
constexpr std::size_t most_pipeline_runs = 20;

std::string run_path(std::uint32_t build_id) { return fmt::format("/_apis/build/builds/{}", build_id); }

// A branch without "refs/" is a branch under "refs/heads/".
std::string full_ref(std::string_view trimmed_branch)
{
    // "refs/tags/v1" passes unchanged, while "main" becomes "refs/heads/main".
    if (trimmed_branch.size() >= 5 && trimmed_branch.starts_with("refs/"))
        return std::string(trimmed_branch);
    return fmt::format("refs/heads/{}", trimmed_branch);
}

// Absent, empty and white-space texts count alike as no text.
bool has_text(std::optional<std::string> const& text) { return text && !is_blank(*text); }

// Dereferences the definition and the branch without a test, so the caller must have checked both,
// as requeue_build does.
nlohmann::json requeue_body(BuildEntry const& source)
{
    nlohmann::json body = {
        {"definition", {{"id", source.definition->id}}},
        {"sourceBranch", *source.source_branch},
    };
    // Optional members are left out of the body when they have nothing to say, instead of being
    // sent blank or null.
    if (has_text(source.source_version))
        body["sourceVersion"] = *source.source_version;
    if (has_text(source.parameters))
        body["parameters"] = *source.parameters;
    // This one goes in as a nested JSON value, while "parameters" above is sent as a string.
    if (source.template_parameters && !source.template_parameters->is_null())
        body["templateParameters"] = *source.template_parameters;
    return body;
}

// Takes failures of both the send and the reading of its answer. Kinds not listed pass through
// unchanged, so sign-in or network errors keep their meaning.
AppError requeue_failure(AppError error)
{
    switch (error.kind()) {
    case AppErrorKind::ado_bad_request:
    case AppErrorKind::mapping_failed: return AppError(AppErrorKind::pipeline_requeue_rejected);
    case AppErrorKind::vote_conflict: return AppError(AppErrorKind::pipeline_requeue_conflict);
    default: return error;
    }
}

// Differs from requeue_failure: forbidden and not found get kinds of their own, and a bad request
// counts as a conflict.
AppError delete_failure(AppError error)
{
    switch (error.kind()) {
    case AppErrorKind::ado_forbidden: return AppError(AppErrorKind::pipeline_delete_forbidden);
    case AppErrorKind::ado_not_found: return AppError(AppErrorKind::pipeline_delete_not_found);
    case AppErrorKind::ado_bad_request:
    case AppErrorKind::vote_conflict: return AppError(AppErrorKind::pipeline_delete_conflict);
    default: return error;
    }
}

// One build for each entry, in the service's order.
std::vector<Build> builds_from(std::vector<BuildEntry> const& entries, EncodedBuildScope const& scope)
{
    std::vector<Build> builds;
    builds.reserve(entries.size());
    for (auto const& entry : entries)
        builds.push_back(build_from_entry(entry, scope.org, scope.project));
    return builds;
}

} // namespace

// The authorizer must not be null, since the operations dereference it without a test.
AdoBuildRepository::AdoBuildRepository(AdoClientConfig config, std::shared_ptr<RequestAuthorizer> authorizer)
    : config_(std::move(config)), authorizer_(std::move(authorizer))
{
}

Result<std::vector<Build>> AdoBuildRepository::list_pipeline_runs(
    std::string_view org, std::string_view project, std::uint32_t pipeline_id)
{
    auto const scope = encode_build_scope(org, project);
    auto const page = TRY(get_build_json<BuildListResponse>(config_, *authorizer_, org, scope,
        {fmt::format("/_apis/build/builds?definitions={}&maxBuildsPerDefinition=20&$top=20"
                     "&queryOrder=queueTimeDescending",
                     pipeline_id)}));
    std::vector<Build> runs;
    for (auto const& entry : page.value) {
        if (runs.size() == most_pipeline_runs)
            break;
        // Checked again here despite the query: entries of another pipeline or without a
        // definition are dropped, and do not use up the cap.
        if (entry.definition && entry.definition->id == pipeline_id)
            runs.push_back(build_from_entry(entry, scope.org, scope.project));
    }
    return runs;
}

Result<std::vector<Build>> AdoBuildRepository::list_builds(
    std::string_view org, std::string_view project, std::optional<std::string_view> branch)
{
    auto const scope = encode_build_scope(org, project);
    std::string path = "/_apis/build/builds";
    // A blank branch means no filter, like an absent one. Trimming comes first so that " main "
    // gives "refs/heads/main", and encoding last so that it covers the added prefix too.
    if (branch && !is_blank(*branch))
        path += fmt::format("?branchName={}", percent_encode_segment(full_ref(trim_white_space(*branch))));
    auto const page = TRY(get_build_json<BuildListResponse>(config_, *authorizer_, org, scope, {std::move(path)}));
    return builds_from(page.value, scope);
}

Result<Build> AdoBuildRepository::get_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    auto const scope = encode_build_scope(org, project);
    auto const entry = TRY(get_build_json<BuildEntry>(config_, *authorizer_, org, scope, {run_path(build_id)}));
    return build_from_entry(entry, scope.org, scope.project);
}

Result<BuildTimeline> AdoBuildRepository::get_build_timeline(
    std::string_view org, std::string_view project, std::uint32_t build_id)
{
    auto const scope = encode_build_scope(org, project);
    auto const response = TRY(get_build_json<TimelineResponse>(
        config_, *authorizer_, org, scope, {run_path(build_id) + "/timeline"}));
    // The id is passed along because TimelineResponse carries none.
    return build_timeline_from_response(response, build_id);
}

Result<Build> AdoBuildRepository::requeue_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    auto const scope = encode_build_scope(org, project);
    // The old run is read first, since the new one is made from its definition, branch, version
    // and parameters.
    auto const source = TRY(get_build_json<BuildEntry>(config_, *authorizer_, org, scope, {run_path(build_id)}));
    if (!source.definition)
        return std::unexpected(AppError(AppErrorKind::pipeline_requeue_rejected));
    // An absent status is unequal to the word, so it ends here as a conflict too.
    if (source.status != "completed")
        return std::unexpected(AppError(AppErrorKind::pipeline_requeue_conflict));
    if (!has_text(source.source_branch))
        return std::unexpected(AppError(AppErrorKind::pipeline_requeue_rejected));

    // Asked for anew after the read, so the post does not reuse the header of the earlier request.
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto request = http::http_request(http::HttpMethod::post, build_api_url(scope, "/_apis/build/builds"),
                                      std::move(header));
    request = http::http_request_push_header(std::move(request), "Accept", "application/json");
    request = http::http_request_set_json_body(std::move(request), requeue_body(source));
    auto response = ado_send_once(config_, std::move(request));
    if (!response)
        return std::unexpected(requeue_failure(std::move(response.error())));
    auto queued = json::parse_response_body<BuildEntry>(response->body);
    if (!queued)
        return std::unexpected(requeue_failure(std::move(queued.error())));
    // Mapped from the answer to the post, so the id is that of the newly queued run and not
    // build_id.
    return build_from_entry(*queued, scope.org, scope.project);
}

Status AdoBuildRepository::delete_build(std::string_view org, std::string_view project, std::uint32_t build_id)
{
    auto const scope = encode_build_scope(org, project);
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto request = http::http_request(http::HttpMethod::delete_, build_api_url(scope, run_path(build_id)),
                                      std::move(header));
    request = http::http_request_push_header(std::move(request), "Accept", "application/json");
    auto response = ado_send_once(config_, std::move(request));
    if (!response)
        return std::unexpected(delete_failure(std::move(response.error())));
    // Success rests on the send alone; the body of the answer is not read.
    return {};
}

} // namespace brinkel::ado
