#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/repository_scope_dto.hpp"
#include "domain/work_item.hpp"
#include "domain/work_item_activity.hpp"
#include "domain/work_item_detail.hpp"
#include "domain/work_item_enums.hpp"
#include "domain/work_item_relation.hpp"
#include "support/result.hpp"

namespace brinkel {

// The way to work items for the work item use cases. One object serves every task at
// once, so implementations are safe to call from several threads. Texts are borrowed for
// the call.
class WorkItemRepository {
public:
    virtual ~WorkItemRepository() = default;

    // The sign-in generation of the organisation, taken while authorising it. A caller
    // keeps it before a stretch of work and checks it afterwards, so that no answer is shown
    // across a sign-out.
    virtual Result<std::uint64_t> session_epoch(std::string_view org_name) = 0;
    // ADO_UNAUTHORIZED once the generation has moved on.
    virtual Status check_session_epoch(std::uint64_t epoch) = 0;

    virtual Result<WorkItemList> list_work_items(
        RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment) = 0;
    // Past whatever a decorator keeps.
    virtual Result<WorkItemList> refresh_work_items(
        RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment) = 0;
    virtual Result<WorkItemDetail> get_work_item(RepositoryScopeDto const& scope, std::uint32_t id) = 0;
    virtual Result<WorkItemCommentPage> list_work_item_comments(
        RepositoryScopeDto const& scope, std::uint32_t id, std::optional<std::string_view> continuation_token) = 0;
    virtual Result<WorkItemUpdatePage> list_work_item_updates(
        RepositoryScopeDto const& scope, std::uint32_t id, std::uint32_t skip) = 0;
    // Refused when the item's revision is no longer `expected_revision`.
    virtual Result<WorkItemDetail> update_work_item_state(RepositoryScopeDto const& scope, std::uint32_t id,
        std::uint32_t expected_revision, std::string_view target_state) = 0;
    // Sent once, never repeated.
    virtual Result<WorkItemComment> add_work_item_comment(
        RepositoryScopeDto const& scope, std::uint32_t id, std::string_view text) = 0;

    // The relation operations read the source again and refuse it when its revision has
    // moved on or it lies outside the project.
    virtual Result<WorkItemLinkPage> list_work_item_links(RepositoryScopeDto const& scope, ScopeProject const& project,
        std::uint32_t source_id, std::uint32_t source_revision, std::uint32_t offset) = 0;
    virtual Result<WorkItemRelationPreview> preview_work_item_relation(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) = 0;
    // The id of the linked work item.
    virtual Result<std::uint32_t> resolve_work_item_relation(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) = 0;
    virtual Result<std::string> get_work_item_relation_url(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) = 0;
};

// Stands in while setup assembles the work item service: every operation refuses at once
// with ADO_UNAUTHORIZED, sends nothing and keeps nothing.
class SignedOutWorkItemRepository final : public WorkItemRepository {
public:
    Result<std::uint64_t> session_epoch(std::string_view) override { return refused(); }
    Status check_session_epoch(std::uint64_t) override { return refused(); }
    Result<WorkItemList> list_work_items(RepositoryScopeDto const&, WorkItemAssignmentScope) override { return refused(); }
    Result<WorkItemList> refresh_work_items(RepositoryScopeDto const&, WorkItemAssignmentScope) override
    {
        return refused();
    }
    Result<WorkItemDetail> get_work_item(RepositoryScopeDto const&, std::uint32_t) override { return refused(); }
    Result<WorkItemCommentPage> list_work_item_comments(
        RepositoryScopeDto const&, std::uint32_t, std::optional<std::string_view>) override
    {
        return refused();
    }
    Result<WorkItemUpdatePage> list_work_item_updates(RepositoryScopeDto const&, std::uint32_t, std::uint32_t) override
    {
        return refused();
    }
    Result<WorkItemDetail> update_work_item_state(
        RepositoryScopeDto const&, std::uint32_t, std::uint32_t, std::string_view) override
    {
        return refused();
    }
    Result<WorkItemComment> add_work_item_comment(RepositoryScopeDto const&, std::uint32_t, std::string_view) override
    {
        return refused();
    }
    Result<WorkItemLinkPage> list_work_item_links(
        RepositoryScopeDto const&, ScopeProject const&, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return refused();
    }
    Result<WorkItemRelationPreview> preview_work_item_relation(
        RepositoryScopeDto const&, ScopeProject const&, WorkItemRelationRef const&) override
    {
        return refused();
    }
    Result<std::uint32_t> resolve_work_item_relation(
        RepositoryScopeDto const&, ScopeProject const&, WorkItemRelationRef const&) override
    {
        return refused();
    }
    Result<std::string> get_work_item_relation_url(
        RepositoryScopeDto const&, ScopeProject const&, WorkItemRelationRef const&) override
    {
        return refused();
    }

private:
    static std::unexpected<AppError> refused() { return std::unexpected(AppError(AppErrorKind::ado_unauthorized)); }
};

} // namespace brinkel
