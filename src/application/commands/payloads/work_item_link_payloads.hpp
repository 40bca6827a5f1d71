/*
 * Carries work item links and the preview of a linked item to the front end as plain records.
 * Conversion functions turn domain rows, pages and previews into these records, and the
 * RecordTraits tables bind their members to JSON keys. The records nest: a page holds rows, a row
 * may hold a preview summary, and a full preview holds that same summary type. A new member
 * therefore needs a place in the struct, a value in the conversion and an entry in the matching
 * fields tuple.
 */
#pragma once

// Answers of the work item link commands: the rows of a work item's links and the preview
// of a linked work item. Times are RFC 3339 texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "application/commands/payloads/work_item_payloads.hpp"
#include "domain/work_item_enums.hpp"
#include "domain/work_item_relation.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// A narrower shape than WorkItemSummaryDto: it has no revision, state category or web address, so
// code that needs those has to use the full summary.
struct WorkItemPreviewSummaryDto {
    std::uint32_t id = 0;
    std::string title;
    std::string work_item_type;
    std::string type_color;
    std::string state;
    std::string state_color;
    std::optional<IdentityDto> assigned_to;
    std::string changed_at;

    bool operator==(WorkItemPreviewSummaryDto const&) const = default;
};

struct WorkItemLinkRowDto {
    std::uint64_t relation_index = 0;
    std::string relation_type;
    std::string label;
    // Optional apart from summary, so a row can name its target while carrying no preview of it.
    std::optional<std::uint32_t> target_id;
    // The defaults claim the least: a row whose kind and status were never set reads as an
    // external, unsupported link that cannot be opened.
    WorkItemLinkKind kind = WorkItemLinkKind::external;
    WorkItemLinkStatus status = WorkItemLinkStatus::unsupported;
    std::optional<WorkItemPreviewSummaryDto> summary;
    bool can_open_external = false;

    bool operator==(WorkItemLinkRowDto const&) const = default;
};

struct WorkItemLinksDto {
    std::uint32_t source_revision = 0;
    std::vector<WorkItemLinkRowDto> rows;
    // Counts as a separate fact from the rows: an empty rows vector does not by itself say whether
    // an offset follows.
    std::optional<std::uint32_t> next_offset;

    bool operator==(WorkItemLinksDto const&) const = default;
};

struct WorkItemPreviewDto {
    WorkItemPreviewSummaryDto summary;
    std::string description_text;
    bool truncated = false;

    bool operator==(WorkItemPreviewDto const&) const = default;
};

WorkItemPreviewSummaryDto clone_work_item_relation_preview(WorkItemPreviewSummary const& summary);
WorkItemLinkRowDto work_item_relation_row_to_dto(WorkItemLinkRow const& row);
// The span only borrows the domain rows and they are const, so the returned records hold their own
// strings and may outlive the page.
std::vector<WorkItemLinkRowDto> collect_work_item_relation_row_dtos(std::span<WorkItemLinkRow const> rows);
WorkItemLinksDto work_item_relations_page_to_dto(WorkItemLinkPage const& page);
WorkItemPreviewDto work_item_relation_preview_to_dto(WorkItemRelationPreview const& preview);

} // namespace brinkel::commands

namespace brinkel::json {

// A specialization has to stand in the namespace of its primary template and be declared before a
// use that would instantiate it, hence the second namespace block below the structs.
template <>
struct RecordTraits<commands::WorkItemPreviewSummaryDto> {
    using R = commands::WorkItemPreviewSummaryDto;
    static constexpr std::string_view name = "WorkItemPreviewSummaryDto";
    static constexpr auto fields = std::tuple{
        field<&R::id>("id", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::work_item_type>("workItemType", Presence::required),
        field<&R::type_color>("typeColor", Presence::required),
        field<&R::state>("state", Presence::required),
        field<&R::state_color>("stateColor", Presence::required),
        field<&R::assigned_to>("assignedTo", Presence::optional),
        field<&R::changed_at>("changedAt", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemLinkRowDto> {
    using R = commands::WorkItemLinkRowDto;
    static constexpr std::string_view name = "WorkItemLinkRowDto";
    // Presence follows the member types: targetId and summary are std::optional in the struct and
    // optional here, the rest are plain and required. Change both sides together.
    static constexpr auto fields = std::tuple{
        field<&R::relation_index>("relationIndex", Presence::required),
        field<&R::relation_type>("relationType", Presence::required),
        field<&R::label>("label", Presence::required),
        field<&R::target_id>("targetId", Presence::optional),
        field<&R::kind>("kind", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::summary>("summary", Presence::optional),
        field<&R::can_open_external>("canOpenExternal", Presence::required),
    };
};

template <>
struct RecordTraits<commands::WorkItemLinksDto> {
    using R = commands::WorkItemLinksDto;
    static constexpr std::string_view name = "WorkItemLinksDto";
    static constexpr auto fields = std::tuple{
        field<&R::source_revision>("sourceRevision", Presence::required),
        field<&R::rows>("rows", Presence::required),
        field<&R::next_offset>("nextOffset", Presence::optional),
    };
};

template <>
struct RecordTraits<commands::WorkItemPreviewDto> {
    using R = commands::WorkItemPreviewDto;
    static constexpr std::string_view name = "WorkItemPreviewDto";
    static constexpr auto fields = std::tuple{
        field<&R::summary>("summary", Presence::required),
        field<&R::description_text>("descriptionText", Presence::required),
        field<&R::truncated>("truncated", Presence::required),
    };
};

} // namespace brinkel::json
