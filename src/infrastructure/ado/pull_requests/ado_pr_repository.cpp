/*
 * Reads pull requests, their changed files and file contents over the Azure DevOps REST API, and
 * looks up the signed-in user's id. Each read gets an authorization header from the authorizer,
 * sends the request, parses the JSON into a record and maps that to a domain type; TRY hands the
 * first failure to the caller. The user id lives in an object that can be shared with other owners
 * and is tied to a session generation, so it has to be looked up and stored under the right
 * generation.
 */
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"

#include <utility>

#include "domain/file_line_diff.hpp"
#include "infrastructure/ado/profile_records.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_urls.hpp"

namespace brinkel::ado {

// The methods dereference both pointers without a null check, so each must point to a live object.
AdoPrRepository::AdoPrRepository(AdoClientConfig config, std::shared_ptr<RequestAuthorizer> authorizer,
                                 std::shared_ptr<SignedInUserId> user_id)
    : config_(std::move(config)), authorizer_(std::move(authorizer)), user_id_(std::move(user_id))
{
}

Result<std::string> AdoPrRepository::fetch_current_user_id(std::string_view org)
{
    // Looked up under the current generation, so an id remembered in an earlier sign-in session is
    // not returned; a hit saves the profile request.
    if (auto known = user_id_->find(authorizer_->session_generation()))
        return std::move(*known);
    auto const authorized = TRY(authorizer_->auth_authorize_request(org));
    auto const response = TRY(ado_send_with_retry(config_, ado_json_get_request(profile_url(), authorized.header)));
    auto const profile = TRY(json::parse_response_body<ProfileResponse>(response.body));
    auto id = user_id_of_profile(profile);
    if (!id)
        return std::unexpected(AppError::mapping_failed("profile.id"));
    // A profile read across a sign-out belongs to the account that left.
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    // Stored under the generation that authorized the request, and not before the check above has
    // passed, so a failed or outdated read leaves nothing behind.
    user_id_->remember(authorized.generation, *id);
    return std::move(*id);
}

Result<std::string> AdoPrRepository::fetch_file_content_at_commit(
    std::string_view org, std::string_view repo_id, std::string_view path, std::string_view commit_id)
{
    // An absent merge commit arrives here as an empty id; it counts as a side without text, and no
    // request is sent.
    if (commit_id.empty())
        return std::string();
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto response = ado_send_with_retry(
        config_, ado_json_get_request(file_content_url(org, repo_id, path, commit_id), std::move(header)));
    // Not wrapped in TRY, because a missing file is a valid answer here: a file added by the pull
    // request does not exist at the old commit. Other errors still reach the caller.
    if (!response) {
        if (response.error().kind() == AppErrorKind::ado_not_found)
            return std::string();
        return std::unexpected(std::move(response).error());
    }
    auto item = TRY(json::parse_response_body<ItemContentResponse>(response->body));
    // An item sent without content also counts as empty text.
    return std::move(item.content).value_or(std::string());
}

// Takes a ready header and consumes it, so the caller decides how the request is authorized.
Result<PullRequest> AdoPrRepository::read_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string authorization)
{
    auto entry = TRY(ado_request_json<PullRequestEntry>(config_, pr_api_url(org, pr_path(repo_id, pr_id)),
                                                        std::move(authorization)));
    return pull_request_from_entry(org, std::move(entry));
}

Result<PullRequest> AdoPrRepository::get_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    return read_pull_request(org, repo_id, pr_id, std::move(header));
}

Result<PullRequest> AdoPrRepository::get_pull_request_fresh(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    // get_pull_request sends its own request on each call and returns what that brings, so a fresh
    // read needs no extra step.
    return get_pull_request(org, repo_id, pr_id);
}

Result<ChangedFileSet> AdoPrRepository::list_changed_files(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    std::string const iterations_path = pr_path(repo_id, pr_id) + "/iterations";
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto const iterations
        = TRY(ado_request_json<IterationListResponse>(config_, pr_api_url(org, iterations_path), std::move(header)));
    // Without an iteration there is no id to ask changes for, so an empty list is reported as not
    // found and not as an empty file set.
    if (iterations.value.empty())
        return std::unexpected(AppError::ado_not_found("PR 반복(iteration)"));
    std::uint32_t iteration_id = 0;
    // Takes the highest id without relying on the order of the list: ids 2, 5, 3 give 5.
    for (auto const& iteration : iterations.value)
        iteration_id = std::max(iteration_id, iteration.id);

    // The first header was moved into the iterations request, so a second one has to be fetched
    // before this request.
    header = TRY(authorizer_->auth_authorization_header(org));
    auto const changes = TRY(ado_request_json<ChangesResponse>(
        config_, pr_api_url(org, iterations_path + "/" + std::to_string(iteration_id) + "/changes"), std::move(header)));
    ChangedFileSet files{iteration_id, {}};
    // Entries that changed_file_from_entry gives nothing for are left out, so the set may hold
    // fewer files than the answer has entries.
    for (auto const& entry : changes.change_entries)
        if (auto file = changed_file_from_entry(entry))
            files.files.push_back(std::move(*file));
    return files;
}

Result<FileDiff> AdoPrRepository::get_file_diff(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto const entry
        = TRY(ado_request_json<PullRequestEntry>(config_, pr_api_url(org, pr_path(repo_id, pr_id)), std::move(header)));
    // The target commit is the old side and the source commit the new side; swapping them would
    // show added lines as removed.
    std::string const old_commit = entry.last_merge_target_commit ? entry.last_merge_target_commit->commit_id : "";
    std::string const new_commit = entry.last_merge_source_commit ? entry.last_merge_source_commit->commit_id : "";
    // The two texts are fetched one after the other, and an error in either ends the diff. A file
    // missing on one side is no error: its text is empty, so the other side is compared with
    // nothing.
    auto const old_text = TRY(fetch_file_content_at_commit(org, repo_id, path, old_commit));
    auto const new_text = TRY(fetch_file_content_at_commit(org, repo_id, path, new_commit));
    return diff_file_lines(old_text, new_text);
}

} // namespace brinkel::ado
