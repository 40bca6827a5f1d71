// Threads, comments and votes.

#include <fmt/format.h>

#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/ado/pull_requests/pr_thread_mapping.hpp"
#include "infrastructure/ado/pull_requests/pr_urls.hpp"

namespace brinkel::ado {
namespace {

// A 400 names the action the user took instead of the service's generic text.
Status name_bad_request(Result<http::HttpResponse> sent, std::string_view action)
{
    // Only success or failure leaves this function; a successful answer is dropped, so nothing in
    // its body is checked.
    if (sent)
        return {};
    // Other kinds keep their own error, so a caller can still tell an expired login or a missing
    // pull request from a request the service found malformed.
    if (sent.error().kind() == AppErrorKind::ado_bad_request)
        return std::unexpected(AppError::ado_bad_request(std::string(action)));
    return std::unexpected(std::move(sent).error());
}

// Shared by all three writes of this class, so they ask for JSON back in the same way. The address
// must arrive already encoded.
http::HttpRequest json_write(http::HttpMethod method, std::string url, std::string authorization, nlohmann::json body)
{
    auto request = http::http_request(method, std::move(url), std::move(authorization));
    request = http::http_request_push_header(std::move(request), "Accept", "application/json");
    return http::http_request_set_json_body(std::move(request), std::move(body));
}

} // namespace

Result<std::vector<PrThread>> AdoPrRepository::list_threads(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    auto const threads = TRY(ado_request_json<ThreadListResponse>(
        config_, pr_api_url(org, pr_path(repo_id, pr_id) + "/threads"), std::move(header)));
    return pr_threads_from_entries(threads.value);
}

Status AdoPrRepository::create_thread(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    // The thread is opened together with its first comment in one request, so a failure cannot
    // leave an empty thread behind. json::array is spelled out because nested braces alone leave
    // nlohmann json to guess between an array and an object.
    nlohmann::json body = {
        {"comments", nlohmann::json::array({{{"parentCommentId", 0}, {"content", content}, {"commentType", 1}}})},
        {"status", 1},
    };
    // Sent once: a retried comment can be posted twice.
    return name_bad_request(ado_send_once(config_, json_write(http::HttpMethod::post,
                                                              pr_api_url(org, pr_path(repo_id, pr_id) + "/threads"),
                                                              std::move(header), std::move(body))),
                            "댓글 작성");
}

// Posts to the comments of an existing thread, so the body is one bare comment, without the array
// and thread status that create_thread sends.
Status AdoPrRepository::reply_to_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
                                        std::uint32_t thread_id, std::uint32_t parent_comment_id,
                                        std::string_view content)
{
    auto header = TRY(authorizer_->auth_authorization_header(org));
    nlohmann::json body = {{"parentCommentId", parent_comment_id}, {"content", content}, {"commentType", 1}};
    std::string const path = fmt::format("{}/threads/{}/comments", pr_path(repo_id, pr_id), thread_id);
    return name_bad_request(
        ado_send_once(config_, json_write(http::HttpMethod::post, pr_api_url(org, path), std::move(header), std::move(body))),
        "댓글 답글");
}

Status AdoPrRepository::vote_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote)
{
    // The same id goes into the address and the body, so it is fetched once and kept. If the
    // lookup fails, TRY returns here and no vote is sent.
    std::string const user_id = TRY(fetch_current_user_id(org));
    auto header = TRY(authorizer_->auth_authorization_header(org));
    nlohmann::json body = {{"id", user_id}, {"vote", reviewer_vote_value(vote)}};
    // Sent once, also on 429 and 5xx: a late resend could land after a newer vote.
    return name_bad_request(ado_send_once(config_, json_write(http::HttpMethod::put,
                                                              pr_reviewer_url(org, repo_id, pr_id, user_id),
                                                              std::move(header), std::move(body))),
                            "PR 승인");
}

} // namespace brinkel::ado
