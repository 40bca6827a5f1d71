/*
 * Declares a WorkItemRepository that wraps another one, so callers use it through the same
 * interface and need not know that a cache is involved. Each public call ends up at the wrapped
 * repository, and the cache comes into play only for lists and for the writes that make them
 * outdated.
 */
#pragma once

#include <memory>

#include "domain/work_item_repository.hpp"
#include "infrastructure/cache/cache_manager.hpp"

namespace brinkel::cache {

// The work item repository the service holds: lists always ask the network and fall back
// to a stored copy only while it is offline; a refresh, a state change and a new comment
// drop the scope's stored lists. Everything else passes straight through.
class CachedWorkItemRepository final : public WorkItemRepository {
public:
    CachedWorkItemRepository(std::shared_ptr<WorkItemRepository> inner, std::shared_ptr<CacheManager> cache);

    Result<std::uint64_t> session_epoch(std::string_view org_name) override;
    Status check_session_epoch(std::uint64_t epoch) override;
    Result<WorkItemList> list_work_items(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment) override;
    // Answers with the fetch's error when it fails, even offline, and by then the scope's stored
    // lists are already gone.
    Result<WorkItemList> refresh_work_items(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment) override;
    Result<WorkItemDetail> get_work_item(RepositoryScopeDto const& scope, std::uint32_t id) override;
    Result<WorkItemCommentPage> list_work_item_comments(
        RepositoryScopeDto const& scope, std::uint32_t id, std::optional<std::string_view> continuation_token) override;
    Result<WorkItemUpdatePage> list_work_item_updates(
        RepositoryScopeDto const& scope, std::uint32_t id, std::uint32_t skip) override;
    // Drops the lists on success and also when the outcome is unknown; a change that is known to
    // have failed leaves them alone.
    Result<WorkItemDetail> update_work_item_state(RepositoryScopeDto const& scope, std::uint32_t id,
        std::uint32_t expected_revision, std::string_view target_state) override;
    Result<WorkItemComment> add_work_item_comment(
        RepositoryScopeDto const& scope, std::uint32_t id, std::string_view text) override;
    Result<WorkItemLinkPage> list_work_item_links(RepositoryScopeDto const& scope, ScopeProject const& project,
        std::uint32_t source_id, std::uint32_t source_revision, std::uint32_t offset) override;
    Result<WorkItemRelationPreview> preview_work_item_relation(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) override;
    Result<std::uint32_t> resolve_work_item_relation(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) override;
    Result<std::string> get_work_item_relation_url(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) override;

private:
    // Works on a whole account, organisation and project, whatever the assignment.
    void drop_lists(RepositoryScopeDto const& scope);

    // Must not be null: it is called without a check.
    std::shared_ptr<WorkItemRepository> inner_;
    // Must not be null either. Shared ownership lets other repositories use the same cache handle.
    std::shared_ptr<CacheManager> cache_;
};

} // namespace brinkel::cache
