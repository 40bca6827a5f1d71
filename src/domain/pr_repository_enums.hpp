#pragma once

// Enumerations that the pull request repository takes as arguments.

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// Which pull requests of a project a list holds: those the signed-in user reviews, those
// the user created, or every active one. Its words are the cache keys' filter part.
enum class PrListFilter : std::uint8_t { assigned, created, all };

enum class MergeStrategy : std::uint8_t { no_fast_forward, squash, rebase, rebase_merge };

// The strategy as the completion request sends it, indexed by code.
inline constexpr std::array<std::string_view, 4> merge_strategy_service_words{"noFastForward", "squash", "rebase",
                                                                              "rebaseMerge"};
static_assert(merge_strategy_service_words.size() == enumerator_count<MergeStrategy>);

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<PrListFilter> {
    static constexpr std::array<std::string_view, 3> words{"assigned", "created", "all"};
};
static_assert(one_word_per_enumerator<PrListFilter>);

template <>
struct EnumTraits<MergeStrategy> {
    static constexpr std::array<std::string_view, 4> words{"no_fast_forward", "squash", "rebase", "rebase_merge"};
};
static_assert(one_word_per_enumerator<MergeStrategy>);

} // namespace brinkel::json
