/*
 * Prepares the creation of a pull request and pages through branch searches. Input is checked
 * locally, the repository context is loaded, the remote lookups follow, and the account and
 * session are checked again before a readiness, a list of pull requests or a page of branches goes
 * out. Readinesses and search cursors, which a later call builds on, are kept in the shared
 * session store under random ids with their creation time, and expired ones are swept when that
 * map is next used here. The store's lock is taken for this map work, between the remote calls.
 */
#include "application/usecase/pr_creation_use_case.hpp"

#include <chrono>
#include <utility>

#include "support/random.hpp"

namespace brinkel {

namespace {

AppError unauthorized() { return AppError(AppErrorKind::ado_unauthorized); }

bool is_unavailable(PrCreationContext const& context)
{
    return context.repository.is_disabled || context.repository.is_in_maintenance;
}

bool same_scope(RepositoryScopeDto const& a, RepositoryScopeDto const& b) { return a == b; }

} // namespace

PrCreationPreparation make_pr_creation_blocked(PrCreationBlockedReason reason) { return PrCreationBlocked{reason}; }

bool pr_creation_ids_equal(PrCreationReadiness const& a, PrCreationReadiness const& b)
{
    return same_scope(a.context.scope, b.context.scope) && a.context.repository.id == b.context.repository.id
           && a.source_branch.ref_name == b.source_branch.ref_name
           && a.target_branch.ref_name == b.target_branch.ref_name;
}

PrCreationUseCase::PrCreationUseCase(std::shared_ptr<CurrentAccountReader> accounts,
                                     std::shared_ptr<PrCreationRepository> creation,
                                     std::shared_ptr<PrCacheInvalidator> pull_requests,
                                     std::shared_ptr<MonotonicClock const> monotonic,
                                     std::shared_ptr<WallClock const> wall)
    : accounts_(std::move(accounts)), creation_(std::move(creation)), pull_requests_(std::move(pull_requests)),
      monotonic_(std::move(monotonic)), wall_(std::move(wall))
{
}

std::shared_ptr<PrCreationUseCase> new_pr_creation_service(std::shared_ptr<CurrentAccountReader> accounts,
    std::shared_ptr<PrCreationRepository> creation, std::shared_ptr<PrCacheInvalidator> pull_requests,
    std::shared_ptr<MonotonicClock const> monotonic, std::shared_ptr<WallClock const> wall)
{
    return std::make_shared<PrCreationUseCase>(std::move(accounts), std::move(creation), std::move(pull_requests),
                                               std::move(monotonic), std::move(wall));
}

bool PrCreationUseCase::older_than(MonotonicInstant since, std::int64_t secs) const
{
    // The cast drops fractions, and the limit itself counts as too old: with secs at 60, an age of
    // 59.9 s becomes 59 and gives false, while 60.0 s gives true.
    auto const age = std::chrono::duration_cast<std::chrono::seconds>(monotonic_->now() - since);
    return age.count() >= secs;
}

bool PrCreationUseCase::invalidate(RepositoryScopeDto const& scope)
{
    return pull_requests_->invalidate_pull_requests(scope.org_name, std::nullopt).has_value();
}

PrCreationResult<void> PrCreationUseCase::verify_pr_creation_scope_account(RepositoryScopeDto const& scope)
{
    auto const account = TRY(accounts_->get_account());
    if (!account || account->id != scope.account_id)
        return std::unexpected(unauthorized());
    // The organization must match by id and by name, so one renamed since the scope was made is
    // refused.
    for (auto const& organization : account->organizations) {
        if (organization.id == scope.org_id && organization.name == scope.org_name)
            return {};
    }
    return std::unexpected(unauthorized());
}

PrCreationResult<PrCreationContext> PrCreationUseCase::load_pr_creation_context(RepositoryScopeDto const& scope,
                                                                                std::string_view repo_id)
{
    // The account is checked on both sides of the load, because it may change during the remote
    // call and the context would then belong to a different account.
    TRY(verify_pr_creation_scope_account(scope));
    auto context = TRY(creation_->load_repository(scope, repo_id));
    TRY(verify_pr_creation_scope_account(scope));
    TRY(creation_->check_session_epoch(context));
    return context;
}

PrCreationResult<PrCreationPreparation> PrCreationUseCase::prepare_pr_creation_readiness(
    PrCreationTarget const& target)
{
    if (!is_valid_branch_ref(target.source_ref) || !is_valid_branch_ref(target.target_ref))
        return std::unexpected(PrCreationRefusal::invalid_input);
    auto const context = TRY(load_pr_creation_context(target.scope, target.repo_id));
    if (is_unavailable(context))
        return make_pr_creation_blocked(PrCreationBlockedReason::repository_unavailable);
    if (target.source_ref == target.target_ref)
        return make_pr_creation_blocked(PrCreationBlockedReason::same_ref);
    auto source = TRY(creation_->find_branch(context, target.source_ref));
    if (!source)
        return make_pr_creation_blocked(PrCreationBlockedReason::branch_missing);
    auto target_branch = TRY(creation_->find_branch(context, target.target_ref));
    if (!target_branch)
        return make_pr_creation_blocked(PrCreationBlockedReason::branch_missing);

    auto prs = TRY(creation_->list_active_pull_requests_for_refs(context, source->ref_name, target_branch->ref_name));
    // An active pull request ends the preparation before commits are compared, so it is reported
    // even when the source has nothing new.
    if (!prs.empty()) {
        (void)invalidate(target.scope);
        TRY(verify_pr_creation_scope_account(target.scope));
        TRY(creation_->check_session_epoch(context));
        return PrCreationExisting{std::move(prs)};
    }
    auto const ahead = TRY(creation_->compare_commits(context, source->commit_id, target_branch->commit_id));
    TRY(verify_pr_creation_scope_account(target.scope));
    TRY(creation_->check_session_epoch(context));
    if (ahead == 0)
        return make_pr_creation_blocked(PrCreationBlockedReason::no_new_commits);

    // Two clocks are at work: expires_at is wall time for the caller, while created_at, set below
    // from the monotonic clock, decides in start_attempt whether the readiness has expired.
    PrCreationReady ready{
        .readiness_id = generate_random_id(),
        .expires_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(wall_->now())
                      + std::chrono::seconds(readiness_lifetime_secs),
        .readiness = {context, std::move(*source), std::move(*target_branch), {}},
        .ahead_count = ahead,
    };
    std::lock_guard lock(sessions_.mutex);
    auto& readinesses = sessions_.maps.readinesses;
    std::erase_if(readinesses, [&](auto const& entry) {
        return older_than(entry.second.created_at, readiness_lifetime_secs);
    });
    // If 32 unexpired readinesses are left after the sweep, the whole map is emptied to make room.
    // Submitting one of those dropped then gives preparation_expired.
    if (readinesses.size() >= readiness_cap)
        readinesses.clear();
    ready.readiness.created_at = monotonic_->now();
    readinesses.emplace(ready.readiness_id, ready.readiness);
    return ready;
}

PrCreationResult<PrCreationBranchResults> PrCreationUseCase::search_pr_creation_branches(
    RepositoryScopeDto const& scope, std::string const& repo_id, std::string const& search,
    std::optional<std::string> const& cursor)
{
    if (!is_acceptable_branch_search(search))
        return std::unexpected(PrCreationRefusal::invalid_input);
    auto const context = TRY(load_pr_creation_context(scope, repo_id));
    if (is_unavailable(context))
        return std::unexpected(PrCreationRefusal::check_failed);

    std::optional<std::string> token;
    std::vector<std::string> seen;
    {
        std::lock_guard lock(sessions_.mutex);
        auto& cursors = sessions_.maps.cursors;
        std::erase_if(cursors, [&](auto const& entry) {
            return older_than(entry.second.created_at, cursor_lifetime_secs);
        });
        if (cursor) {
            auto const found = cursors.find(*cursor);
            if (found == cursors.end())
                return std::unexpected(PrCreationRefusal::session_expired);
            PrCreationCursor const& entry = found->second;
            // A cursor continues just the search that produced it. A different scope, repository,
            // search text or session generation gives session_expired, the same answer as for an
            // unknown id.
            if (!same_scope(entry.scope, scope) || entry.repo_id != repo_id || entry.search != search
                || entry.session_generation != context.session_generation)
                return std::unexpected(PrCreationRefusal::session_expired);
            // Copied rather than consumed: the cursor stays in the map, so the same page can be
            // requested again while the entry lasts. The copies also let the lock go before the
            // remote search.
            token = entry.continuation_token;
            seen = entry.seen_tokens;
        }
    }

    auto page = TRY(creation_->search_branches(context, search, std::move(token)));
    TRY(verify_pr_creation_scope_account(scope));
    TRY(creation_->check_session_epoch(context));

    PrCreationBranchResults results{std::move(page.branches), std::nullopt};
    if (page.continuation_token) {
        std::string const& next = *page.continuation_token;
        // Keeps paging from running on without end. After 100 seen tokens, a page that offers
        // another one fails with check_failed, and so does a token met before, which would lead
        // round in a circle.
        if (seen.size() >= cursor_chain_limit || std::ranges::find(seen, next) != seen.end())
            return std::unexpected(PrCreationRefusal::check_failed);
        seen.push_back(next);
        std::string id = generate_random_id();
        std::lock_guard lock(sessions_.mutex);
        auto& cursors = sessions_.maps.cursors;
        if (cursors.size() > cursor_cap)
            cursors.clear();
        // The caller receives a random id instead of the remote token, and the next search finds
        // this entry by it. The tokens seen so far go along, so the repeat check covers the whole
        // chain.
        cursors.insert_or_assign(id, PrCreationCursor{scope, repo_id, search, next, std::move(seen),
                                                      context.session_generation, monotonic_->now()});
        results.next_cursor = std::move(id);
    }
    return results;
}

} // namespace brinkel
