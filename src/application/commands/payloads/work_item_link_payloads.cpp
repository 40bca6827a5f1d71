/*
 * Converts a page of work item links, and the preview of one linked item, into payload records.
 * The page converter goes through the rows and each row through its summary, and the preview
 * shares that same summary conversion, so both views show a linked item alike.
 */
#include "application/commands/payloads/work_item_link_payloads.hpp"
#include "application/commands/payloads/map_each.hpp"

#include <utility>

#include "support/rfc3339.hpp"

namespace brinkel::commands {

WorkItemPreviewSummaryDto clone_work_item_relation_preview(WorkItemPreviewSummary const& summary)
{
    std::optional<IdentityDto> assigned_to;
    // An unassigned item keeps assigned_to empty instead of getting a blank identity.
    if (summary.assigned_to)
        assigned_to = identity_dto_from_summary(*summary.assigned_to);
    return {
        .id = summary.id,
        .title = summary.title,
        .work_item_type = summary.work_item_type,
        .type_color = summary.type_color,
        .state = summary.state,
        .state_color = summary.state_color,
        .assigned_to = std::move(assigned_to),
        .changed_at = format_rfc3339_utc(summary.changed_at),
    };
}

WorkItemLinkRowDto work_item_relation_row_to_dto(WorkItemLinkRow const& row)
{
    // Stays none for a row without a summary; the row is still sent, with its target_id, kind and
    // status.
    std::optional<WorkItemPreviewSummaryDto> summary;
    if (row.summary)
        summary = clone_work_item_relation_preview(*row.summary);
    // Designated initializers must keep the order in which the struct declares its members.
    return {
        .relation_index = row.relation_index,
        .relation_type = row.relation_type,
        .label = row.label,
        .target_id = row.target_id,
        .kind = row.kind,
        .status = row.status,
        .summary = std::move(summary),
        .can_open_external = row.can_open_external,
    };
}

std::vector<WorkItemLinkRowDto> collect_work_item_relation_row_dtos(std::span<WorkItemLinkRow const> rows)
{
    return map_each<WorkItemLinkRowDto>(rows, &work_item_relation_row_to_dto);
}

WorkItemLinksDto work_item_relations_page_to_dto(WorkItemLinkPage const& page)
{
    // source_revision and next_offset are passed on unchanged; no paging is worked out here.
    return {
        .source_revision = page.source_revision,
        .rows = collect_work_item_relation_row_dtos(page.rows),
        .next_offset = page.next_offset,
    };
}

// Adds the description text to the summary; truncated is copied from the preview, as nothing is
// shortened here.
WorkItemPreviewDto work_item_relation_preview_to_dto(WorkItemRelationPreview const& preview)
{
    return {
        .summary = clone_work_item_relation_preview(preview.summary),
        .description_text = preview.description_text,
        .truncated = preview.truncated,
    };
}

} // namespace brinkel::commands
