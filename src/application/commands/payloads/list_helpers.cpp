/*
 * Converts whole lists of diff, pull request, reviewer, blocker and comment records into DTO
 * lists. Each function picks the converter for one element type and leaves the loop to
 * convert_each.
 */
#include "application/commands/payloads/list_helpers.hpp"

#include "application/commands/payloads/pr_completion_mappings.hpp"
#include "application/commands/payloads/pr_mappings.hpp"
#include "application/commands/payloads/pr_thread_mappings.hpp"

namespace brinkel::commands {

namespace {

// Element is deduced only from an actual span, so the functions below take spans rather than
// vectors.
template <class Element, class Convert>
auto convert_each(std::span<Element const> elements, Convert convert)
{
    // front() stands inside decltype and is never run, so an empty span is fine and yields an
    // empty vector. The converter must return by value, since a vector cannot hold references.
    std::vector<decltype(convert(elements.front()))> converted;
    converted.reserve(elements.size());
    for (auto const& element : elements)
        converted.push_back(convert(element));
    return converted;
}

} // namespace

std::vector<DiffLineDto> collect_diff_line_dtos(std::span<DiffLine const> lines)
{
    return convert_each(lines, [](DiffLine const& line) { return DiffLineDto{line.kind, line.content}; });
}

std::vector<ChangedFileDto> collect_changed_file_dtos(std::span<ChangedFile const> files)
{
    return convert_each(files, changed_file_dto_from_file);
}

std::vector<PrListItemDto> collect_pr_list_item_dtos(std::span<PullRequest const> pull_requests, std::string_view user_id)
{
    // Needs a lambda to pass user_id along; capturing by reference is enough because convert_each
    // finishes before this function returns.
    return convert_each(pull_requests, [&](PullRequest const& pull_request) { return pr_list_item_from_record(pull_request, user_id); });
}

std::vector<ReviewerDto> collect_reviewer_dtos(std::span<PrReviewer const> reviewers)
{
    return convert_each(reviewers, reviewer_dto_from_reviewer);
}

std::vector<PolicyBlockerDto> collect_policy_blocker_dtos(std::span<CompletionBlocker const> blockers)
{
    return convert_each(blockers, policy_blocker_dto_from_blocker);
}

std::vector<PrThreadCommentDto> collect_pr_thread_comment_dtos(std::span<PrThreadComment const> comments)
{
    return convert_each(comments, pr_thread_comment_dto_from_comment);
}

std::vector<PrThreadDto> collect_pr_thread_dtos(std::span<PrThread const> threads)
{
    return convert_each(threads, pr_thread_dto_from_thread);
}

} // namespace brinkel::commands
