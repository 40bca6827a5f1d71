#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/work_item.hpp"
#include "domain/work_item_relation.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// One work item with its long texts, already cleaned: HTML from the service never leaves
// the back end uncleaned.
struct WorkItemDetail {
    WorkItemSummary summary;
    std::string description_html;
    std::string acceptance_criteria_html;
    bool content_truncated = false; // a long text was cut before cleaning
    std::optional<std::string> reason;
    std::optional<std::string> area_path;
    std::optional<IdentitySummary> created_by;
    UtcInstant created_at{};
    std::vector<std::string> tags;
    std::optional<double> story_points;
    std::vector<WorkItemRelation> relations;         // the trusted ones, in the service's order
    std::vector<WorkItemTypeState> available_states; // every state of the item's type
    std::string team_project; // for the scope check only; never sent to the front end

    bool operator==(WorkItemDetail const&) const = default;
};

} // namespace brinkel
