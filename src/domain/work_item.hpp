#pragma once

// A work item as lists and details show it, and the type metadata that colours it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/utc_instant.hpp"

namespace brinkel {

// A person named in an identity field.
struct IdentitySummary {
    std::string display_name;
    std::optional<std::string> unique_name;

    bool operator==(IdentitySummary const&) const = default;
};

struct WorkItemSummary {
    std::uint32_t id = 0;
    std::uint32_t rev = 0;
    std::string title;
    std::string work_item_type; // as the service wrote it
    std::string type_color;     // "#" and six hex digits, never empty
    std::string state;          // as the service wrote it
    std::string state_color;
    std::string state_category; // "unknown" when the metadata does not know the state
    std::optional<IdentitySummary> assigned_to;
    std::optional<std::int32_t> priority;
    std::optional<std::string> severity;
    std::optional<double> effort;
    std::optional<UtcInstant> due_date;
    std::optional<std::string> iteration_path;
    UtcInstant changed_at{};
    std::string web_url;

    bool operator==(WorkItemSummary const&) const = default;
};

// One state of one work item type in a project.
struct WorkItemTypeState {
    std::string work_item_type;
    std::string type_color;
    std::string name;
    std::string color;
    std::string category; // as the service wrote it

    bool operator==(WorkItemTypeState const&) const = default;
};

struct WorkItemList {
    std::vector<WorkItemSummary> items;          // at most 200, newest change first
    std::vector<WorkItemTypeState> state_options; // every metadata row of the project
    bool truncated = false;                        // the query matched more than the list holds
    UtcInstant fetched_at{};

    bool operator==(WorkItemList const&) const = default;
};

} // namespace brinkel
