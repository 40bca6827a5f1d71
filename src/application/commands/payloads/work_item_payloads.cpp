/*
 * Copies work item domain objects into the records that the commands answer with, turning instants
 * into text on the way. Small converters build on each other: a list is made of summaries and
 * state options, a detail starts from a summary, and comment and update pages are made of single
 * entries. The file keeps no state, and the records own their strings, so they do not depend on
 * the lifetime of the domain objects.
 */
#include "application/commands/payloads/work_item_payloads.hpp"
#include "application/commands/payloads/map_each.hpp"

#include <utility>

#include "support/rfc3339.hpp"

namespace brinkel::commands {

namespace {

// Keeps an absent time absent. The check has to come first, because dereferencing an empty
// optional is undefined behaviour.
std::optional<std::string> time_text(std::optional<UtcInstant> const& instant)
{
    if (!instant)
        return std::nullopt;
    return format_rfc3339_utc(*instant);
}

// Wraps identity_dto_from_summary for people who may be missing: an unassigned item yields an
// empty optional, not an identity with an empty name.
std::optional<IdentityDto> identity_dto(std::optional<IdentitySummary> const& identity)
{
    if (!identity)
        return std::nullopt;
    return identity_dto_from_summary(*identity);
}

// Shared by the list's state_options and the detail's available_states, so both answers describe a
// state with the same members.
std::vector<WorkItemStateOptionDto> state_option_dtos(std::span<WorkItemTypeState const> states)
{
    std::vector<WorkItemStateOptionDto> dtos;
    dtos.reserve(states.size());
    for (auto const& state : states)
        dtos.push_back(work_item_state_option_dto_from_state(state));
    return dtos;
}

} // namespace

std::vector<WorkItemRelationDto> clone_work_item_text_pairs(std::span<WorkItemRelation const> relations, std::uint64_t start)
{
    std::vector<WorkItemRelationDto> dtos;
    dtos.reserve(relations.size());
    // Counts on from start rather than from 0, so a slice of a longer list can keep its positions:
    // with start 50, three relations get 50, 51 and 52.
    std::uint64_t index = start;
    for (auto const& relation : relations) {
        dtos.push_back({
            .index = index++,
            .relation_type = relation.relation_type,
            .label = relation.label,
            .target_id = relation.target_id,
        });
    }
    return dtos;
}

IdentityDto identity_dto_from_summary(IdentitySummary const& identity)
{
    return {.display_name = identity.display_name, .unique_name = identity.unique_name};
}

WorkItemStateOptionDto work_item_state_option_dto_from_state(WorkItemTypeState const& state)
{
    return {
        .work_item_type = state.work_item_type,
        .type_color = state.type_color,
        .name = state.name,
        .color = state.color,
        .category = state.category,
    };
}

WorkItemSummaryDto work_item_summary_dto_from_summary(WorkItemSummary const& summary)
{
    // Designated initializers must follow the order in which WorkItemSummaryDto declares its
    // members; moving a member there without moving it here stops the build.
    return {
        .id = summary.id,
        .rev = summary.rev,
        .title = summary.title,
        .work_item_type = summary.work_item_type,
        .type_color = summary.type_color,
        .state = summary.state,
        .state_color = summary.state_color,
        .state_category = summary.state_category,
        .assigned_to = identity_dto(summary.assigned_to),
        .priority = summary.priority,
        .severity = summary.severity,
        .effort = summary.effort,
        .due_date = time_text(summary.due_date),
        .iteration_path = summary.iteration_path,
        .changed_at = format_rfc3339_utc(summary.changed_at),
        .web_url = summary.web_url,
    };
}

std::vector<WorkItemSummaryDto> collect_work_item_summary_dtos(std::span<WorkItemSummary const> summaries)
{
    // Reuses the single-item converter, so a member added there reaches lists and the detail
    // answer as well.
    return map_each<WorkItemSummaryDto>(summaries, &work_item_summary_dto_from_summary);
}

// The list does not supply stale; the caller does, as it knows how the list was obtained.
WorkItemListDto work_item_list_to_dto(WorkItemList const& list, bool stale)
{
    return {
        .items = collect_work_item_summary_dtos(list.items),
        .state_options = state_option_dtos(list.state_options),
        .truncated = list.truncated,
        .fetched_at = format_rfc3339_utc(list.fetched_at),
        .stale = stale,
    };
}

WorkItemDetailDto work_item_detail_to_dto(WorkItemDetail const& detail)
{
    WorkItemDetailDto dto;
    // Assigns through a reference to the base part, which fills the inherited members in place. A
    // cast to the plain type would fill a temporary and leave dto's id, title and the rest at
    // their defaults.
    static_cast<WorkItemSummaryDto&>(dto) = work_item_summary_dto_from_summary(detail.summary);
    dto.description_html = detail.description_html;
    dto.acceptance_criteria_html = detail.acceptance_criteria_html;
    dto.content_truncated = detail.content_truncated;
    dto.reason = detail.reason;
    dto.area_path = detail.area_path;
    dto.created_by = identity_dto(detail.created_by);
    dto.created_at = format_rfc3339_utc(detail.created_at);
    dto.tags = detail.tags;
    dto.story_points = detail.story_points;
    dto.available_states = state_option_dtos(detail.available_states);
    // Takes the whole list, so numbering starts at 0 and the first relation gets index 0.
    dto.relations = clone_work_item_text_pairs(detail.relations, 0);
    return dto;
}

// A comment's author and time are not optional, so the plain converters are called without the
// empty checks used for assignees and due dates.
WorkItemCommentDto work_item_comment_dto_from_comment(WorkItemComment const& comment)
{
    return {
        .id = comment.id,
        .text_html = comment.text_html,
        .author = identity_dto_from_summary(comment.author),
        .created_at = format_rfc3339_utc(comment.created_at),
    };
}

std::vector<WorkItemCommentDto> collect_work_item_comment_dtos(std::span<WorkItemComment const> comments)
{
    return map_each<WorkItemCommentDto>(comments, &work_item_comment_dto_from_comment);
}

// Takes the page by value so that its token can be moved out; the comments are still converted by
// copy.
WorkItemCommentListDto work_item_comment_page_dto_from_page(WorkItemCommentPage page)
{
    return {
        .comments = collect_work_item_comment_dtos(page.comments),
        .continuation_token = std::move(page.continuation_token),
    };
}

WorkItemUpdateDto work_item_update_dto_from_update(WorkItemUpdate const& update)
{
    return {
        .id = update.id,
        .revised_by = identity_dto_from_summary(update.revised_by),
        .revised_at = format_rfc3339_utc(update.revised_at),
        .message = update.message,
    };
}

std::vector<WorkItemUpdateDto> collect_work_item_update_dtos(std::span<WorkItemUpdate const> updates)
{
    return map_each<WorkItemUpdateDto>(updates, &work_item_update_dto_from_update);
}

WorkItemUpdateListDto work_item_update_page_dto_from_page(WorkItemUpdatePage page)
{
    // An empty next_offset stays empty, and a present one is passed on unchanged, not computed
    // from the number of updates.
    return {
        .updates = collect_work_item_update_dtos(page.updates),
        .next_offset = page.next_offset,
    };
}

} // namespace brinkel::commands
