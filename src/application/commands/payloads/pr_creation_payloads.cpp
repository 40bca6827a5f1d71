/*
 * Builds the answers of the pull request creation commands from domain records and writes the two
 * tagged unions as JSON. An attempt state is first turned into its payload variant by
 * AttemptDtoOf, then written by write_pr_creation_attempt_dto; a readiness is written by its
 * ValueWriter. Both writers share write_state_members, which takes the tag and the keys from the
 * variant's RecordTraits. The error of a failed attempt is added to the text afterwards.
 */
#include "application/commands/payloads/pr_creation_payloads.hpp"
#include "application/commands/payloads/map_each.hpp"

#include <type_traits>
#include <utility>

#include "domain/enum_words.hpp"
#include "support/rfc3339.hpp"

namespace brinkel::commands {

namespace {

// Serves both the test and the cut in pr_creation_branch_short_name, so the 11 characters removed
// are the ones that matched.
constexpr std::string_view heads_prefix = "refs/heads/";

// `state` and the variant's declared keys, inside an object the caller opened.
template <class Variant>
void write_state_members(json::Writer& out, Variant const& variant)
{
    out.key("state");
    out.string(json::RecordTraits<Variant>::state_word);
    // The fold over the comma operator runs the inner lambda once for each field from left to
    // right, so the keys come out in the order of the `fields` tuple.
    std::apply(
        [&](auto const&... fields) {
            (
                [&](auto const& field) {
                    using FieldType = std::remove_cvref_t<decltype(field)>;
                    // The key is written before the value is looked at, so an optional field
                    // without a value gets its key too.
                    out.key(field.key);
                    json::detail::write_field_value<FieldType>(out, variant.*FieldType::member);
                }(fields),
                ...);
        },
        json::RecordTraits<Variant>::fields);
}

// Writes a whole object and, where the variant has an `error`, splices that in before the closing
// brace. With the attempt id a1, {"state":"rejected","attemptId":"a1"} becomes
// {"state":"rejected","attemptId":"a1","error":...}.
template <class Variant>
std::string attempt_state_json(Variant const& variant)
{
    json::Writer out;
    out.begin_object();
    write_state_members(out, variant);
    out.end_object();
    std::string text = out.take();
    // Decided at compile time for each variant: only the rejected and the not-sent one have an
    // `error` member, and the others skip the splice.
    if constexpr (requires { variant.error; }) {
        // The error is the last key: reopen the object for it.
        text.pop_back();
        // The leading comma needs no check for an empty object, because `state` has been written
        // before it.
        text += ",\"error\":";
        // Goes in as it is, without escaping, so it must already be complete JSON text.
        text += command_error_to_json_text(variant.error);
        text += '}';
    }
    return text;
}

// One overload for each attempt state. All return the same State type, as std::visit demands, and
// a state without a matching overload fails to compile.
struct AttemptDtoOf {
    PrCreationAttemptDto::State operator()(PrCreationSubmitting const& state) const
    {
        return PrCreationSubmittingDto{.attempt_id = state.attempt_id};
    }
    PrCreationAttemptDto::State operator()(PrCreationCreatedState const& state) const
    {
        return PrCreationCreatedDto{
            .attempt_id = state.attempt_id,
            .pr = pr_creation_pr_ref_dto_from_ref(state.pr),
            .refresh_required = state.refresh_required,
        };
    }
    PrCreationAttemptDto::State operator()(PrCreationExistingState const& state) const
    {
        return PrCreationAttemptExistingDto{
            .attempt_id = state.attempt_id,
            .prs = collect_pr_creation_pr_ref_dtos(state.prs),
        };
    }
    PrCreationAttemptDto::State operator()(PrCreationUnknownState const& state) const
    {
        // A state without a check time keeps it absent instead of getting a made-up time.
        std::optional<std::string> checked_at;
        if (state.checked_at)
            checked_at = format_rfc3339_utc(*state.checked_at);
        return PrCreationUnknownDto{
            .attempt_id = state.attempt_id,
            .checked_at = std::move(checked_at),
            .no_match_observed = state.no_match_observed,
        };
    }
    PrCreationAttemptDto::State operator()(PrCreationRejectedState const& state) const
    {
        return PrCreationRejectedDto{.attempt_id = state.attempt_id, .error = pr_creation_command_error(state.error)};
    }
    PrCreationAttemptDto::State operator()(PrCreationNotSentState const& state) const
    {
        return PrCreationNotSentDto{.attempt_id = state.attempt_id, .error = pr_creation_command_error(state.error)};
    }
};

} // namespace

CommandError pr_creation_command_error(PrCreationFailure const& failure)
{
    if (auto const* refusal = std::get_if<PrCreationRefusal>(&failure))
        return command_error_from_str(word_of(*refusal), pr_creation_refusal_message, false);
    // Reached only when the failure holds no refusal. std::get throws std::bad_variant_access if
    // it holds anything but an AppError, so a further alternative would need its own branch above.
    return map_app_error(std::get<AppError>(failure));
}

std::string write_pr_creation_attempt_dto(PrCreationAttemptDto const& attempt)
{
    return std::visit([](auto const& variant) { return attempt_state_json(variant); }, attempt.state);
}

std::string pr_creation_branch_short_name(std::string_view ref_name)
{
    // Each round shortens the view, so the loop ends. "refs/heads/main" gives main, "refs/tags/v1"
    // stays whole, and "refs/heads/" alone gives an empty name.
    while (ref_name.starts_with(heads_prefix))
        ref_name.remove_prefix(heads_prefix.size());
    return std::string(ref_name);
}

PrCreationPrRefDto pr_creation_pr_ref_dto_from_ref(PrCreationPrRef const& pr)
{
    return {
        .pr_id = pr.pr_id,
        .repo_id = pr.repo_id,
        .repo_name = pr.repo_name,
        .project_id = pr.project_id,
        .project_name = pr.project_name,
    };
}

std::vector<PrCreationPrRefDto> collect_pr_creation_pr_ref_dtos(std::span<PrCreationPrRef const> prs)
{
    return map_each<PrCreationPrRefDto>(prs, &pr_creation_pr_ref_dto_from_ref);
}

PrCreationBranchDto pr_creation_branch_dto_from_branch(PrCreationBranch const& branch)
{
    // The full ref stays beside the short name, since the short name cannot be turned back into
    // it.
    return {
        .ref_name = branch.ref_name,
        .name = pr_creation_branch_short_name(branch.ref_name),
        .commit_id = branch.commit_id,
        .is_default = branch.is_default,
        .is_locked = branch.is_locked,
    };
}

PrCreationBranchListDto pr_creation_branch_list_dto(
    std::span<PrCreationBranch const> branches, std::optional<std::string> next_cursor)
{
    PrCreationBranchListDto dto{.branches = {}, .next_cursor = std::move(next_cursor)};
    dto.branches.reserve(branches.size());
    for (auto const& branch : branches)
        dto.branches.push_back(pr_creation_branch_dto_from_branch(branch));
    return dto;
}

PrCreationReadinessDto pr_creation_ready_dto(
    std::string readiness_id, UtcInstant expires_at, PrCreationReadiness const& readiness, std::uint32_t ahead_count)
{
    // The commit ids come from the stored readiness, while the id, the expiry and the ahead count
    // are the caller's.
    return {PrCreationReadyDto{
        .readiness_id = std::move(readiness_id),
        .expires_at = format_rfc3339_utc(expires_at),
        .source_commit_id = readiness.source_branch.commit_id,
        .target_commit_id = readiness.target_branch.commit_id,
        .ahead_count = ahead_count,
    }};
}

PrCreationReadinessDto pr_creation_existing_readiness_dto(std::span<PrCreationPrRef const> prs)
{
    return {PrCreationReadinessExistingDto{.prs = collect_pr_creation_pr_ref_dtos(prs)}};
}

PrCreationReadinessDto pr_creation_blocked_readiness_dto(PrCreationBlockedReason reason)
{
    return {PrCreationBlockedDto{.reason = reason}};
}

PrCreationAttemptDto pr_creation_attempt_dto_from_state(PrCreationAttemptState const& state)
{
    return {std::visit(AttemptDtoOf{}, state)};
}

} // namespace brinkel::commands

namespace brinkel::json {

void ValueWriter<commands::PrCreationReadinessDto>::write(Writer& out, commands::PrCreationReadinessDto const& readiness)
{
    // The braces are written here because write_state_members adds members only. No readiness
    // variant has an `error`, so nothing is spliced in afterwards.
    out.begin_object();
    std::visit([&](auto const& variant) { commands::write_state_members(out, variant); }, readiness.state);
    out.end_object();
}

} // namespace brinkel::json
