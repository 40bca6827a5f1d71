#pragma once

// Argument records of the work item commands; the assignment scope of the lists is the
// enumeration WorkItemAssignmentScopeDto, read as its words.

#include <cstdint>
#include <string>

#include "application/commands/args/index_reader.hpp"
#include "domain/front_end_enums.hpp"
#include "support/json/record.hpp"

namespace brinkel {

struct AddWorkItemCommentDto {
    std::string text;

    bool operator==(AddWorkItemCommentDto const&) const = default;
};

struct UpdateWorkItemStateDto {
    std::uint32_t expected_revision = 0; // the revision the user saw
    std::string target_state;

    bool operator==(UpdateWorkItemStateDto const&) const = default;
};

// One relation of a work item, as a row of the links payload named it.
struct RelationRefDto {
    std::uint32_t source_id = 0;
    std::uint32_t source_revision = 0; // when the links were listed
    std::uint64_t relation_index = 0;

    bool operator==(RelationRefDto const&) const = default;
};

} // namespace brinkel

namespace brinkel::json {

template <>
struct RecordTraits<AddWorkItemCommentDto> {
    using R = AddWorkItemCommentDto;
    static constexpr std::string_view name = "AddWorkItemCommentDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::text>("text", Presence::required),
    };
};

template <>
struct RecordTraits<UpdateWorkItemStateDto> {
    using R = UpdateWorkItemStateDto;
    static constexpr std::string_view name = "UpdateWorkItemStateDto";
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&R::expected_revision>("expectedRevision", Presence::required),
        field<&R::target_state>("targetState", Presence::required),
    };
};

template <>
struct RecordTraits<RelationRefDto> {
    using R = RelationRefDto;
    static constexpr std::string_view name = "RelationRefDto";
    static constexpr auto fields = std::tuple{
        field<&R::source_id>("sourceId", Presence::required),
        field<&R::source_revision>("sourceRevision", Presence::required),
        field<&R::relation_index, IndexReader>("relationIndex", Presence::required),
    };
};

} // namespace brinkel::json
