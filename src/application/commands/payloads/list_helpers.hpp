#pragma once

// List builders of the pull request payloads: each converts every element with its
// element mapping and keeps the order. The orderings and diff building blocks that work on
// domain records alone live in domain/ (pr_thread_order, diff_rows, comment_preset).

#include <span>
#include <string_view>
#include <vector>

#include "application/commands/payloads/pr_completion_payloads.hpp"
#include "application/commands/payloads/pr_file_payloads.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "application/commands/payloads/pr_thread_payloads.hpp"
#include "domain/pr_changes.hpp"
#include "domain/pr_completion.hpp"
#include "domain/pr_thread.hpp"
#include "domain/pull_request.hpp"

namespace brinkel::commands {

std::vector<DiffLineDto> collect_diff_line_dtos(std::span<DiffLine const> lines);
std::vector<ChangedFileDto> collect_changed_file_dtos(std::span<ChangedFile const> files);
// `user_id` is the signed-in user's id, as pr_list_item_from_record takes it.
std::vector<PrListItemDto> collect_pr_list_item_dtos(std::span<PullRequest const> pull_requests, std::string_view user_id);
std::vector<ReviewerDto> collect_reviewer_dtos(std::span<PrReviewer const> reviewers);
std::vector<PolicyBlockerDto> collect_policy_blocker_dtos(std::span<CompletionBlocker const> blockers);
std::vector<PrThreadCommentDto> collect_pr_thread_comment_dtos(std::span<PrThreadComment const> comments);
std::vector<PrThreadDto> collect_pr_thread_dtos(std::span<PrThread const> threads);

} // namespace brinkel::commands
