/*
 * Declares the answers of pull request creation, the functions that build them and the traits that
 * name their JSON keys. The builders turn domain records into payload structs; branch lists and
 * pull request references have ordinary record traits. The readiness and the attempt wrap a
 * std::variant instead, and each alternative's traits carry a `state_word` as its tag. The
 * readiness is written through a ValueWriter, the attempt through write_pr_creation_attempt_dto. A
 * new variant needs its struct, its traits and a place in the State list.
 */
#pragma once

// Answers of the pull request creation commands. The readiness and the attempt are tagged
// unions: `state` comes first and names the variant, whose own keys follow.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "application/commands/command_error.hpp"
#include "application/usecase/pr_creation_attempt.hpp"
#include "domain/pr_creation.hpp"
#include "domain/pr_creation_enums.hpp"
#include "domain/pr_creation_readiness.hpp"
#include "support/json/record.hpp"
#include "support/json/writer.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::commands {

// Names one pull request with its repository and project, by id and by name. It is shared by the
// created attempt and by both "existing" answers.
struct PrCreationPrRefDto {
    std::uint32_t pr_id = 0;
    std::string repo_id;
    std::string repo_name;
    std::string project_id;
    std::string project_name;

    bool operator==(PrCreationPrRefDto const&) const = default;
};

struct PrCreationBranchDto {
    // The ref as the branch record has it. Different refs can share a `name`: "refs/heads/x" and
    // "refs/heads/refs/heads/x" are both shown as x, so tell branches apart by this one.
    std::string ref_name;
    std::string name; // every leading "refs/heads/" removed
    std::string commit_id;
    bool is_default = false;
    bool is_locked = false;

    bool operator==(PrCreationBranchDto const&) const = default;
};

struct PrCreationBranchListDto {
    // In the order of the branches given to pr_creation_branch_list_dto, with no sorting or
    // removal of duplicates there.
    std::vector<PrCreationBranchDto> branches;
    std::optional<std::string> next_cursor; // none on the last page

    bool operator==(PrCreationBranchListDto const&) const = default;
};

struct PrCreationReadyDto {
    std::string readiness_id;
    // RFC 3339 text in UTC, so comparing it with a clock needs parsing first.
    std::string expires_at;
    // This and the target id are copied from the two branches of the readiness at the time it is
    // turned into a payload.
    std::string source_commit_id;
    std::string target_commit_id;
    std::uint32_t ahead_count = 0;

    bool operator==(PrCreationReadyDto const&) const = default;
};

// Differs from PrCreationAttemptExistingDto in having no attempt id, because it answers the
// readiness check and not an attempt.
struct PrCreationReadinessExistingDto {
    std::vector<PrCreationPrRefDto> prs;

    bool operator==(PrCreationReadinessExistingDto const&) const = default;
};

struct PrCreationBlockedDto {
    // A default-built record already names a reason, so the default must not be read as "no reason
    // given".
    PrCreationBlockedReason reason = PrCreationBlockedReason::same_ref;

    bool operator==(PrCreationBlockedDto const&) const = default;
};

struct PrCreationReadinessDto {
    using State = std::variant<PrCreationReadyDto, PrCreationReadinessExistingDto, PrCreationBlockedDto>;
    // Default construction picks the first alternative, a ready answer with empty texts. Build
    // values with the pr_creation_*_dto functions, so that an unfilled one is not sent as ready.
    State state;

    // Equal only when both hold the same alternative and its members are equal.
    bool operator==(PrCreationReadinessDto const&) const = default;
};

// Carries nothing but the id, as this state has no result to report yet.
struct PrCreationSubmittingDto {
    std::string attempt_id;

    bool operator==(PrCreationSubmittingDto const&) const = default;
};

struct PrCreationCreatedDto {
    std::string attempt_id;
    PrCreationPrRefDto pr;
    // Copied from the created state; this payload does not work it out from the pull request.
    bool refresh_required = false;

    bool operator==(PrCreationCreatedDto const&) const = default;
};

struct PrCreationAttemptExistingDto {
    std::string attempt_id;
    // A list, since an attempt can match more than one pull request; the order is that of the
    // state.
    std::vector<PrCreationPrRefDto> prs;

    bool operator==(PrCreationAttemptExistingDto const&) const = default;
};

struct PrCreationUnknownDto {
    std::string attempt_id;
    // None when the state has no check time; otherwise RFC 3339 text in UTC.
    std::optional<std::string> checked_at;
    bool no_match_observed = false;

