#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"
#include "domain/front_end_enums.hpp"

namespace brinkel {

// Which work items a list query asks for.
enum class WorkItemAssignmentScope : std::uint8_t { assigned_to_me, unassigned, all };

// The front end's word list is the same, in the same order.
constexpr WorkItemAssignmentScope work_item_assignment_scope_from_dto(WorkItemAssignmentScopeDto scope)
{
    return static_cast<WorkItemAssignmentScope>(scope);
}

// work_item: the relation names a work item of the same organisation; external: any other
// trusted link.
enum class WorkItemLinkKind : std::uint8_t { work_item, external };

enum class WorkItemLinkStatus : std::uint8_t {
    ready,             // the row carries the target's summary
    unavailable,       // the target did not come back or could not be summarised
    different_project, // the target lies outside the scope's project
    unsupported,       // the relation is no work item link
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<WorkItemAssignmentScope> {
    static constexpr std::array<std::string_view, 3> words{"assigned_to_me", "unassigned", "all"};
};
static_assert(one_word_per_enumerator<WorkItemAssignmentScope>);

template <>
struct EnumTraits<WorkItemLinkKind> {
    static constexpr std::array<std::string_view, 2> words{"work_item", "external"};
};
static_assert(one_word_per_enumerator<WorkItemLinkKind>);

template <>
struct EnumTraits<WorkItemLinkStatus> {
    static constexpr std::array<std::string_view, 4> words{"ready", "unavailable", "different_project", "unsupported"};
};
static_assert(one_word_per_enumerator<WorkItemLinkStatus>);

// work_item_assignment_scope_from_dto converts by code.
static_assert(EnumTraits<WorkItemAssignmentScope>::words == EnumTraits<WorkItemAssignmentScopeDto>::words);

} // namespace brinkel::json
