// Creation from a readiness, and the tracking of its attempt: at most one request per
// readiness and per live target, and an unconfirmed outcome inspected instead of resent.

#include <algorithm>
#include <chrono>
#include <utility>

#include "application/usecase/pr_creation_prune.hpp"
#include "application/usecase/pr_creation_use_case.hpp"
#include "support/random.hpp"

namespace brinkel {

namespace {

AppError unauthorized() { return AppError(AppErrorKind::ado_unauthorized); }

// In these two states the pull request may exist without being known here, so the attempt blocks
// its target and counts towards unresolved_attempt_limit. Superseding it ends both effects.
bool is_unresolved(PrCreationAttempt const& attempt)
{
    return !attempt.superseded
           && (std::holds_alternative<PrCreationSubmitting>(attempt.state)
               || std::holds_alternative<PrCreationUnknownState>(attempt.state));
}

// True while a submission for the same target has to be answered with this attempt. That includes
// a rate-limited rejection until its deadline: with a deadline at 130 s it is live at 129 s and no
// longer at 130 s, when it becomes prunable.
bool is_live_for(PrCreationAttempt const& attempt, PrCreationReadiness const& readiness, MonotonicInstant now)
{
    if (attempt.superseded || !pr_creation_ids_equal(attempt.readiness, readiness))
        return false;
    return is_unresolved(attempt) || (attempt.retry_deadline && now < *attempt.retry_deadline);
}

PrCreationAttemptState not_sent(std::string const& attempt_id, PrCreationFailure error)
{
    return PrCreationNotSentState{attempt_id, std::move(error)};
}

// An error is kept whole; a refusal or a catalogue error alike turns into the state.
template <class T>
std::optional<PrCreationAttemptState> failed(std::string const& attempt_id, PrCreationResult<T> const& result)
{
    if (result)
        return std::nullopt;
    return not_sent(attempt_id, result.error());
}

bool is_kind(AppError const& error, std::initializer_list<AppErrorKind> kinds)
{
    return std::ranges::find(kinds, error.kind()) != kinds.end();
}

} // namespace

// Steps under the store's lock: resubmission, the readiness, pruning, the limits, a live
// attempt of the same target, and finally the new attempt.
PrCreationResult<PrCreationAttemptState> PrCreationUseCase::start_attempt(RepositoryScopeDto const& scope,
    std::string const& readiness_id, std::string& attempt_id, PrCreationReadiness& snapshot)
{
    // One lock spans the lookups and the insertions, so two submissions of one readiness cannot
    // both pass. The second finds the index entry and gets the first one's attempt.
    std::lock_guard lock(sessions_.mutex);
    auto& maps = sessions_.maps;
    // A readiness consumed earlier is answered before expiry and limits are looked at, so a
    // repeated submit gets its attempt's current state even after 60 seconds. attempt_id stays
    // empty here, which means nothing is sent.
    if (auto const indexed = maps.attempt_index.find(readiness_id); indexed != maps.attempt_index.end()) {
        if (auto const attempt = maps.attempts.find(indexed->second); attempt != maps.attempts.end()) {
            if (attempt->second.readiness.context.scope != scope)
                return std::unexpected(unauthorized());
            return attempt->second.state;
        }
    }
    auto const found = maps.readinesses.find(readiness_id);
    if (found == maps.readinesses.end())
        return std::unexpected(PrCreationRefusal::preparation_expired);
    if (found->second.context.scope != scope)
        return std::unexpected(unauthorized());
    if (older_than(found->second.created_at, readiness_lifetime_secs))
        return std::unexpected(PrCreationRefusal::preparation_expired);

    // Pruning comes before the limit so that settled attempts make room first. It cannot remove an
    // attempt the loop below would match, since a prunable one is not live.
    MonotonicInstant const now = monotonic_->now();
    prune_pr_creation_sessions(maps, now);
    if (maps.attempt_index.size() >= attempt_index_limit)
        return std::unexpected(PrCreationRefusal::in_progress);
    for (auto& [id, attempt] : maps.attempts) {
        if (!is_live_for(attempt, found->second, now))
            continue;
        // The readiness is spent although nothing is sent, and its id now leads to the live
        // attempt. An attempt keeps one such link: if B was linked and C arrives, B's index entry
        // is replaced by C's, while the entry of the readiness that created the attempt stays.
        maps.readinesses.erase(found);
        if (attempt.linked_readiness_id)
            maps.attempt_index.erase(*attempt.linked_readiness_id);
        attempt.linked_readiness_id = readiness_id;
        maps.attempt_index.insert_or_assign(readiness_id, id);
        return attempt.state;
    }
    auto const unresolved = std::ranges::count_if(maps.attempts, [](auto const& entry) {
        return is_unresolved(entry.second);
    });
    if (static_cast<std::size_t>(unresolved) >= unresolved_attempt_limit)
        return std::unexpected(PrCreationRefusal::in_progress);

    // A non-empty attempt_id tells the caller that it has to send this attempt. It is stored as
    // submitting before the request leaves, so a concurrent submit for the same target finds it.
    attempt_id = generate_random_id();
    snapshot = std::move(found->second);
    maps.readinesses.erase(found);
    maps.attempt_index.insert_or_assign(readiness_id, attempt_id);
    maps.attempts.insert_or_assign(attempt_id, PrCreationAttempt{
        .readiness = snapshot,
        .state = PrCreationSubmitting{attempt_id},
        .created_at = now,
        .retry_deadline = std::nullopt,
        .superseded = false,
        .linked_readiness_id = std::nullopt,
    });
    return PrCreationAttemptState{PrCreationSubmitting{attempt_id}};
}

// Everything between storing the attempt and storing its outcome; no lock is held.
PrCreationResult<PrCreationUseCase::Sent> PrCreationUseCase::send_attempt(RepositoryScopeDto const& scope,
    std::string const& attempt_id, PrCreationReadiness const& snapshot, PrText const& text)
{
    // The readiness may be almost 60 seconds old, so its facts are loaded afresh. Failures become
    // a not-sent state rather than an error, because the stored attempt needs an outcome to
    // replace submitting.
    auto const context = load_pr_creation_context(scope, snapshot.context.repository.id);
    if (auto state = failed(attempt_id, context))
        return Sent{std::move(*state), std::nullopt};
    if (context->session_generation != snapshot.context.session_generation)
        return Sent{not_sent(attempt_id, unauthorized()), std::nullopt};
    if (context->repository.is_disabled || context->repository.is_in_maintenance)
        return Sent{not_sent(attempt_id, PrCreationRefusal::check_failed), std::nullopt};
    // Both branches must still be at the prepared commits. If the source was at A and is now at B,
    // or is gone, the result is branch_changed.
    for (PrCreationBranch const* branch : {&snapshot.source_branch, &snapshot.target_branch}) {
        auto const now = creation_->find_branch(*context, branch->ref_name);
        if (!now)
            return Sent{not_sent(attempt_id, now.error()), std::nullopt};
        if (!*now || (*now)->commit_id != branch->commit_id)
            return Sent{not_sent(attempt_id, PrCreationRefusal::branch_changed), std::nullopt};
    }
    std::string const& source = snapshot.source_branch.ref_name;
    std::string const& target = snapshot.target_branch.ref_name;
    auto existing = creation_->list_active_pull_requests_for_refs(*context, source, target);
    if (!existing)
        return Sent{not_sent(attempt_id, existing.error()), std::nullopt};
    if (!existing->empty()) {
        (void)invalidate(scope);
        return Sent{PrCreationExistingState{attempt_id, std::move(*existing)}, std::nullopt};
    }
    // Checked again right before the request, because the account or session may have changed
    // during the remote lookups above.
    if (auto state = failed(attempt_id, verify_pr_creation_scope_account(scope)))
        return Sent{std::move(*state), std::nullopt};
    if (auto checked = creation_->check_session_epoch(*context); !checked)
        return Sent{not_sent(attempt_id, checked.error()), std::nullopt};

    auto const outcome = creation_->create_pull_request(*context, {source, target, text.title, text.description});
    // Runs before the outcome is examined, since an unknown result may have created the pull
    // request too. A failure here shows in the created state alone, as its last value.
    bool const refreshed = invalidate(scope);

    if (auto const* created = std::get_if<PrCreationCreated>(&outcome))
        return Sent{PrCreationCreatedState{attempt_id, created->pr, !refreshed}, std::nullopt};
    if (auto const* unsent = std::get_if<PrCreationNotSent>(&outcome))
        return Sent{not_sent(attempt_id, unsent->error), std::nullopt};
    // No check time and no observed match yet: inspect_pr_creation_session supplies both, and
    // retry_preparation depends on the flag.
    if (std::holds_alternative<PrCreationUnknown>(outcome))
        return Sent{PrCreationUnknownState{attempt_id, std::nullopt, false}, std::nullopt};
    AppError const& error = std::get<PrCreationRejected>(outcome).error;
    if (error.kind() == AppErrorKind::ado_rate_limited) {
        // A missing wait counts as 30 seconds and a long one is capped: 120 stays 120, 100,000
        // becomes 86,400. Until the hold ends, start_attempt answers submissions for this target
        // with this rejection.
        std::uint64_t const hold
            = std::min(error.retry_after_secs().value_or(default_retry_hold_secs), longest_retry_hold_secs);
        return Sent{PrCreationRejectedState{attempt_id, error}, hold};
    }
    // Such a rejection may come from a pull request opened after the check above, so the list is
    // read again. If that lookup fails or finds nothing, the original rejection stands.
    if (is_kind(error, {AppErrorKind::ado_bad_request, AppErrorKind::vote_conflict})) {
        auto again = creation_->list_active_pull_requests_for_refs(*context, source, target);
        if (again && !again->empty())
            return Sent{PrCreationExistingState{attempt_id, std::move(*again)}, std::nullopt};
    }
    return Sent{PrCreationRejectedState{attempt_id, error}, std::nullopt};
}

PrCreationResult<PrCreationAttemptState> PrCreationUseCase::submit_pr_creation_attempt(RepositoryScopeDto const& scope,
    std::string const& readiness_id, std::string_view title, std::string_view description)
{
    TRY(verify_pr_creation_scope_account(scope));
    // Text is validated before start_attempt, so a bad title or description does not use up the
    // readiness.
    auto const text = validate_pr_title_and_description(title, description);
    if (!text)
        return std::unexpected(PrCreationRefusal::invalid_input);

    std::string attempt_id;
    PrCreationReadiness snapshot;
    auto started = TRY(start_attempt(scope, readiness_id, attempt_id, snapshot));
    if (attempt_id.empty())
        return started; // answered with an attempt made before; nothing is sent

    auto sent = send_attempt(scope, attempt_id, snapshot, *text);
    PrCreationAttemptState outcome = sent ? std::move(sent->state) : not_sent(attempt_id, sent.error());
    {
        std::lock_guard lock(sessions_.mutex);
        // A submitting attempt is neither prunable nor supersedable, so it is still there.
        if (auto found = sessions_.maps.attempts.find(attempt_id); found != sessions_.maps.attempts.end()) {
            found->second.state = outcome;
            if (sent && sent->hold_secs)
                found->second.retry_deadline = monotonic_->now() + std::chrono::seconds(*sent->hold_secs);
        }
    }
    // These checks follow the storing on purpose of order: if the account or session changed
    // during the request, the caller gets an error, but the attempt keeps its real outcome for a
    // later inspection.
    TRY(verify_pr_creation_scope_account(scope));
    TRY(creation_->check_session_epoch(snapshot.context));
    return outcome;
}

PrCreationResult<PrCreationAttemptState> PrCreationUseCase::inspect_pr_creation_session(
    RepositoryScopeDto const& scope, PrCreationLookupBy by, std::string const& id)
{
    TRY(verify_pr_creation_scope_account(scope));
    std::string attempt_id = id;
    PrCreationAttempt copy;
    {
        std::lock_guard lock(sessions_.mutex);
        auto const& maps = sessions_.maps;
        // The index holds consumed readinesses, so one that was prepared but not submitted also
        // gives session_expired.
        if (by == PrCreationLookupBy::readiness) {
            auto const indexed = maps.attempt_index.find(id);
            if (indexed == maps.attempt_index.end())
                return std::unexpected(PrCreationRefusal::session_expired);
            attempt_id = indexed->second;
        }
        auto const found = maps.attempts.find(attempt_id);
        if (found == maps.attempts.end())
            return std::unexpected(PrCreationRefusal::session_expired);
        // The copy lets the lock go before the remote calls. The entry may change or vanish
        // meanwhile, hence the second lookup below.
        copy = found->second;
    }
    if (copy.readiness.context.scope != scope)
        return std::unexpected(unauthorized());
    if (!std::holds_alternative<PrCreationUnknownState>(copy.state))
        return copy.state;

    auto const context = TRY(load_pr_creation_context(scope, copy.readiness.context.repository.id));
    auto prs = TRY(creation_->list_active_pull_requests_for_refs(
        context, copy.readiness.source_branch.ref_name, copy.readiness.target_branch.ref_name));
    TRY(verify_pr_creation_scope_account(scope));
    TRY(creation_->check_session_epoch(context));

    PrCreationAttemptState checked;
    if (prs.empty()) {
        // An empty list does not prove that nothing was created, so the state stays unknown. The
        // true flag is what lets retry_preparation go on.
        checked = PrCreationUnknownState{
            attempt_id, std::chrono::time_point_cast<std::chrono::nanoseconds>(wall_->now()), true};
    } else {
        // Whether this attempt made it or someone else did, the pull request is there: the
        // form leads to it, and a retry answers it instead of refusing.
        (void)invalidate(scope);
        checked = PrCreationExistingState{attempt_id, std::move(prs)};
    }
    std::lock_guard lock(sessions_.mutex);
    auto const found = sessions_.maps.attempts.find(attempt_id);
    if (found == sessions_.maps.attempts.end())
        return std::unexpected(PrCreationRefusal::session_expired);
    // Another inspection may have settled the attempt meanwhile. If it stored an existing pull
    // request while this one saw an empty list, the stored state wins and does not fall back to
    // unknown.
    if (std::holds_alternative<PrCreationUnknownState>(found->second.state))
        found->second.state = std::move(checked);
    return found->second.state;
}

PrCreationResult<PrCreationPreparation> PrCreationUseCase::retry_preparation(RepositoryScopeDto const& scope,
                                                                             std::string const& attempt_id)
{
    auto const inspected = TRY(inspect_pr_creation_session(scope, PrCreationLookupBy::attempt, attempt_id));
    if (auto const* existing = std::get_if<PrCreationExistingState>(&inspected))
        return PrCreationExisting{existing->prs};
    auto const* unknown = std::get_if<PrCreationUnknownState>(&inspected);
    if (unknown == nullptr || !unknown->no_match_observed)
        return std::unexpected(PrCreationRefusal::in_progress);

    PrCreationTarget target{scope, {}, {}, {}};
    {
        std::lock_guard lock(sessions_.mutex);
        auto const found = sessions_.maps.attempts.find(attempt_id);
        if (found == sessions_.maps.attempts.end())
            return std::unexpected(PrCreationRefusal::session_expired);
        PrCreationReadiness const& snapshot = found->second.readiness;
        target.repo_id = snapshot.context.repository.id;
        target.source_ref = snapshot.source_branch.ref_name;
        target.target_ref = snapshot.target_branch.ref_name;
    }
    // This call locks the store itself and std::mutex is not recursive, so the block above must
    // have released it. An error returns before superseded is set, and the old attempt keeps
    // blocking its target.
    auto prepared = TRY(prepare_pr_creation_readiness(target));

    std::lock_guard lock(sessions_.mutex);
    auto const found = sessions_.maps.attempts.find(attempt_id);
    if (found == sessions_.maps.attempts.end())
        return std::unexpected(PrCreationRefusal::session_expired);
    // A parallel retry or inspection may have changed the attempt during the preparation. Testing
    // and setting superseded under one lock lets a single retry win; after that the old attempt no
    // longer blocks its target and becomes prunable.
    if (found->second.superseded || !std::holds_alternative<PrCreationUnknownState>(found->second.state))
        return std::unexpected(PrCreationRefusal::in_progress);
    found->second.superseded = true;
    return prepared;
}

} // namespace brinkel