    bool operator==(PrCreationUnknownDto const&) const = default;
};

struct PrCreationRejectedDto {
    std::string attempt_id;
    // Left out of the `fields` of this type's RecordTraits, so a writer that goes by the traits
    // alone would drop it.
    CommandError error;

    bool operator==(PrCreationRejectedDto const&) const = default;
};

// Has the same members as PrCreationRejectedDto but stays a type of its own, because the type is
// what selects the state word when the variant is written.
struct PrCreationNotSentDto {
    std::string attempt_id;
    CommandError error;

    bool operator==(PrCreationNotSentDto const&) const = default;
};

struct PrCreationAttemptDto {
    using State = std::variant<PrCreationSubmittingDto, PrCreationCreatedDto, PrCreationAttemptExistingDto,
        PrCreationUnknownDto, PrCreationRejectedDto, PrCreationNotSentDto>;
    // A default-built attempt is a submitting one with an empty id. The order of the alternatives
    // does not reach the JSON, where the state word alone names the variant.
    State state;

    bool operator==(PrCreationAttemptDto const&) const = default;
};

// The same text for each refusal; which refusal it was can be told only from the error's code.
inline constexpr std::string_view pr_creation_refusal_message = "PR 생성 요청을 확인해 주세요";

// A refusal of the flow gets its code and the flow's one message, never retryable.
CommandError pr_creation_command_error(PrCreationFailure const& failure);

// The attempt nests its CommandError in the error's own text form, which no Writer
// produces; so the attempt is written by this function rather than by write_json.
std::string write_pr_creation_attempt_dto(PrCreationAttemptDto const& attempt);

// "refs/heads/refs/heads/x" is named x.
std::string pr_creation_branch_short_name(std::string_view ref_name);

PrCreationPrRefDto pr_creation_pr_ref_dto_from_ref(PrCreationPrRef const& pr);
// Keeps the order, and an empty span gives an empty list.
std::vector<PrCreationPrRefDto> collect_pr_creation_pr_ref_dtos(std::span<PrCreationPrRef const> prs);
PrCreationBranchDto pr_creation_branch_dto_from_branch(PrCreationBranch const& branch);
// Takes the cursor by value and moves it into the answer unchanged; no cursor means there is no
// further page.
PrCreationBranchListDto pr_creation_branch_list_dto(
    std::span<PrCreationBranch const> branches, std::optional<std::string> next_cursor);

// The commit ids of a stored readiness, as the server sent them.
PrCreationReadinessDto pr_creation_ready_dto(
    std::string readiness_id, UtcInstant expires_at, PrCreationReadiness const& readiness, std::uint32_t ahead_count);
// Accepts an empty span too and then still answers "existing", so check for matches before
// calling.
PrCreationReadinessDto pr_creation_existing_readiness_dto(std::span<PrCreationPrRef const> prs);
PrCreationReadinessDto pr_creation_blocked_readiness_dto(PrCreationBlockedReason reason);

// Maps each state to the payload of the same kind and turns failures into a CommandError, which
// leaves only the writing for write_pr_creation_attempt_dto.
PrCreationAttemptDto pr_creation_attempt_dto_from_state(PrCreationAttemptState const& state);

} // namespace brinkel::commands

