#pragma once

// From the domain's pull requests to the payloads of the list, detail and diff views.
// `user_id` is the signed-in user's identity id: it decides awaitingMyVote and myVote.

#include <span>
#include <string>
#include <string_view>

#include "application/commands/payloads/pr_file_payloads.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "domain/pr_changes.hpp"
#include "domain/pull_request.hpp"
#include "domain/pull_request_listing.hpp"

namespace brinkel::commands {

// awaitingMyVote is awaits_vote_of (domain/awaiting_vote.hpp).
PrListItemDto pr_list_item_from_record(PullRequest const& pull_request, std::string_view user_id);
// The list's IPC text: exactly the JSON of the items pr_list_item_from_record makes, in order.
std::string pr_list_items_json(PullRequestListing const& pull_requests, std::string_view user_id);

// myVote, unlike awaitingMyVote, finds the user's reviewer ignoring ASCII case.
PrDetailDto pr_detail_from_record(PullRequest const& pull_request, std::string_view user_id);

ReviewerDto reviewer_dto_from_reviewer(PrReviewer const& reviewer);

ChangedFileDto changed_file_dto_from_file(ChangedFile const& file);
ChangedFilesDto changed_files_dto_from_set(ChangedFileSet const& file_set);

FileDiffDto file_diff_dto_from_diff(std::string path, FileDiff const& diff);

} // namespace brinkel::commands
