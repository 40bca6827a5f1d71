/*
 * Puts a layer of checks around the work item repository. A typical call opens the scope, which
 * yields a session epoch, checks its own input, calls the repository and compares the epoch again
 * before it returns anything. The calls for links and relations also turn the scope's project text
 * into a listed project first, so that the repository gets both its id and its name. A failing
 * step ends the call through TRY with that step's error. Between calls the service holds nothing
 * but its collaborators.
 */
#include "application/usecase/work_item_service.hpp"
#include "application/usecase/opener_failure.hpp"

#include "domain/text_length.hpp"
#include "domain/white_space.hpp"
#include "domain/work_item_rules.hpp"
#include "support/ascii_case.hpp"
#include "support/url.hpp"

namespace brinkel {
namespace {

// Counted in bytes, whereas the comment limit counts code points: 64 two-byte characters just fit
// into a state, 65 do not.
constexpr std::size_t longest_state_bytes = 128;
constexpr std::size_t longest_comment_chars = 10'000;

// Finds the C0 controls, DEL and the C1 controls in UTF-8 text. U+0080 to U+009F are encoded as
// 0xC2 and a byte from 0x80 to 0x9F, so they take a look at two bytes: U+0085 is C2 85 and is
// found, while U+00A9 is C2 A9 and passes.
bool has_control_character(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed; without the cast, bytes from 0x80 up could be negative and count as
        // below 0x20.
        auto const c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

} // namespace

// An empty cache or open_url is allowed for and tested where it is used; accounts and repository
// are dereferenced untested, so they must be set.
WorkItemService::WorkItemService(std::shared_ptr<AccountRepository> accounts,
                                 std::shared_ptr<WorkItemRepository> repository, std::shared_ptr<CacheControl> cache,
                                 OpenUrl open_url)
    : accounts_(std::move(accounts)), repository_(std::move(repository)), cache_(std::move(cache)),
      open_url_(std::move(open_url))
{
}

// The returned epoch belongs to the organisation named in the scope. Callers take it before their
// first repository call and hand it to check_session_epoch after the last one; taken any later, it
// would miss a change of session in between.
Result<std::uint64_t> WorkItemService::open_work_item_scope(RepositoryScopeDto const& scope)
{
    for (std::string_view const text : {scope.account_id, scope.org_id, scope.org_name, scope.project_id}) {
        if (is_blank(text))
            return std::unexpected(AppError::ado_bad_request("work item scope"));
    }
    auto const account = TRY(accounts_->get_account());
    // Nobody signed in and somebody else signed in give the same error. The ids are compared
    // exactly, without trimming.
    if (!account || account->id != scope.account_id)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    return repository_->session_epoch(scope.org_name);
}

// The scope's project text may be an id or a name, with outer white space and ASCII case ignored.
// The first listed project that matches wins, and the answer carries the list's own spelling, not
// the caller's.
Result<ScopeProject> WorkItemService::resolve_scope_project(RepositoryScopeDto const& scope)
{
    std::string_view const wanted = trim_white_space(scope.project_id);
    auto const projects = TRY(accounts_->list_projects(scope.org_name));
    for (auto const& project : projects) {
        if (equals_ignoring_ascii_case(trim_white_space(project.id), wanted) ||
            equals_ignoring_ascii_case(trim_white_space(project.name), wanted))
            return ScopeProject{project.id, project.name};
    }
    return std::unexpected(AppError(AppErrorKind::work_item_relation_out_of_scope));
}

Result<WorkItemDetail> WorkItemService::load_work_item_detail(RepositoryScopeDto const& scope, std::uint32_t id)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    // Tested after the scope, so a caller who is not signed in gets the unauthorized error even
    // with a zero id.
    if (id == 0)
        return std::unexpected(AppError::ado_bad_request("work item id"));
    auto detail = TRY(repository_->get_work_item(scope, id));
    TRY(repository_->check_session_epoch(epoch));
    return detail;
}

Result<WorkItemDetail> WorkItemService::load_work_item_in_scope_project(RepositoryScopeDto const& scope, std::uint32_t id)
{
    auto const project = TRY(resolve_scope_project(scope));
    auto detail = TRY(load_work_item_detail(scope, id));
    // The item is loaded by its id alone, so only the project it reports shows whether it belongs
    // to the scope's project.
    if (!work_item_project_matches(project, detail.team_project))
        return std::unexpected(AppError(AppErrorKind::work_item_relation_out_of_scope));
    return detail;
}

Result<ListedWorkItems> WorkItemService::list_work_items(RepositoryScopeDto const& scope,
                                                         WorkItemAssignmentScope assignment)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto list = TRY(repository_->list_work_items(scope, assignment));
    TRY(repository_->check_session_epoch(epoch));
    // Read after the list call, so that the flag describes the cache as that call left it. Without
    // a cache the list counts as fresh.
    return ListedWorkItems{std::move(list), cache_ ? cache_->status().stale : false};
}

Result<ListedWorkItems> WorkItemService::refresh_work_items(RepositoryScopeDto const& scope,
                                                            WorkItemAssignmentScope assignment)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto list = TRY(repository_->refresh_work_items(scope, assignment));
    TRY(repository_->check_session_epoch(epoch));
    return ListedWorkItems{std::move(list), false};
}

// Zero is refused as a revision with the same error as an unusable state text. The result is a
// view of the caller's text, which must outlive its use.
Result<std::string_view> checked_work_item_state(std::uint32_t expected_revision, std::string_view target_state)
{
    std::string_view const trimmed = trim_white_space(target_state);
    if (expected_revision == 0 || trimmed.empty() || trimmed.size() > longest_state_bytes ||
        has_control_character(trimmed))
        return std::unexpected(AppError::ado_bad_request("work item state"));
    return trimmed;
}

