#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "domain/account_repository.hpp"
#include "domain/cache_control.hpp"
#include "domain/work_item_repository.hpp"
#include "support/result.hpp"

namespace brinkel {

struct ListedWorkItems {
    WorkItemList list;
    bool stale = false; // a stored copy answered while the service was unreachable
};

// The work item use cases. Each opens its scope first: four non-blank texts, the signed-in
// account's own id, and the sign-in generation kept as the epoch, which is checked again
// after the last repository call so that nothing is answered or opened across a sign-out.
class WorkItemService {
public:
    // Hands one address to the desktop's default browser.
    using OpenUrl = std::function<Status(std::string_view url)>;

    WorkItemService(std::shared_ptr<AccountRepository> accounts, std::shared_ptr<WorkItemRepository> repository,
                    std::shared_ptr<CacheControl> cache, OpenUrl open_url);

    // Setup's only: it builds the service on the signed-out placeholder and hands it the
    // real repository before any command can reach the service, so no lock guards this.
    void replace_repository(std::shared_ptr<WorkItemRepository> repository) { repository_ = std::move(repository); }

    Result<std::uint64_t> open_work_item_scope(RepositoryScopeDto const& scope);
    Result<ScopeProject> resolve_scope_project(RepositoryScopeDto const& scope);
    Result<WorkItemDetail> load_work_item_detail(RepositoryScopeDto const& scope, std::uint32_t id);
    Result<WorkItemDetail> load_work_item_in_scope_project(RepositoryScopeDto const& scope, std::uint32_t id);

    Result<ListedWorkItems> list_work_items(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment);
    Result<ListedWorkItems> refresh_work_items(RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment);
    Result<WorkItemDetail> update_work_item_state(RepositoryScopeDto const& scope, std::uint32_t id,
                                                  std::uint32_t expected_revision, std::string_view target_state);
    Result<WorkItemComment> add_work_item_comment(RepositoryScopeDto const& scope, std::uint32_t id,
                                                  std::string_view text);
    Result<WorkItemCommentPage> list_work_item_comments(RepositoryScopeDto const& scope, std::uint32_t id,
                                                        std::optional<std::string_view> continuation_token);
    Result<WorkItemUpdatePage> list_work_item_updates(RepositoryScopeDto const& scope, std::uint32_t id,
                                                      std::uint32_t skip);

    Result<WorkItemLinkPage> list_work_item_links(RepositoryScopeDto const& scope, std::uint32_t source_id,
                                                  std::uint32_t source_revision, std::uint32_t offset);
    Result<WorkItemRelationPreview> preview_work_item_relation(RepositoryScopeDto const& scope,
                                                               WorkItemRelationRef const& relation);
    Result<WorkItemDetail> resolve_work_item_relation(RepositoryScopeDto const& scope, WorkItemRelationRef const& relation);
    // These three open the address only after every check, the epoch's included.
    Status open_work_item_relation(RepositoryScopeDto const& scope, WorkItemRelationRef const& relation);
    Status open_work_item_web(RepositoryScopeDto const& scope, std::uint32_t id);
    // An address confirmed_work_item_link gave.
    Status open_confirmed_address(std::string const& address);

private:

    std::shared_ptr<AccountRepository> accounts_;
    std::shared_ptr<WorkItemRepository> repository_;
    std::shared_ptr<CacheControl> cache_;
    OpenUrl open_url_;
};

// A link clicked inside a work item's HTML: only an https address with a host, no user
// name, password or port. The answer is the parsed address written out again, which is
// what opens, never the text as given.
std::optional<std::string> confirmed_work_item_link(std::string_view url);

// The checks of the state and comment inputs: ADO_BAD_REQUEST "work item state" /
// "work item comment", WORK_ITEM_CONTENT_TOO_LARGE past 10,000 characters. Both give the
// trimmed text that is sent.
Result<std::string_view> checked_work_item_state(std::uint32_t expected_revision, std::string_view target_state);
Result<std::string_view> checked_work_item_comment(std::string_view text);

} // namespace brinkel
