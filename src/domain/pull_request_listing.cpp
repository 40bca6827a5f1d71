/*
 * Presents full pull request records as lightweight summaries. listing_of takes over the records,
 * and for_each walks them in order, passing the visitor one summary at a time whose texts still
 * live in the record and whose reviewers live in a shared buffer.
 */
#include "domain/pull_request_listing.hpp"

namespace brinkel {

PullRequestSummary summary_of(PullRequest const& record, std::vector<PrReviewerMark>& marks)
{
    // Refilling the caller's buffer invalidates the reviewers of any summary made from it earlier.
    // The ids in it are views too, so the record must outlive the summary as well.
    marks.clear();
    for (auto const& reviewer : record.reviewers)
        marks.push_back({reviewer.id, reviewer.vote});
    return PullRequestSummary{.id = record.id,
                              .title = record.title,
                              .author = record.author,
                              .source_branch = record.source_branch,
                              .target_branch = record.target_branch,
                              .status = record.status,
                              .build_status = record.build_status,
                              .created_at = record.created_at,
                              .repo_id = record.repo_id,
                              .repository_name = record.repository_name,
                              .project = record.project,
                              .web_url = record.web_url,
                              .reviewers = marks};
}

void PullRequestRecords::for_each(std::function<void(PullRequestSummary const&)> const& visit) const
{
    // Kept outside the loop so that its storage is reused from record to record; a visitor must
    // copy whatever it wants to keep.
    std::vector<PrReviewerMark> marks;
    for (auto const& record : records_)
        visit(summary_of(record, marks));
}

std::unique_ptr<PullRequestListing const> listing_of(std::vector<PullRequest> records)
{
    return std::make_unique<PullRequestRecords>(std::move(records));
}

} // namespace brinkel
