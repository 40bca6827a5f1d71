/*
 * Declares the work item repository that sits between the domain interface and the service's REST
 * API. Public calls name their target by scope, some also by project, and report failure through
 * their result type. The helpers that take an authorized request work under a header and
 * generation the caller already obtained, so several requests can belong to one sign-in. Type and
 * state rows are shared between calls through the metadata cache, while relation calls go by a
 * source item and its revision.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/work_item_repository.hpp"
#include "infrastructure/ado/client.hpp"
#include "infrastructure/ado/request_authorizer.hpp"
#include "infrastructure/ado/work_item_records.hpp"
#include "infrastructure/cache/cache_manager.hpp"

namespace brinkel::ado {

// This is 4 * 1024 * 1024, or 4 MiB.
inline constexpr std::size_t work_item_body_limit = 4'194'304;

// {ado}/{org}/{project}/ then the segments, each one encoded segment, then api-version and
// the further query pairs, form-encoded.
Result<std::string> work_item_api_url(RepositoryScopeDto const& scope, std::initializer_list<std::string_view> segments,
                                      std::string_view version,
                                      std::initializer_list<std::pair<std::string_view, std::string_view>> query = {});

// The work item repository over the Azure DevOps REST API. A state change and a new
// comment are sent once; every read is retried on 429 and 5xx. Every answer is refused
// once the sign-in generation it was asked under has ended.
class AdoWorkItemRepository final : public WorkItemRepository {
public:
    // The authorizer and the cache are held by shared pointer, so both live at least as long as
    // this object.
    AdoWorkItemRepository(AdoClientConfig config, std::shared_ptr<RequestAuthorizer> authorizer,
                          std::shared_ptr<cache::CacheManager> metadata_cache);

    Result<std::uint64_t> session_epoch(std::string_view org_name) override;
    Status check_session_epoch(std::uint64_t epoch) override;
    Result<WorkItemList> list_work_items(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment) override;
    Result<WorkItemList> refresh_work_items(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment) override;
    Result<WorkItemDetail> get_work_item(RepositoryScopeDto const& scope, std::uint32_t id) override;
    // The token is optional here, just as a page of comments carries none when it is the last.
    Result<WorkItemCommentPage> list_work_item_comments(
        RepositoryScopeDto const& scope, std::uint32_t id, std::optional<std::string_view> continuation_token) override;
    Result<WorkItemUpdatePage> list_work_item_updates(
        RepositoryScopeDto const& scope, std::uint32_t id, std::uint32_t skip) override;
    // The caller passes the revision it last saw along with the new state, so the two travel
    // together.
    Result<WorkItemDetail> update_work_item_state(RepositoryScopeDto const& scope, std::uint32_t id,
        std::uint32_t expected_revision, std::string_view target_state) override;
    Result<WorkItemComment> add_work_item_comment(
        RepositoryScopeDto const& scope, std::uint32_t id, std::string_view text) override;
    // Takes the source revision as well as the id, because an offset into a relation list means
    // something only for one revision of the item.
    Result<WorkItemLinkPage> list_work_item_links(RepositoryScopeDto const& scope, ScopeProject const& project,
        std::uint32_t source_id, std::uint32_t source_revision, std::uint32_t offset) override;
    Result<WorkItemRelationPreview> preview_work_item_relation(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) override;
    Result<std::uint32_t> resolve_work_item_relation(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) override;
    Result<std::string> get_work_item_relation_url(
        RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation) override;

    // The project's type and state rows, from the day-long cache or the service.
    Result<std::vector<WorkItemTypeState>> fetch_work_item_type_states(
        RepositoryScopeDto const& scope, AuthorizedRequest const& authorized);
    // Takes no authorized request, unlike the fetch above, so a caller needs no header of its own.
    Result<std::vector<WorkItemTypeState>> load_work_item_type_states(RepositoryScopeDto const& scope);
    // Returns nothing, so a caller cannot learn from it whether rows were held for the scope.
    void invalidate_work_item_type_states(RepositoryScopeDto const& scope);
    // Gives the record as the service sent it, with field values not yet interpreted; relations
    // are asked for separately through the flag.
    Result<RawWorkItem> get_raw_work_item(RepositoryScopeDto const& scope, std::uint32_t id, bool with_relations);

private:
    // Keeps the relations next to the revision they belong to, so that a position in the list is
    // not read against another revision.
    struct RelationSource {
        std::uint32_t rev = 0;
        std::vector<WorkItemRelation> relations;
    };
    Result<RelationSource> load_relation_source(RepositoryScopeDto const& scope, ScopeProject const& project,
                                                std::uint32_t source_id, std::uint32_t source_revision);
    Result<WorkItemRelation> relation_at(RepositoryScopeDto const& scope, ScopeProject const& project,
                                         WorkItemRelationRef const& relation);
    // The field names are views, so the strings behind them must outlive the call. The caller's
    // authorization is passed in, so several batches can run under one generation.
    Result<std::vector<RawWorkItem>> read_batch(RepositoryScopeDto const& scope, AuthorizedRequest const& authorized,
                                                std::vector<std::string_view> const& fields,
                                                std::vector<std::uint32_t> const& ids);

    AdoClientConfig config_;
    std::shared_ptr<RequestAuthorizer> authorizer_;
    std::shared_ptr<cache::CacheManager> metadata_cache_;
};

} // namespace brinkel::ado
