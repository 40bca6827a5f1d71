/*
 * Puts a cache around the list reads of another work item repository and leaves its other calls
 * uncached. A listing goes through network_first under a key built from the scope and the
 * assignment; a refresh drops the scope's lists, fetches, and stores the one list it was asked
 * for. The two writes go to inner_ first and then drop the lists if the change was made or may
 * have been. Keys and invalidation take the same account, organisation and project, and must go on
 * agreeing on them.
 */
#include "infrastructure/cache/cached_work_item_repo.hpp"

#include <utility>

#include "infrastructure/cache/cache_invalidation.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/fetch_settlement.hpp"
#include "infrastructure/cache/network_first.hpp"

namespace brinkel::cache {
namespace {

using Family = WorkItemListFamily;

// Listing and refreshing both take their key from here, so a refreshed list lands where a later
// offline listing looks for it. Each assignment of a project has its own entry.
std::string list_key(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment)
{
    return Family::key(scope.account_id, scope.org_name, scope.project_id, assignment);
}

} // namespace

CachedWorkItemRepository::CachedWorkItemRepository(std::shared_ptr<WorkItemRepository> inner,
                                                   std::shared_ptr<CacheManager> cache)
    : inner_(std::move(inner)), cache_(std::move(cache))
{
}

void CachedWorkItemRepository::drop_lists(RepositoryScopeDto const& scope)
{
    // No assignment is passed, as a change to one item can alter the lists of several assignments.
    invalidate_work_item_lists(*cache_, scope.account_id, scope.org_name, scope.project_id);
}

Result<std::uint64_t> CachedWorkItemRepository::session_epoch(std::string_view org_name)
{
    // The epoch is neither kept nor compared here: it comes from inner_ and goes back to the same
    // inner_ in check_session_epoch.
    return inner_->session_epoch(org_name);
}

Status CachedWorkItemRepository::check_session_epoch(std::uint64_t epoch) { return inner_->check_session_epoch(epoch); }

Result<WorkItemList> CachedWorkItemRepository::list_work_items(
    RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment)
{
    return network_first(
        *cache_, list_key(scope, assignment), scope.org_name, [&] { return inner_->list_work_items(scope, assignment); },
        Family::decode, Family::encode);
}

Result<WorkItemList> CachedWorkItemRepository::refresh_work_items(
    RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment)
{
    // Dropped before the fetch, so the old lists are gone even when the fetch fails, and a later
    // offline listing cannot fall back on them.
    drop_lists(scope);
    // An error from here is returned as it is: unlike list_work_items, a refresh has no stored
    // copy stand in for it.
    auto fetched = inner_->refresh_work_items(scope, assignment);
    if (fetched) {
        std::string const key = list_key(scope, assignment);
        // Storing is optional: a key without a lifetime or a list that does not encode is skipped,
        // and the fetched list is still returned. Only the requested assignment is stored again.
        if (auto const lifetime = cache_ttl_for_key(key)) {
            if (auto payload = Family::encode(*fetched))
                cache_->put(key, scope.org_name, *lifetime, std::move(*payload));
        }
    }
    return fetched;
}

Result<WorkItemDetail> CachedWorkItemRepository::get_work_item(RepositoryScopeDto const& scope, std::uint32_t id)
{
    return inner_->get_work_item(scope, id);
}

Result<WorkItemCommentPage> CachedWorkItemRepository::list_work_item_comments(
    RepositoryScopeDto const& scope, std::uint32_t id, std::optional<std::string_view> continuation_token)
{
    return inner_->list_work_item_comments(scope, id, continuation_token);
}

Result<WorkItemUpdatePage> CachedWorkItemRepository::list_work_item_updates(
    RepositoryScopeDto const& scope, std::uint32_t id, std::uint32_t skip)
{
    return inner_->list_work_item_updates(scope, id, skip);
}

Result<WorkItemDetail> CachedWorkItemRepository::update_work_item_state(RepositoryScopeDto const& scope,
    std::uint32_t id, std::uint32_t expected_revision, std::string_view target_state)
{
    // The expected revision is left to inner_ to judge. A failure of any kind but
    // write_outcome_unknown keeps the stored lists.
    auto changed = inner_->update_work_item_state(scope, id, expected_revision, target_state);
    // An unanswered change may have been made all the same: the lists are read afresh.
    if (changed || changed.error().kind() == AppErrorKind::write_outcome_unknown)
        drop_lists(scope);
    return changed;
}

Result<WorkItemComment> CachedWorkItemRepository::add_work_item_comment(
    RepositoryScopeDto const& scope, std::uint32_t id, std::string_view text)
{
    auto added = inner_->add_work_item_comment(scope, id, text);
    // A comment with an unknown outcome has its own error kind, distinct from the one for state
    // changes, and is treated as possibly added.
    if (added || added.error().kind() == AppErrorKind::work_item_comment_outcome_unknown)
        drop_lists(scope);
    return added;
}

Result<WorkItemLinkPage> CachedWorkItemRepository::list_work_item_links(RepositoryScopeDto const& scope,
    ScopeProject const& project, std::uint32_t source_id, std::uint32_t source_revision, std::uint32_t offset)
{
    return inner_->list_work_item_links(scope, project, source_id, source_revision, offset);
}

Result<WorkItemRelationPreview> CachedWorkItemRepository::preview_work_item_relation(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    return inner_->preview_work_item_relation(scope, project, relation);
}

Result<std::uint32_t> CachedWorkItemRepository::resolve_work_item_relation(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    return inner_->resolve_work_item_relation(scope, project, relation);
}

Result<std::string> CachedWorkItemRepository::get_work_item_relation_url(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    return inner_->get_work_item_relation_url(scope, project, relation);
}

} // namespace brinkel::cache
