#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// Why no pull request can be created from a pair of branches.
enum class PrCreationBlockedReason : std::uint8_t { same_ref, repository_unavailable, branch_missing, no_new_commits };

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<PrCreationBlockedReason> {
    static constexpr std::array<std::string_view, 4> words{
        "same_ref", "repository_unavailable", "branch_missing", "no_new_commits"};
};
static_assert(one_word_per_enumerator<PrCreationBlockedReason>);

} // namespace brinkel::json
