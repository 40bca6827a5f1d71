/*
 * Holds the completion answers as plain records and, next to them, the traits that give their JSON
 * form. Each RecordTraits pairs a member pointer with its camelCase key and says whether the key
 * is required. The struct and its `fields` tuple are separate lists, so a new member has to be
 * entered in both.
 */
#pragma once

// Answers of the completion check and of the completion.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "domain/pull_request_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel::commands {

// "queued": the service accepted the completion but has not merged yet.
enum class CompletionOutcome : std::uint8_t { completed, queued };

struct PolicyBlockerDto {
    // Enums are kept as domain enums here; turning them into words is left to the JSON layer.
    PolicyBlockerKind kind = PolicyBlockerKind::unavailable;
    std::optional<std::string> policy_name;
    std::string message;

    bool operator==(PolicyBlockerDto const&) const = default;
};

struct CompletionReadinessDto {
    // Unknown until a mapping fills it, so an unfilled record does not claim that the pull request
    // can be completed.
    CompletionReadinessState state = CompletionReadinessState::unknown;
    std::optional<std::string> source_commit_id;
    std::vector<PolicyBlockerDto> blockers;
    // RFC 3339 text in UTC, formatted from the readiness's check time by
    // completion_readiness_dto_from_readiness.
    std::string checked_at;

    bool operator==(CompletionReadinessDto const&) const = default;
};

struct CompletionResultDto {
    std::uint32_t pr_id = 0;
    // Starts as queued, so a record that was never filled in does not report a finished merge.
    CompletionOutcome state = CompletionOutcome::queued;
    PrStatus status = PrStatus::active;
    PrMergeStatus merge_status = PrMergeStatus::not_set;
    std::optional<std::string> merge_commit_id;

    bool operator==(CompletionResultDto const&) const = default;
};

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct EnumTraits<commands::CompletionOutcome> {
    // The words stand in enumerator order: completed has the value 0 and the word at index 0,
    // queued the value 1 and index 1.
    static constexpr std::array<std::string_view, 2> words{"completed", "queued"};
};
// Checked while compiling, so a mismatch it detects between the enum and its words stops the
// build.
static_assert(one_word_per_enumerator<commands::CompletionOutcome>);

template <>
struct RecordTraits<commands::PolicyBlockerDto> {
    using R = commands::PolicyBlockerDto;
    static constexpr std::string_view name = "PolicyBlockerDto";
    // Only policyName is optional, as it is the one std::optional member.
    static constexpr auto fields = std::tuple{
        field<&R::kind>("kind", Presence::required),
        field<&R::policy_name>("policyName", Presence::optional),
        field<&R::message>("message", Presence::required),
    };
};

template <>
struct RecordTraits<commands::CompletionReadinessDto> {
    using R = commands::CompletionReadinessDto;
    static constexpr std::string_view name = "CompletionReadinessDto";
    static constexpr auto fields = std::tuple{
        field<&R::state>("state", Presence::required),
        field<&R::source_commit_id>("sourceCommitId", Presence::optional),
        field<&R::blockers>("blockers", Presence::required),
        field<&R::checked_at>("checkedAt", Presence::required),
    };
};

template <>
struct RecordTraits<commands::CompletionResultDto> {
    using R = commands::CompletionResultDto;
    static constexpr std::string_view name = "CompletionResultDto";
    // `state` is the outcome derived from the result's `completed` flag, while `status` passes on
    // the pull request's own status.
    static constexpr auto fields = std::tuple{
        field<&R::pr_id>("prId", Presence::required),
        field<&R::state>("state", Presence::required),
        field<&R::status>("status", Presence::required),
        field<&R::merge_status>("mergeStatus", Presence::required),
        field<&R::merge_commit_id>("mergeCommitId", Presence::optional),
    };
};

} // namespace brinkel::json
