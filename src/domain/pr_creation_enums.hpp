#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// Why no pull request can be created from a pair of branches.
enum class PrCreationBlockedReason : std::uint8_t { same_ref, repository_unavailable, branch_missing, no_new_commits };

// The creation flow's own refusals, which stand outside the error catalogue; their word is
// the error code.
enum class PrCreationRefusal : std::uint8_t {
    invalid_input,
    preparation_expired,
    in_progress,
    session_expired,
    check_failed,
    branch_changed,
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<PrCreationBlockedReason> {
    static constexpr std::array<std::string_view, 4> words{
        "same_ref", "repository_unavailable", "branch_missing", "no_new_commits"};
};
static_assert(one_word_per_enumerator<PrCreationBlockedReason>);

template <>
struct EnumTraits<PrCreationRefusal> {
    static constexpr std::array<std::string_view, 6> words{
        "PR_CREATION_INVALID_INPUT",
        "PR_CREATION_PREPARATION_EXPIRED",
        "PR_CREATION_IN_PROGRESS",
        "PR_CREATION_SESSION_EXPIRED",
        "PR_CREATION_CHECK_FAILED",
        "PR_CREATION_BRANCH_CHANGED",
    };
};
static_assert(one_word_per_enumerator<PrCreationRefusal>);

} // namespace brinkel::json
