/*
 * Maps the domain's work item summaries and lists to the rows that are stored, and back. On the
 * way out a const list is copied field by field into a row, which encode_row turns into text; on
 * the way in decode_row hands over a parsed row whose strings are moved into the domain object.
 * The two summary mappings mirror each other, so a new stored field belongs in both, or it is lost
 * in one direction.
 */
#include "infrastructure/cache/work_item_codecs.hpp"

#include <utility>

#include "infrastructure/cache/cached_record_codecs.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

// Copies, so the summary stays intact for the caller that still shows it or sends it on.
WorkItemSummaryRec work_item_summary_rec_from_summary(WorkItemSummary const& summary)
{
    WorkItemSummaryRec row;
    row.id = summary.id;
    row.title = summary.title;
    row.work_item_type = summary.work_item_type;
    row.type_color = summary.type_color;
    row.state = summary.state;
    row.state_color = summary.state_color;
    row.state_category = summary.state_category;
    if (summary.assigned_to)
        row.assigned_to = IdentitySummaryRec{summary.assigned_to->display_name, summary.assigned_to->unique_name};
    row.priority = summary.priority;
    row.severity = summary.severity;
    row.effort = summary.effort;
    // A missing due date stays missing and does not become 0. An instant 1.2345 seconds after the
    // start of 1970 is kept as 1234.
    if (summary.due_date)
        row.due_date_ms = epoch_millis_from_utc_instant(*summary.due_date);
    row.iteration_path = summary.iteration_path;
    row.changed_at_ms = epoch_millis_from_utc_instant(summary.changed_at);
    row.web_url = summary.web_url;
    return row;
}

// One row for each summary, in the same order; an empty span gives an empty vector.
std::vector<WorkItemSummaryRec> collect_work_item_summary_recs(std::span<WorkItemSummary const> summaries)
{
    std::vector<WorkItemSummaryRec> rows;
    rows.reserve(summaries.size());
    for (auto const& summary : summaries)
        rows.push_back(work_item_summary_rec_from_summary(summary));
    return rows;
}

// The row keeps no revision: a summary read back has revision 0.
WorkItemSummary work_item_summary_from_rec(WorkItemSummaryRec&& row)
{
    // The strings are moved out, so the caller's row must not be read for its texts afterwards.
    WorkItemSummary summary;
    summary.id = row.id;
    summary.title = std::move(row.title);
    summary.work_item_type = std::move(row.work_item_type);
    summary.type_color = std::move(row.type_color);
    summary.state = std::move(row.state);
    summary.state_color = std::move(row.state_color);
    summary.state_category = std::move(row.state_category);
    if (row.assigned_to)
        summary.assigned_to = IdentitySummary{std::move(row.assigned_to->display_name), std::move(row.assigned_to->unique_name)};
    summary.priority = row.priority;
    summary.severity = std::move(row.severity);
    summary.effort = row.effort;
    // Tests for presence, not for the number: a stored 0 is a real date, the start of 1970.
    if (row.due_date_ms)
        summary.due_date = utc_instant_from_epoch_millis(*row.due_date_ms);
    summary.iteration_path = std::move(row.iteration_path);
    summary.changed_at = utc_instant_from_epoch_millis(row.changed_at_ms);
    summary.web_url = std::move(row.web_url);
    return summary;
}

std::optional<WorkItemList> decode_work_item_list(std::string_view payload)
{
    return decode_row<WorkItemListRec>(payload, [](WorkItemListRec&& row) {
        WorkItemList list;
        list.items.reserve(row.items.size());
        for (auto& item : row.items)
            list.items.push_back(work_item_summary_from_rec(std::move(item)));
        list.truncated = row.truncated;
        list.fetched_at = utc_instant_from_epoch_millis(row.fetched_at_ms);
        return list;
    });
}

std::optional<std::string> encode_work_item_list(WorkItemList const& list)
{
    return encode_row<WorkItemListRec>(list, [](WorkItemList const& value) {
        // Filled by position, so these three values must follow the order in which WorkItemListRec
        // declares its members.
        return WorkItemListRec{collect_work_item_summary_recs(value.items), value.truncated,
                               epoch_millis_from_utc_instant(value.fetched_at)};
    });
}

} // namespace brinkel::cache
