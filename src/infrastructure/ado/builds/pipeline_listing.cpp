/*
 * Lists a project's pipelines, each with the build to show for it. The definitions are read first,
 * page by page, into a map by id; then the active runs are read in full, and the first one met for
 * a known definition replaces the build that came with it. Both listings go through read_pages,
 * and an error in either ends the call without a partial list. The map has no order of its own, so
 * the result is sorted at the end.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "infrastructure/ado/build_records.hpp"
#include "infrastructure/ado/builds/ado_build_repository.hpp"
#include "infrastructure/ado/builds/build_mapping.hpp"
#include "infrastructure/ado/builds/build_requests.hpp"
#include "infrastructure/http/service_endpoints.hpp"

namespace brinkel::ado {

namespace {

constexpr std::string_view definitions_path =
    "/_apis/build/definitions?includeLatestBuilds=true&queryOrder=definitionNameAscending";
// list_pipelines relies on the descending queue time in this query to choose the run it shows.
constexpr std::string_view active_runs_path =
    "/_apis/build/builds?statusFilter=notStarted%2CinProgress%2Ccancelling&queryOrder=queueTimeDescending&$top=1000";

// Every page of one paged collection, in order. The service's own paging has no end of
// its own but a token it sent before, which ends the whole listing as an error.
template <class Page, class OnPage>
Status read_pages(AdoClientConfig const& config, RequestAuthorizer& authorizer, std::string_view org,
                  EncodedBuildScope const& scope, std::string_view path, std::string_view repeated_text,
                  OnPage&& on_page)
{
    std::unordered_set<std::string> followed;
    std::optional<std::string> token;
    for (;;) {
        // Built anew for each page, since the request is moved into the send. The first one
        // carries no continuation token.
        BuildGet get(std::string{path});
        get.continuation_token = token;
        auto response = TRY(send_build_get(config, authorizer, org, scope, std::move(get)));
        auto page = TRY(json::parse_response_body<Page>(response.body));
        // The page is handed over before its token is examined, so the last page counts too. If a
        // later page fails, on_page has already run for the earlier ones and the caller must
        // discard what it gathered.
        on_page(std::move(page));
        if (!response.continuation_token || response.continuation_token->empty())
            return {};
        // With tokens A, B, A the third answer ends the listing, because A is already in the set.
        // The set takes a copy, which leaves the token free to be moved below.
        if (!followed.insert(*response.continuation_token).second)
            return std::unexpected(AppError::mapping_failed(std::string(repeated_text)));
        token = std::move(response.continuation_token);
    }
}

Pipeline pipeline_from_entry(PipelineEntry const& entry, std::string_view project, EncodedBuildScope const& scope)
{
    Pipeline pipeline;
    pipeline.id = entry.id;
    pipeline.name = entry.name;
    pipeline.project = std::string(project);
    // An empty path becomes a single backslash.
    pipeline.path = entry.path.empty() ? "\\" : entry.path;
    pipeline.queue_status = pipeline_queue_status_from_service(entry.queue_status);
    if (entry.links && entry.links->web && entry.links->web->href)
        pipeline.web_url = *entry.links->web->href;
    else
        pipeline.web_url = fmt::format("{}{}/{}/_build?definitionId={}", http::service_endpoints().organization_base,
                                       scope.org, scope.project, entry.id);
    // The latest build is preferred; the latest completed one serves only when the entry has no
    // latest build.
    BuildEntry const* latest = entry.latest_build ? &*entry.latest_build
                               : entry.latest_completed_build ? &*entry.latest_completed_build
                                                              : nullptr;
    if (latest) {
        Build build = build_from_entry(*latest, scope.org, scope.project);
        // The id and name come from the definition that holds the build, whatever the nested entry
        // gave.
        build.pipeline_id = entry.id;
        build.pipeline_name = entry.name;
        pipeline.latest_build = std::move(build);
    }
    return pipeline;
}

// Names compare byte by byte, so "Build 10" sorts before "Build 9". The ids are distinct map keys,
// so pipelines with equal names still get a fixed order, which std::sort alone does not promise.
bool by_name_then_id(Pipeline const& left, Pipeline const& right)
{
    if (left.name != right.name)
        return left.name < right.name;
    return left.id < right.id;
}

} // namespace

Result<std::vector<Pipeline>> AdoBuildRepository::list_pipelines(std::string_view org, std::string_view project)
{
    auto const scope = encode_build_scope(org, project);
    std::unordered_map<std::uint32_t, Pipeline> pipelines;
    TRY(read_pages<PipelineListResponse>(config_, *authorizer_, org, scope, definitions_path,
        "repeated continuation token", [&](PipelineListResponse page) {
            for (auto const& entry : page.value)
                pipelines.insert_or_assign(entry.id, pipeline_from_entry(entry, project, scope));
        }));

    std::vector<BuildEntry> active_runs;
    TRY(read_pages<BuildListResponse>(config_, *authorizer_, org, scope, active_runs_path,
        "repeated active-build continuation token", [&](BuildListResponse page) {
            std::move(page.value.begin(), page.value.end(), std::back_inserter(active_runs));
        }));
    // Most recently queued first, so the first run seen per definition is the one shown.
    std::unordered_set<std::uint32_t> taken;
    for (auto const& run : active_runs) {
        if (!run.definition)
            continue;
        auto const found = pipelines.find(run.definition->id);
        // A run of an unlisted definition is skipped before `taken` is touched. Of runs 12 and 11,
        // both of definition 7 and in that order, 12 is shown and 11 fails the insert.
        if (found == pipelines.end() || !taken.insert(run.definition->id).second)
            continue;
        found->second.latest_build = build_from_entry(run, scope.org, scope.project);
    }

    std::vector<Pipeline> listed;
    listed.reserve(pipelines.size());
    // Moves the pipelines out of the map, which must not be read afterwards.
    for (auto& [id, pipeline] : pipelines)
        listed.push_back(std::move(pipeline));
    std::sort(listed.begin(), listed.end(), by_name_then_id);
    return listed;
}

} // namespace brinkel::ado
