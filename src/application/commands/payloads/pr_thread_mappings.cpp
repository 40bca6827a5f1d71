/*
 * Turns discussion threads and their comments into payload records, working out for each thread
 * which comment a reply attaches to and whether replies are taken.
 */
#include "application/commands/payloads/pr_thread_mappings.hpp"

#include <optional>

#include "application/commands/payloads/list_helpers.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::commands {

namespace {

// Keeps an absent time absent instead of sending some substitute text.
std::optional<std::string> optional_time_text(std::optional<UtcInstant> const& instant)
{
    if (!instant)
        return std::nullopt;
    return format_rfc3339_utc(*instant);
}

// Takes the first match in stored order. With comments 1 (deleted), 2 (parent 1) and 3 (parent 0,
// text, not deleted) the result is 3; an empty thread gives none.
std::optional<std::uint32_t> root_comment_id(PrThread const& thread)
{
    for (auto const& comment : thread.comments) {
        if (comment.parent_comment_id == 0 && comment.kind == PrCommentKind::text && !comment.deleted)
            return comment.id;
    }
    return std::nullopt;
}

} // namespace

PrThreadCommentDto pr_thread_comment_dto_from_comment(PrThreadComment const& comment)
{
    PrThreadCommentDto dto;
    dto.id = comment.id;
    dto.parent_comment_id = comment.parent_comment_id;
    // Without an author in the source, dto.author stays empty.
    if (comment.author)
        dto.author = CommentAuthorDto{comment.author->id, comment.author->display_name};
    dto.content = comment.content;
    dto.published_at = optional_time_text(comment.published_at);
    dto.updated_at = optional_time_text(comment.updated_at);
    dto.kind = comment.kind;
    dto.deleted = comment.deleted;
    dto.truncated = comment.truncated;
    return dto;
}

PrThreadDto pr_thread_dto_from_thread(PrThread const& thread)
{
    PrThreadDto dto;
    dto.id = thread.id;
    dto.status = thread.status;
    dto.comments = collect_pr_thread_comment_dtos(thread.comments);
    dto.root_comment_id = root_comment_id(thread);
    // Reads dto.root_comment_id, so it must come after that assignment.
    dto.reply_allowed = dto.root_comment_id.has_value() && thread.status == PrThreadStatus::active;
    return dto;
}

} // namespace brinkel::commands
