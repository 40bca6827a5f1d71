// The steps of a batch approval, each pinned to the reviewer's sign-in session.

#include "infrastructure/ado/profile_records.hpp"
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/ado/pull_requests/pr_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_urls.hpp"

namespace brinkel::ado {
namespace {

// Both sent as the vote and expected back in the answer, so the request and its check cannot drift
// apart.
constexpr std::int32_t approved_vote = 10;

AppError unauthorized() { return AppError(AppErrorKind::ado_unauthorized); }

} // namespace

// Reads the profile and ties the result to one session generation, which the later batch steps
// compare with their own. The answer is accepted when the session did not change during the read
// and the profile belongs to account_id.
Result<ReviewerIdentity> AdoPrRepository::resolve_reviewer(
    std::string_view account_id, std::string_view org, std::string_view project)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(org));
    auto const response
        = TRY(ado_send_once(config_, http::http_request(http::HttpMethod::get, profile_url(), authorized.header)));
    auto const profile = TRY(json::parse_response_body<ProfileResponse>(response.body));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    if (!equals_ignoring_ascii_case(profile.id, account_id))
        return std::unexpected(unauthorized());
    // The public alias wins whenever it is present. A present but empty alias is not replaced by
    // the profile id; it ends in the unauthorized error below.
    std::string reviewer_id = profile.public_alias ? *profile.public_alias : profile.id;
    if (reviewer_id.empty())
        return std::unexpected(unauthorized());
    return ReviewerIdentity{std::string(account_id), std::string(org), std::string(project), std::move(reviewer_id),
                            profile.display_name, authorized.generation};
}

Status AdoPrRepository::verify_reviewer_session(ReviewerIdentity const& reviewer)
{
    return authorizer_->auth_check_session_generation(reviewer.generation);
}

Result<PullRequest> AdoPrRepository::get_pull_request_for_batch(
    ReviewerIdentity const& reviewer, std::string_view repo_id, std::uint32_t pr_id)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(reviewer.org));
    // The header may come from a newer sign-in than the one the reviewer was resolved in. With
    // reviewer generation 3 and authorized generation 4 the step stops before anything is sent, so
    // a batch cannot go on under another session.
    if (authorized.generation != reviewer.generation)
        return std::unexpected(unauthorized());
    auto const response = TRY(ado_send_once(
        config_, http::http_request(http::HttpMethod::get, pr_api_url(reviewer.org, pr_path(repo_id, pr_id)),
                                    authorized.header)));
    auto const entry = TRY(json::parse_response_body<PullRequestEntry>(response.body));
    // Checked again after the answer, because the session may have changed while the request was
    // under way.
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    PullRequest pr = pull_request_from_entry(reviewer.org, entry);
    // The answer has to name the pull request, repository and project that were asked for; one
    // mismatch rejects it, so the batch does not approve something from another project.
    if (pr.id != pr_id || !equals_ignoring_ascii_case(pr.repo_id, repo_id) || !equals_ignoring_ascii_case(pr.project, reviewer.project))
        return std::unexpected(AppError::ado_bad_request("PR 워크스페이스 확인"));
    return pr;
}

// Casts the approving vote once and confirms it from the answer. The pull request's repository id
// and number go straight into the URL, so it should be one that get_pull_request_for_batch has
// already checked.
Status AdoPrRepository::approve_pull_request(ReviewerIdentity const& reviewer, PullRequest const& pull_request)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(reviewer.org));
    if (authorized.generation != reviewer.generation)
        return std::unexpected(unauthorized());
    // The last check before the write; after this, a session change no longer stops the vote from
    // being sent.
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    auto request = http::http_request(http::HttpMethod::put,
        pr_reviewer_url(reviewer.org, pull_request.repo_id, pull_request.id, reviewer.reviewer_id), authorized.header);
    request = http::http_request_set_json_body(std::move(request), {{"id", reviewer.reviewer_id}, {"vote", approved_vote}});
    auto const response = TRY(ado_send_once(config_, std::move(request)));
    auto const answer = TRY(json::parse_response_body<ReviewerEntry>(response.body));
    // A successful response alone is not enough: an answer with vote 5, or for another reviewer
    // id, is an error. The vote has already been sent by then, so this error does not mean that
    // nothing changed on the service.
    if (!equals_ignoring_ascii_case(answer.id, reviewer.reviewer_id) || answer.vote != approved_vote)
        return std::unexpected(AppError::mapping_failed("승인 결과 확인"));
    return {};
}

} // namespace brinkel::ado
