#include "domain/front_end_enums.hpp"

#include <cstddef>

namespace brinkel {

namespace {

// Indexed by code, like the word tables.
constexpr std::array<std::string_view, 3> filter_cache_words{"assigned", "created", "all"};
constexpr std::array<std::string_view, 4> merge_strategy_service_words{"noFastForward", "squash", "rebase", "rebaseMerge"};

} // namespace

std::string_view pr_filter_cache_word(PrFilterDto filter) { return filter_cache_words[static_cast<std::size_t>(filter)]; }

std::string_view merge_strategy_service_word(MergeStrategyDto strategy)
{
    return merge_strategy_service_words[static_cast<std::size_t>(strategy)];
}

} // namespace brinkel
