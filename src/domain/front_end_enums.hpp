#pragma once

// Enumerations that arrive as IPC arguments from the front end.

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

enum class PrFilterDto : std::uint8_t { assigned_to_me, created_by_me, all_active };

// The vote a user casts: there is no way to cast "no vote".
enum class VoteDto : std::uint8_t { approved, approved_with_suggestions, waiting_for_author, rejected };

enum class MergeStrategyDto : std::uint8_t { no_fast_forward, squash, rebase, rebase_merge };

enum class WorkItemAssignmentScopeDto : std::uint8_t { assigned_to_me, unassigned, all };

// The filter's part of a pull request list's cache key: "assigned", "created", "all".
std::string_view pr_filter_cache_word(PrFilterDto filter);

// The merge strategy as the completion request sends it: "noFastForward", "squash", ...
std::string_view merge_strategy_service_word(MergeStrategyDto strategy);

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<PrFilterDto> {
    static constexpr std::array<std::string_view, 3> words{"assigned_to_me", "created_by_me", "all_active"};
};
static_assert(one_word_per_enumerator<PrFilterDto>);

template <>
struct EnumTraits<VoteDto> {
    static constexpr std::array<std::string_view, 4> words{
        "approved", "approved_with_suggestions", "waiting_for_author", "rejected"};
};
static_assert(one_word_per_enumerator<VoteDto>);

template <>
struct EnumTraits<MergeStrategyDto> {
    static constexpr std::array<std::string_view, 4> words{"no_fast_forward", "squash", "rebase", "rebase_merge"};
};
static_assert(one_word_per_enumerator<MergeStrategyDto>);

template <>
struct EnumTraits<WorkItemAssignmentScopeDto> {
    static constexpr std::array<std::string_view, 3> words{"assigned_to_me", "unassigned", "all"};
};
static_assert(one_word_per_enumerator<WorkItemAssignmentScopeDto>);

} // namespace brinkel::json
