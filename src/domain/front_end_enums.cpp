#include "domain/front_end_enums.hpp"

#include <cstddef>

#include "domain/pr_repository_enums.hpp"

namespace brinkel {

// Each front-end member stands for the repository's member of the same code.
static_assert(enumerator_count<PrFilterDto> == enumerator_count<PrListFilter>);
static_assert(json::EnumTraits<MergeStrategyDto>::words == json::EnumTraits<MergeStrategy>::words);

std::string_view pr_filter_cache_word(PrFilterDto filter) { return word_of(static_cast<PrListFilter>(filter)); }

std::string_view merge_strategy_service_word(MergeStrategyDto strategy)
{
    return merge_strategy_service_words[static_cast<std::size_t>(strategy)];
}

} // namespace brinkel
