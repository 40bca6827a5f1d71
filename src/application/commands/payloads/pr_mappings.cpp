/*
 * Turns pull request records into list items, details and diff answers. fill_pr_list_item is the
 * shared core: pr_list_item_from_record uses it for an owning item, pr_list_items_json for a
 * viewing item that it writes straight to JSON. The detail starts from the list item and adds its
 * own fields, so both show the same values. The signed-in user's id decides the vote fields.
 */
#include "application/commands/payloads/pr_mappings.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "application/commands/payloads/list_helpers.hpp"
#include "domain/awaiting_vote.hpp"
#include "domain/white_space.hpp"
#include "support/ascii_case.hpp"
#include "support/json/writer.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::commands {

namespace {

// The first reviewer whose id matches wins, with ASCII case ignored because the two ids may differ
// in case. The result is 0 when the user is not among the reviewers.
std::int8_t my_vote_of(PullRequest const& pull_request, std::string_view user_id)
{
    for (auto const& reviewer : pull_request.reviewers) {
        if (equals_ignoring_ascii_case(reviewer.id, user_id))
            return static_cast<std::int8_t>(reviewer_vote_value(reviewer.vote));
    }
    return 0;
}

// pr_list_items_json fills the same item again for each row, so a field added to the item must be
// assigned here or it keeps the previous row's value.
template <class Text>
void fill_pr_list_item(PrListItemOf<Text>& item, PullRequestSummary const& pull_request, std::string_view user_id)
{
    item.id = pull_request.id;
    item.title = pull_request.title;
    item.author = pull_request.author;
    item.source_branch = pull_request.source_branch;
    item.target_branch = pull_request.target_branch;
    item.status = pull_request.status;
    item.build_status = pull_request.build_status;
    // With three reviewers of whom two have an approving vote, this gives 2 and `reviewer_count`
    // gives 3.
    item.approved_count = static_cast<std::uint64_t>(std::ranges::count_if(
        pull_request.reviewers, [](PrReviewerMark const& reviewer) { return is_approving(reviewer.vote); }));
    item.reviewer_count = pull_request.reviewers.size();
    // The time is appended, so the previous row's text has to go first.
    item.created_at.clear();
    append_rfc3339_utc(item.created_at, pull_request.created_at);
    item.repo_id = pull_request.repo_id;
    // A blank name falls back to the repository id, so the row still has something to show.
    item.repository_name = is_blank(pull_request.repository_name) ? pull_request.repo_id : pull_request.repository_name;
    item.project = pull_request.project;
    item.web_url = pull_request.web_url;
    item.awaiting_my_vote = awaits_vote_of(pull_request, user_id);
}

} // namespace

PrListItemDto pr_list_item_from_record(PullRequest const& pull_request, std::string_view user_id)
{
    PrListItemDto item;
    // A named local, so that the marks handed to summary_of live until the item has been filled.
    std::vector<PrReviewerMark> marks;
    fill_pr_list_item(item, summary_of(pull_request, marks), user_id);
    return item;
}

std::string pr_list_items_json(PullRequestListing const& pull_requests, std::string_view user_id)
{
    json::Writer out;
    // One item viewing each summary's texts in turn: no list of items and no text copied; only
    // the time is written, into the buffer the previous item left.
    PrListItemView item;
    out.begin_array();
    // True for the first item only, since the size estimate needs one written item. If the text is
    // 500 characters long after it and there are 200 pull requests, 500 * 2 * 200 = 200000
    // characters are reserved, once.
    bool first = true;
    std::size_t const count = pull_requests.size();
    pull_requests.for_each([&](PullRequestSummary const& pull_request) {
        fill_pr_list_item(item, pull_request, user_id);
        // Written before the callback returns, so the item's views are used while the summary they
        // point into is still there.
        json::ValueWriter<PrListItemView>::write(out, item);
        // Room for the rest at twice the first item's size, so that a long list's text is not
        // copied again each time it outgrows its buffer; room never written is never touched.
        if (std::exchange(first, false))
            out.reserve(out.text().size() * 2 * count);
    });
    out.end_array();
    return out.take();
}

PrDetailDto pr_detail_from_record(PullRequest const& pull_request, std::string_view user_id)
{
    PrDetailDto detail;
    // The cast selects the base part's assignment, which fills the list item's fields and leaves
    // the detail's own for the lines below.
    static_cast<PrListItemDto&>(detail) = pr_list_item_from_record(pull_request, user_id);
    detail.description = pull_request.description;
    detail.reviewers = collect_reviewer_dtos(pull_request.reviewers);
    detail.is_draft = pull_request.is_draft;
    detail.source_commit_id = pull_request.source_commit_id;
    detail.merge_status = pull_request.merge_status;
    detail.merge_commit_id = pull_request.merge_commit_id;
    detail.my_vote = my_vote_of(pull_request, user_id);
    return detail;
}

ReviewerDto reviewer_dto_from_reviewer(PrReviewer const& reviewer)
{
    // Filled by position, so the order must match ReviewerDto's members.
    return {reviewer.id, reviewer.display_name, reviewer.vote, reviewer.is_required};
}

ChangedFileDto changed_file_dto_from_file(ChangedFile const& file)
{
    return {file.path, file.change_type, file.added_lines, file.deleted_lines};
}

ChangedFilesDto changed_files_dto_from_set(ChangedFileSet const& file_set)
{
    return {file_set.iteration_id, collect_changed_file_dtos(file_set.files)};
}

// The path comes from the caller and is not read from the diff. Hunks and their lines keep their
// order.
FileDiffDto file_diff_dto_from_diff(std::string path, FileDiff const& diff)
{
    FileDiffDto dto;
    dto.path = std::move(path);
    dto.hunks.reserve(diff.hunks.size());
    for (auto const& hunk : diff.hunks)
        dto.hunks.push_back({hunk.old_start, hunk.new_start, collect_diff_line_dtos(hunk.lines)});
    return dto;
}

} // namespace brinkel::commands
