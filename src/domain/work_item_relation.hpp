#pragma once

// Relations of a work item and the link rows made from them. The front end names a
// relation by its position, never by its address, so every address comes from the service.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/work_item.hpp"
#include "domain/work_item_enums.hpp"
#include "support/utc_instant.hpp"

namespace brinkel {

// The scope's project, as found among the organisation's projects.
struct ScopeProject {
    std::string id;
    std::string name;

    bool operator==(ScopeProject const&) const = default;
};

// One trusted relation; its position in the list is the index the front end uses.
struct WorkItemRelation {
    std::string relation_type; // the service's `rel`, unchanged
    std::string label;
    std::string url;
    std::optional<std::uint32_t> target_id; // a work item of the same organisation

    bool operator==(WorkItemRelation const&) const = default;
};

struct WorkItemRelationRef {
    std::uint64_t relation_index = 0;
    std::uint32_t source_id = 0;
    std::uint32_t source_revision = 0; // the revision the front end saw

    bool operator==(WorkItemRelationRef const&) const = default;
};

// The short description of a linked work item.
struct WorkItemPreviewSummary {
    std::uint32_t id = 0;
    std::string title;
    std::string work_item_type;
    std::string type_color;
    std::string state;
    std::string state_color;
    std::optional<IdentitySummary> assigned_to;
    UtcInstant changed_at{};

    bool operator==(WorkItemPreviewSummary const&) const = default;
};

struct WorkItemLinkRow {
    std::uint64_t relation_index = 0; // in the source's relation list, not in the page
    std::string relation_type;
    std::string label;
    std::optional<std::uint32_t> target_id;
    WorkItemLinkKind kind = WorkItemLinkKind::external;
    WorkItemLinkStatus status = WorkItemLinkStatus::unsupported;
    std::optional<WorkItemPreviewSummary> summary; // exactly when the status is ready
    bool can_open_external = false;

    bool operator==(WorkItemLinkRow const&) const = default;
};

struct WorkItemLinkPage {
    std::uint32_t source_revision = 0;
    std::vector<WorkItemLinkRow> rows; // at most 20
    std::optional<std::uint32_t> next_offset; // none on the last page

    bool operator==(WorkItemLinkPage const&) const = default;
};

struct WorkItemRelationPreview {
    WorkItemPreviewSummary summary;
    std::string description_text; // plain text, at most 600 characters
    bool truncated = false;

    bool operator==(WorkItemRelationPreview const&) const = default;
};

} // namespace brinkel
