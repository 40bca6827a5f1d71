/*
 * Checks whether a pull request can take part in a batch approval and, if not, gives the reason as
 * text. The tests run in a fixed order and the first that applies supplies the reason.
 */
#include "domain/batch_skip_reason.hpp"

#include "domain/server_texts.hpp"
#include "support/ascii_case.hpp"

namespace brinkel {
namespace {

bool is_hex_commit(std::string_view id)
{
    if (id.size() != 40)
        return false;
    for (char const c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

// The pointer leads into pr.reviewers, so it is valid only while that list lives unchanged.
PrReviewer const* find_batch_reviewer(PullRequest const& pr, std::string_view reviewer_id)
{
    for (auto const& reviewer : pr.reviewers) {
        if (equals_ignoring_ascii_case(reviewer.id, reviewer_id))
            return &reviewer;
    }
    return nullptr;
}

std::optional<std::string> batch_item_skip_reason(PullRequest const& pr, std::string_view reviewer_id)
{
    if (pr.status != PrStatus::active)
        return std::string(server_text::batch_inactive);
    if (pr.is_draft)
        return std::string(server_text::batch_draft);
    // Only an existing approval skips the item; another vote, or no matching reviewer, lets it go
    // on to the commit test.
    if (auto const* reviewer = find_batch_reviewer(pr, reviewer_id); reviewer && reviewer->vote == ReviewerVote::approved)
        return std::string(server_text::batch_already);
    if (!pr.source_commit_id || !is_hex_commit(*pr.source_commit_id))
        return std::string(server_text::batch_missing_source);
    return std::nullopt;
}

} // namespace brinkel
