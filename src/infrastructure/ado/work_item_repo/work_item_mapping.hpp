#pragma once

// Work items as the service sends them, read into the domain's records.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/repository_scope_dto.hpp"
#include "domain/work_item.hpp"
#include "domain/work_item_activity.hpp"
#include "domain/work_item_enums.hpp"
#include "domain/work_item_relation.hpp"
#include "infrastructure/ado/work_item_records.hpp"
#include "support/result.hpp"

namespace brinkel::ado {

inline constexpr std::string_view unknown_type_color = "#94a3b8";
inline constexpr std::string_view malformed_color = "#64748b";

// "#" and six hex digits, or "#64748b".
std::string normalize_work_item_color(std::string_view text);

std::optional<IdentitySummary> identity_summary_from_value(nlohmann::json const* value);
std::optional<std::string> work_item_field_text(json::ValueMap const& fields, std::string_view name);
nlohmann::json const* work_item_field(json::ValueMap const& fields, std::string_view name);
std::optional<UtcInstant> work_item_field_instant(json::ValueMap const& fields, std::string_view name);

// {ado}/{org}/{project}/_workitems/edit/{id}, each part one encoded segment.
// A dot segment in the scope is refused: MAPPING_FAILED "url".
Result<std::string> work_item_web_url(RepositoryScopeDto const& scope, std::uint32_t id);

// The text cleaned (empty without one); MAPPING_FAILED "id" when the comment names no id.
Result<WorkItemComment> work_item_comment_from_raw(RawComment raw);

Result<WorkItemSummary> work_item_summary_from_raw(
    RawWorkItem const& raw, std::span<WorkItemTypeState const> rows, RepositoryScopeDto const& scope);
Result<WorkItemPreviewSummary> work_item_relation_summary_from_raw(
    RawWorkItem const& raw, std::span<WorkItemTypeState const> rows);

// One clause per type, in type order, of the open states grouped by type.
struct OpenStates {
    std::string work_item_type;
    std::vector<std::string> states;
};
std::vector<OpenStates> group_open_states(std::span<WorkItemTypeState const> rows);
std::vector<std::string> collect_wiql_or_clauses(std::span<OpenStates const> groups);
std::string work_item_list_query(std::span<OpenStates const> groups, WorkItemAssignmentScope assignment);

// The first shown field change of one update, or "Work item updated".
std::string work_item_update_message(ChangeMap const& changes);

} // namespace brinkel::ado
