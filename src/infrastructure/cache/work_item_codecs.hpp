#pragma once

// The stored work item list as the domain's list, and back. Its state options are not
// stored: a decoded list has none.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/work_item.hpp"
#include "infrastructure/cache/work_item_rows.hpp"

namespace brinkel::cache {

// Times as whole milliseconds since 1970, the part below a millisecond dropped.
WorkItemSummaryRec work_item_summary_rec_from_summary(WorkItemSummary const& summary);
std::vector<WorkItemSummaryRec> collect_work_item_summary_recs(std::span<WorkItemSummary const> summaries);
WorkItemSummary work_item_summary_from_rec(WorkItemSummaryRec&& row);

std::optional<WorkItemList> decode_work_item_list(std::string_view payload);
std::optional<std::string> encode_work_item_list(WorkItemList const& list);

} // namespace brinkel::cache
