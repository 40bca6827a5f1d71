/*
 * Lists the repositories of a project and the branches of a repository through authorized GET
 * requests. Both listings authorize once, send with retry, then compare the sign-in generation
 * before they read the body, so data fetched under a replaced sign-in is dropped. Parsed entries
 * go through the mapping functions, and a single rejected entry fails the whole call. Branches are
 * also merged across pages, sorted and capped. Paging state is local to each call; the session is
 * the state shared between calls.
 */
#include "infrastructure/ado/repositories/ado_repository_catalog.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "domain/branch_order.hpp"
#include "infrastructure/ado/repositories/repository_mapping.hpp"
#include "infrastructure/ado/repository_records.hpp"
#include "infrastructure/http/form_encoding.hpp"
#include "infrastructure/http/service_endpoints.hpp"

namespace brinkel::ado {

namespace {

// One error for every rejected answer, so callers can't tell which check failed.
AppError refused_answer() { return AppError::mapping_failed("repository"); }

std::string repositories_path(RepositoryScopeDto const& scope)
{
    // Both names are encoded as single path segments, so a slash or space in one can't change the
    // shape of the path.
    return fmt::format("{}{}/{}/_apis/git/repositories", http::service_endpoints().organization_base,
                       percent_encode_segment(scope.org_name), percent_encode_segment(scope.project_id));
}

std::string repository_list_url(RepositoryScopeDto const& scope)
{
    http::TextPairs const query{{"api-version", std::string(api_version)}, {"includeHidden", "false"}};
    return repositories_path(scope) + "?" + http::form_urlencode(query);
}

std::string branch_page_url(RepositoryScopeDto const& scope, std::string_view repository_id,
                            std::optional<std::string> const& continuation_token)
{
    // The service matches this filter against ref names without their leading "refs/", while the
    // entries it returns carry the full "refs/heads/..." name that map_branch_entry expects.
    http::TextPairs query{
        {"filter", "heads/"},
        {"$top", "1000"},
        {"includeLinks", "false"},
        {"includeStatuses", "false"},
        {"api-version", std::string(api_version)},
    };
    // Left out for the first page; later pages send back the token of the page before.
    if (continuation_token)
        query.emplace_back("continuationToken", *continuation_token);
    return fmt::format("{}/{}/refs?{}", repositories_path(scope), percent_encode_segment(repository_id),
                       http::form_urlencode(query));
}

} // namespace

Result<std::uint64_t> AdoRepositoryCatalog::session_epoch(std::string_view org_name)
{
    // Authorizes a request that is never sent, just to learn the current generation; a failure to
    // authorize is passed on.
    auto const authorized = TRY(session_->auth_authorize_request(org_name));
    return authorized.generation;
}

Status AdoRepositoryCatalog::check_session_epoch(std::uint64_t epoch)
{
    return session_->auth_check_session_generation(epoch);
}

Result<std::vector<CatalogRepository>> AdoRepositoryCatalog::list_repositories(RepositoryScopeDto const& scope)
{
    auto authorized = TRY(session_->auth_authorize_request(scope.org_name));
    auto const response = TRY(ado_send_with_retry(
        client_, http::http_request(http::HttpMethod::get, repository_list_url(scope), std::move(authorized.header))));
    // Has to follow the send: the sign-in may have changed while the request was under way.
    TRY(session_->auth_check_session_generation(authorized.generation));
    // Never a partial list: a second page is never asked for.
    if (response.continuation_token && !response.continuation_token->empty())
        return std::unexpected(refused_answer());
    auto const list = TRY(json::parse_response_body<List>(response.body));
    // Spans the whole list so that the mapping can reject an id that occurs twice.
    std::unordered_set<std::string> seen_ids;
    std::vector<CatalogRepository> repositories;
    repositories.reserve(list.value.size());
    for (auto const& entry : list.value) {
        auto repository = map_repository_entry(entry, scope, seen_ids);
        if (!repository)
            return std::unexpected(refused_answer());
        repositories.push_back(std::move(*repository));
    }
    return repositories;
}

Result<CatalogBranchList> AdoRepositoryCatalog::list_branches(RepositoryScopeDto const& scope,
                                                              std::string_view repository_id,
                                                              std::optional<std::string_view> default_branch)
{
    // One authorization serves all pages, so its header is copied into each request rather than
    // moved, and every page is checked against the same generation.
    auto const authorized = TRY(session_->auth_authorize_request(scope.org_name));
    std::optional<std::string> token;
    std::unordered_set<std::string> seen_tokens;
    // Keyed by full ref name, because a branch can turn up on more than one page when refs change
    // during paging.
    std::unordered_map<std::string, CatalogBranch> by_ref;
    bool truncated = false;
    for (int page = 0; page < max_branch_pages; ++page) {
        auto request = ado_json_get_request(branch_page_url(scope, repository_id, token), authorized.header);
        request.max_body_bytes = branch_page_body_limit;
        auto const response = TRY(ado_send_with_retry(client_, std::move(request)));
        TRY(session_->auth_check_session_generation(authorized.generation));
        // A body cut at the limit is refused before parsing, as it can't stand for a complete
        // page.
        if (response.body_truncated)
            return std::unexpected(refused_answer());
        auto const list = TRY(json::parse_response_body<BranchList>(response.body));
        for (auto const& entry : list.value) {
            auto branch = map_branch_entry(entry, default_branch);
            if (!branch)
                return std::unexpected(refused_answer());
            // An identical repeat is kept once. If main came with one commit on page 1 and another
            // on page 2, the pages disagree and the whole listing is refused.
            auto const [known, inserted] = by_ref.try_emplace(entry.name, *branch);
            if (!inserted && known->second != *branch)
                return std::unexpected(refused_answer());
        }
        // A missing or empty token marks the last page, and the list counts as complete.
        if (!response.continuation_token || response.continuation_token->empty())
            break;
        std::string const& next = *response.continuation_token;
        // A token seen before would lead back to a page already read, so it is refused rather than
        // followed.
        if (!is_acceptable_continuation_token(next) || !seen_tokens.insert(next).second)
            return std::unexpected(refused_answer());
        // On the fifth page (index 4) a further token means more branches exist; the list is
        // returned as it stands and marked truncated.
        if (page == max_branch_pages - 1) {
            truncated = true;
            break;
        }
        token = next;
    }
    TRY(session_->auth_check_session_generation(authorized.generation));

    std::vector<CatalogBranch> branches;
    branches.reserve(by_ref.size());
    // The map has no defined order, so the sequence callers see comes from the sort below.
    for (auto& [ref, branch] : by_ref)
        branches.push_back(std::move(branch));
    std::ranges::stable_sort(branches, compare_branches_default_first);
    // Cut after sorting, so the entries that sort last are the ones dropped: 5,001 branches become
    // 5,000 with truncated set.
    if (branches.size() > max_listed_branches) {
        branches.resize(max_listed_branches);
        truncated = true;
    }
    return CatalogBranchList{std::move(branches), truncated};
}

} // namespace brinkel::ado
