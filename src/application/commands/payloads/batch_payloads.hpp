/*
 * Describes a batch approval as the front end sees it: a session holding a list of pull requests,
 * each with its vote, its status and the outcome so far. The structs carry the data, and the
 * RecordTraits tables below give each member its JSON key and say whether it may be absent. The
 * three std::optional members of an item are exactly those marked Presence::optional.
 */
#pragma once

// Answers of batch approval: the prepared session and one item per pull request.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "domain/batch_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// The repository and pull request identify the item, and the remaining members describe it or its
// outcome. A default-constructed item is queued, with no vote and every flag off.
struct BatchItemDto {
    std::string repo_id;
    std::uint32_t pr_id = 0;
    std::string title;
    std::string repository_name;
    std::string source_branch;
    std::string target_branch;
    std::optional<std::string> source_commit_id; // as seen when the batch was prepared
    // Signed, because two of the votes are negative; 0 means no vote and is also the default.
    std::int8_t current_vote = 0;                // the service's number: 10, 5, 0, -5 or -10
    BatchItemStatus status = BatchItemStatus::queued;
    std::string message;
    std::optional<std::string> reason_code; // the CommandError code behind the outcome
    // Stays empty when no wait is known, which differs from a wait of 0 seconds.
    std::optional<std::uint64_t> retry_after_seconds;
    bool retryable = false;
    bool stop_queue = false; // sign-in or rate limit trouble: send nothing more
    // Separate from retryable and stop_queue, so each of the three can be set without the others.
    bool network_failure = false;
    bool cache_warning = false; // approved, but the cached pull requests could not be dropped

    bool operator==(BatchItemDto const&) const = default;
};

struct BatchSessionDto {
    std::string session_id;
    std::string expires_at;
    std::string reviewer_name;
    // Equality compares items position by position, so two sessions with the same items in another
    // order are unequal.
    std::vector<BatchItemDto> items; // in the session's order

    bool operator==(BatchSessionDto const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::BatchItemDto> {
    using R = commands::BatchItemDto;
    static constexpr std::string_view name = "BatchItemDto";
    // Adding a member to the struct needs an entry here as well. Keep std::optional members marked
    // optional and plain ones required, as they are now.
    static constexpr auto fields = std::tuple{
        field<&R::repo_id>("repoId", Presence::required),
        field<&R::pr_id>("prId", Presence::required),
        field<&R::title>("title", Presence::required),
        field<&R::repository_name>("repositoryName", Presence::required),
        field<&R::source_branch>("sourceBranch", Presence::required),
        field<&R::target_branch>("targetBranch", Presence::required),
        field<&R::source_commit_id>("sourceCommitId", Presence::optional),
        field<&R::current_vote>("currentVote", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::message>("message", Presence::required),
        field<&R::reason_code>("reasonCode", Presence::optional),
        field<&R::retry_after_seconds>("retryAfterSeconds", Presence::optional),
        field<&R::retryable>("retryable", Presence::required),
        field<&R::stop_queue>("stopQueue", Presence::required),
        field<&R::network_failure>("networkFailure", Presence::required),
        field<&R::cache_warning>("cacheWarning", Presence::required),
    };
};

template <>
struct RecordTraits<commands::BatchSessionDto> {
    using R = commands::BatchSessionDto;
    static constexpr std::string_view name = "BatchSessionDto";
    static constexpr auto fields = std::tuple{
        field<&R::session_id>("sessionId", Presence::required),
        field<&R::expires_at>("expiresAt", Presence::required),
        field<&R::reviewer_name>("reviewerName", Presence::required),
        field<&R::items>("items", Presence::required),
    };
};

} // namespace brinkel::json
