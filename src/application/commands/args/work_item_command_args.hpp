/*
 * Binds the parameters of the work item commands to their JSON keys. Each struct starts with the
 * scope, and its ArgumentTraits tuple reads that first, then the item number or other selector,
 * then whatever the command adds. Bodies that have rules of their own, such as a comment or a
 * state change, arrive as nested records from work_item_records.hpp, so their required keys are
 * checked there and not in these tuples.
 */
#pragma once

// Arguments of the work item commands, in reading order.

#include <cstdint>
#include <optional>
#include <string>

#include "application/commands/args/argument_list.hpp"
#include "domain/repository_scope_dto.hpp"
#include "application/commands/args/work_item_records.hpp"

namespace brinkel {

// list_work_items, refresh_work_items
struct WorkItemListArgs {
    RepositoryScopeDto scope;
    WorkItemAssignmentScopeDto assignment_scope = WorkItemAssignmentScopeDto::assigned_to_me;
};

// get_work_item, open_work_item_web
struct WorkItemArgs {
    RepositoryScopeDto scope;
    std::uint32_t id = 0;
};

// list_work_item_comments
struct WorkItemCommentsArgs {
    RepositoryScopeDto scope;
    std::uint32_t id = 0;
    // An empty optional means no token was given, which the type keeps distinct from an empty
    // string.
    std::optional<std::string> continuation_token;
};

// add_work_item_comment
struct AddWorkItemCommentArgs {
    RepositoryScopeDto scope;
    std::uint32_t id = 0;
    // The comment is wrapped in a record with the single key text, so the request nests it as
    // input.text.
    AddWorkItemCommentDto input;
};

// list_work_item_updates
struct WorkItemUpdatesArgs {
    RepositoryScopeDto scope;
    std::uint32_t id = 0;
    // Position is a plain number here, where the comments command uses a text token; the two are
    // not interchangeable.
    std::uint32_t skip = 0;
};

// list_work_item_links
struct WorkItemLinksArgs {
    RepositoryScopeDto scope;
    std::uint32_t source_id = 0;
    // This pair returns in RelationRefDto, which adds the index of one relation, so a relation is
    // named together with the revision its links were listed at.
    std::uint32_t source_revision = 0;
    std::uint32_t offset = 0;
};

// update_work_item_state
struct UpdateWorkItemStateArgs {
    RepositoryScopeDto scope;
    std::uint32_t id = 0;
    // Both the expected revision and the target state are required inside this record, so a
    // request cannot omit the revision the user saw.
    UpdateWorkItemStateDto input;
};

// resolve_work_item_relation, preview_work_item_relation, open_work_item_relation
struct WorkItemRelationArgs {
    RepositoryScopeDto scope;
    // The source item's number is inside the record, so there is no separate id argument. Its
    // index is 64 bits wide and goes through IndexReader, unlike the 32-bit offset of the links
    // command.
    RelationRefDto relation;
};

template <>
struct ArgumentTraits<WorkItemListArgs> {
    using A = WorkItemListArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::assignment_scope>("assignmentScope"),
    };
};

template <>
struct ArgumentTraits<WorkItemArgs> {
    using A = WorkItemArgs;
    static constexpr auto arguments = std::tuple{argument<&A::scope>("scope"), argument<&A::id>("id")};
};

template <>
struct ArgumentTraits<WorkItemCommentsArgs> {
    using A = WorkItemCommentsArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::id>("id"),
        argument<&A::continuation_token>("continuationToken"),
    };
};

template <>
struct ArgumentTraits<AddWorkItemCommentArgs> {
    using A = AddWorkItemCommentArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::id>("id"),
        argument<&A::input>("input"),
    };
};

template <>
struct ArgumentTraits<WorkItemUpdatesArgs> {
    using A = WorkItemUpdatesArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::id>("id"),
        argument<&A::skip>("skip"),
    };
};

template <>
struct ArgumentTraits<WorkItemLinksArgs> {
    using A = WorkItemLinksArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::source_id>("sourceId"),
        argument<&A::source_revision>("sourceRevision"),
        argument<&A::offset>("offset"),
    };
};

template <>
struct ArgumentTraits<UpdateWorkItemStateArgs> {
    using A = UpdateWorkItemStateArgs;
    static constexpr auto arguments = std::tuple{
        argument<&A::scope>("scope"),
        argument<&A::id>("id"),
        argument<&A::input>("input"),
    };
};

template <>
struct ArgumentTraits<WorkItemRelationArgs> {
    using A = WorkItemRelationArgs;
    static constexpr auto arguments = std::tuple{argument<&A::scope>("scope"), argument<&A::relation>("relation")};
};

} // namespace brinkel
