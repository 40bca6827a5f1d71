#pragma once

// Argument records of the pull request review commands. The enumerations they use
// (PrFilterDto, VoteDto, MergeStrategyDto) are read as their words.

#include <cstdint>
#include <string>

#include "domain/front_end_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel {

struct CompletePullRequestDto {
    std::string expected_source_commit_id; // the source commit the user reviewed
    MergeStrategyDto merge_strategy = MergeStrategyDto::no_fast_forward;
    bool delete_source_branch = false;
    bool transition_work_items = false;

    bool operator==(CompletePullRequestDto const&) const = default;
};

// One pull request of a batch approval; the front end may send more keys than these.
struct BatchTargetDto {
    std::string repo_id;
    std::uint32_t pr_id = 0;

    bool operator==(BatchTargetDto const&) const = default;
};

// A user-defined comment preset; `alias` is what follows the slash in the editor.
struct CommentPresetInputDto {
    std::string alias;
    std::string name;
    std::string body;

    bool operator==(CommentPresetInputDto const&) const = default;
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct RecordTraits<CompletePullRequestDto> {
    using R = CompletePullRequestDto;
    static constexpr std::string_view name = "CompletePullRequestDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::expected_source_commit_id>("expectedSourceCommitId", Presence::required),
        field<&R::merge_strategy>("mergeStrategy", Presence::required),
        field<&R::delete_source_branch>("deleteSourceBranch", Presence::required),
        field<&R::transition_work_items>("transitionWorkItems", Presence::required),
    };
};

template <>
struct RecordTraits<BatchTargetDto> {
    using R = BatchTargetDto;
    static constexpr std::string_view name = "BatchTargetDto";
    static constexpr auto fields = std::tuple{
        field<&R::repo_id>("repoId", Presence::required),
        field<&R::pr_id>("prId", Presence::required),
    };
};

template <>
struct RecordTraits<CommentPresetInputDto> {
    using R = CommentPresetInputDto;
    static constexpr std::string_view name = "CommentPresetInputDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::alias>("alias", Presence::required),
        field<&R::name>("name", Presence::required),
        field<&R::body>("body", Presence::required),
    };
};

} // namespace brinkel::json