Result<std::string_view> checked_work_item_comment(std::string_view text)
{
    // Trimming comes before the limit, so outer white space does not count: 10,000 characters
    // between blanks pass, 10,001 do not. Unlike a state, a comment may hold control characters
    // such as line breaks.
    std::string_view const trimmed = trim_white_space(text);
    if (trimmed.empty())
        return std::unexpected(AppError::ado_bad_request("work item comment"));
    if (code_point_count(trimmed) > longest_comment_chars)
        return std::unexpected(AppError(AppErrorKind::work_item_content_too_large));
    return trimmed;
}

Result<WorkItemDetail> WorkItemService::update_work_item_state(RepositoryScopeDto const& scope, std::uint32_t id,
                                                               std::uint32_t expected_revision,
                                                               std::string_view target_state)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    std::string_view const state = TRY(checked_work_item_state(expected_revision, target_state));
    auto detail = TRY(repository_->update_work_item_state(scope, id, expected_revision, state));
    // The repository has already reported success here, so an error from this check does not mean
    // that the state is unchanged.
    TRY(repository_->check_session_epoch(epoch));
    return detail;
}

Result<WorkItemComment> WorkItemService::add_work_item_comment(RepositoryScopeDto const& scope, std::uint32_t id,
                                                               std::string_view text)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    std::string_view const comment = TRY(checked_work_item_comment(text));
    auto added = TRY(repository_->add_work_item_comment(scope, id, comment));
    // As with a state update, an error at this point can follow a comment that was already added.
    TRY(repository_->check_session_epoch(epoch));
    return added;
}

Result<WorkItemCommentPage> WorkItemService::list_work_item_comments(
    RepositoryScopeDto const& scope, std::uint32_t id, std::optional<std::string_view> continuation_token)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    // The token goes on exactly as given; this layer neither reads nor checks it.
    auto page = TRY(repository_->list_work_item_comments(scope, id, continuation_token));
    TRY(repository_->check_session_epoch(epoch));
    return page;
}

Result<WorkItemUpdatePage> WorkItemService::list_work_item_updates(RepositoryScopeDto const& scope, std::uint32_t id,
                                                                   std::uint32_t skip)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto page = TRY(repository_->list_work_item_updates(scope, id, skip));
    TRY(repository_->check_session_epoch(epoch));
    return page;
}

Result<WorkItemLinkPage> WorkItemService::list_work_item_links(RepositoryScopeDto const& scope,
                                                               std::uint32_t source_id, std::uint32_t source_revision,
                                                               std::uint32_t offset)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto const project = TRY(resolve_scope_project(scope));
    auto page = TRY(repository_->list_work_item_links(scope, project, source_id, source_revision, offset));
    TRY(repository_->check_session_epoch(epoch));
    return page;
}

Result<WorkItemRelationPreview> WorkItemService::preview_work_item_relation(RepositoryScopeDto const& scope,
                                                                           WorkItemRelationRef const& relation)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto const project = TRY(resolve_scope_project(scope));
    auto preview = TRY(repository_->preview_work_item_relation(scope, project, relation));
    TRY(repository_->check_session_epoch(epoch));
    return preview;
}

Result<WorkItemDetail> WorkItemService::resolve_work_item_relation(RepositoryScopeDto const& scope,
                                                                   WorkItemRelationRef const& relation)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto const project = TRY(resolve_scope_project(scope));
    std::uint32_t const target = TRY(repository_->resolve_work_item_relation(scope, project, relation));
    // This call opens the scope again and checks an epoch of its own, taken after the relation was
    // resolved. The outer check below is still needed, as only its epoch also covers the time
    // before that.
    auto detail = TRY(load_work_item_in_scope_project(scope, target));
    TRY(repository_->check_session_epoch(epoch));
    return detail;
}

Status WorkItemService::open_work_item_relation(RepositoryScopeDto const& scope, WorkItemRelationRef const& relation)
{
    std::uint64_t const epoch = TRY(open_work_item_scope(scope));
    auto const project = TRY(resolve_scope_project(scope));
    auto const url = TRY(repository_->get_work_item_relation_url(scope, project, relation));
    TRY(repository_->check_session_epoch(epoch));
    return open_confirmed_address(url);
}

Status WorkItemService::open_work_item_web(RepositoryScopeDto const& scope, std::uint32_t id)
{
    // Needs no epoch check here: load_work_item_detail makes one before it returns the item.
    auto const detail = TRY(load_work_item_detail(scope, id));
    return open_confirmed_address(detail.summary.web_url);
}

Status WorkItemService::open_confirmed_address(std::string const& address)
{
    // Calling an empty std::function would throw, so a missing opener becomes an ordinary error.
    if (!open_url_)
        return std::unexpected(AppError::internal("no browser opener"));
    auto opened = open_url_(address);
    if (!opened)
        return std::unexpected(AppError::internal(opener_failure_cause(opened.error())));
    return {};
}

// Text that does not parse and an address with a refused part both give nullopt, so callers cannot
// tell the two apart.
std::optional<std::string> confirmed_work_item_link(std::string_view url)
{
    auto const parsed = parse_url(url);
    if (!parsed || (parsed->scheme != "https" && parsed->scheme != "http") || !parsed->host || parsed->host->empty() || !parsed->username.empty() ||
        !parsed->password.empty() || parsed->port)
        return std::nullopt;
    return parsed->href();
}

} // namespace brinkel
