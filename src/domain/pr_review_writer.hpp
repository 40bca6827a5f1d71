/*
 * Declares the abstract operations for voting on a pull request and for opening, listing and
 * answering its threads. Each call names its pull request by organisation, repository id and
 * number, and reports its outcome through Status or Result.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "domain/pr_thread.hpp"
#include "domain/pull_request_enums.hpp"
#include "support/result.hpp"

namespace brinkel {

// The review of one pull request: the user's vote and the discussion threads.
class PrReviewWriter {
public:
    virtual ~PrReviewWriter() = default;

    virtual Status vote_pull_request(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote) = 0;
    virtual Status create_thread(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content) = 0;
    virtual Result<std::vector<PrThread>> list_threads(
        std::string_view org, std::string_view repo_id, std::uint32_t pr_id) = 0;
    // The thread and parent comment ids correspond to PrThread::id and PrThreadComment::id.
    virtual Status reply_to_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
        std::uint32_t thread_id, std::uint32_t parent_comment_id, std::string_view content) = 0;
};

} // namespace brinkel