namespace brinkel::json {

template <>
struct RecordTraits<commands::PrCreationPrRefDto> {
    using R = commands::PrCreationPrRefDto;
    static constexpr std::string_view name = "PrCreationPrRefDto";
    static constexpr auto fields = std::tuple{
        field<&R::pr_id>("prId", Presence::required),
        field<&R::repo_id>("repoId", Presence::required),
        field<&R::repo_name>("repoName", Presence::required),
        field<&R::project_id>("projectId", Presence::required),
        field<&R::project_name>("projectName", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationBranchDto> {
    using R = commands::PrCreationBranchDto;
    static constexpr std::string_view name = "PrCreationBranchDto";
    // `refName` and `name` are both sent, so a reader does not have to cut the prefix itself.
    static constexpr auto fields = std::tuple{
        field<&R::ref_name>("refName", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::commit_id>("commitId", Presence::required),
        field<&R::is_default>("isDefault", Presence::required),
        field<&R::is_locked>("isLocked", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationBranchListDto> {
    using R = commands::PrCreationBranchListDto;
    static constexpr std::string_view name = "PrCreationBranchListDto";
    // Only nextCursor is optional; a page without branches still sends an empty `branches` list.
    static constexpr auto fields = std::tuple{
        field<&R::branches>("branches", Presence::required),
        field<&R::next_cursor>("nextCursor", Presence::optional),
    };
};

// The variants of the two tagged unions: `state_word` is the value of their `state` key.
// The attempt's `error` is no declared field: write_pr_creation_attempt_dto adds it last.

template <>
struct RecordTraits<commands::PrCreationReadyDto> {
    using R = commands::PrCreationReadyDto;
    static constexpr std::string_view name = "PrCreationReadyDto";
    // Written by write_state_members as the value of `state`. It is part of the payload's format,
    // so changing it changes what readers match on.
    static constexpr std::string_view state_word = "ready";
    static constexpr auto fields = std::tuple{
        field<&R::readiness_id>("readinessId", Presence::required),
        field<&R::expires_at>("expiresAt", Presence::required),
        field<&R::source_commit_id>("sourceCommitId", Presence::required),
        field<&R::target_commit_id>("targetCommitId", Presence::required),
        field<&R::ahead_count>("aheadCount", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationReadinessExistingDto> {
    using R = commands::PrCreationReadinessExistingDto;
    static constexpr std::string_view name = "PrCreationReadinessExistingDto";
    static constexpr std::string_view state_word = "existing";
    static constexpr auto fields = std::tuple{
        field<&R::prs>("prs", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationBlockedDto> {
    using R = commands::PrCreationBlockedDto;
    static constexpr std::string_view name = "PrCreationBlockedDto";
    static constexpr std::string_view state_word = "blocked";
    static constexpr auto fields = std::tuple{
        field<&R::reason>("reason", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationSubmittingDto> {
    using R = commands::PrCreationSubmittingDto;
    static constexpr std::string_view name = "PrCreationSubmittingDto";
    static constexpr std::string_view state_word = "submitting";
    static constexpr auto fields = std::tuple{
        field<&R::attempt_id>("attemptId", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationCreatedDto> {
    using R = commands::PrCreationCreatedDto;
    static constexpr std::string_view name = "PrCreationCreatedDto";
    static constexpr std::string_view state_word = "created";
    static constexpr auto fields = std::tuple{
        field<&R::attempt_id>("attemptId", Presence::required),
        field<&R::pr>("pr", Presence::required),
        field<&R::refresh_required>("refreshRequired", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationAttemptExistingDto> {
    using R = commands::PrCreationAttemptExistingDto;
    static constexpr std::string_view name = "PrCreationAttemptExistingDto";
    // The same word as in the readiness union. They do not clash, because the two unions are
    // separate answers and a word has to be unique only within its own union.
    static constexpr std::string_view state_word = "existing";
    static constexpr auto fields = std::tuple{
        field<&R::attempt_id>("attemptId", Presence::required),
        field<&R::prs>("prs", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationUnknownDto> {
    using R = commands::PrCreationUnknownDto;
    static constexpr std::string_view name = "PrCreationUnknownDto";
    static constexpr std::string_view state_word = "unknown";
    // `checkedAt` is optional as the check time may be absent, while `noMatchObserved` is always
    // stated, false included.
    static constexpr auto fields = std::tuple{
        field<&R::attempt_id>("attemptId", Presence::required),
        field<&R::checked_at>("checkedAt", Presence::optional),
        field<&R::no_match_observed>("noMatchObserved", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationRejectedDto> {
    using R = commands::PrCreationRejectedDto;
    static constexpr std::string_view name = "PrCreationRejectedDto";
    static constexpr std::string_view state_word = "rejected";
    // Lists the attempt id alone. Declaring `error` here as well would make the attempt writer put
    // that key in twice.
    static constexpr auto fields = std::tuple{
        field<&R::attempt_id>("attemptId", Presence::required),
    };
};

template <>
struct RecordTraits<commands::PrCreationNotSentDto> {
    using R = commands::PrCreationNotSentDto;
    static constexpr std::string_view name = "PrCreationNotSentDto";
    // Tells this variant from the rejected one, whose keys are otherwise the same.
    static constexpr std::string_view state_word = "not_sent";
    static constexpr auto fields = std::tuple{
        field<&R::attempt_id>("attemptId", Presence::required),
    };
};

// Readiness has no RecordTraits of its own, so this specialisation supplies its JSON form. It is
// declared in the header because a specialisation must be visible before the first use that would
// otherwise instantiate the primary template.
template <>
struct ValueWriter<commands::PrCreationReadinessDto> {
    static void write(Writer& out, commands::PrCreationReadinessDto const& readiness);
};

} // namespace brinkel::json
