#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/enum_words.hpp"

namespace brinkel {

// What became of one pull request of a batch approval. Only a queued item is ever sent.
enum class BatchItemStatus : std::uint8_t {
    queued,
    approved,
    already_approved,
    failed,
    not_sent,
    skipped,
    needs_verification, // the approval may or may not have been recorded
};

} // namespace brinkel

namespace brinkel::json {

// The front end's words, camelCase unlike the other enumerations.
template <>
struct EnumTraits<BatchItemStatus> {
    static constexpr std::array<std::string_view, 7> words{
        "queued", "approved", "alreadyApproved", "failed", "notSent", "skipped", "needsVerification"};
};
static_assert(one_word_per_enumerator<BatchItemStatus>);

} // namespace brinkel::json
