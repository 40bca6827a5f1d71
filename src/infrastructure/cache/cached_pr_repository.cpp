/*
 * Serves pull request reads from the cache and keeps late answers from overwriting newer state. A
 * read notes the organisation's generation together with the stored row, fetches without the
 * generation lock if that row cannot answer, and stores the result only if the generation has not
 * moved. Refreshes and invalidations both raise that generation; two further counters tell them
 * apart, so that refreshes of different lists can run side by side and still be stored. Reads of
 * one project list also queue at a gate kept per key. Methods ending in _locked expect the caller
 * to hold generations_mutex_.
 */
#include "infrastructure/cache/cached_pr_repository.hpp"

#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/fetch_settlement.hpp"
#include "infrastructure/cache/pull_request_codecs.hpp"

namespace brinkel::cache {

// Neither pointer may be null, as the methods use both without a check.
CachedPrRepository::CachedPrRepository(std::shared_ptr<PrRepository> inner, std::shared_ptr<CacheManager> cache)
    : inner_(std::move(inner)), cache_(std::move(cache))
{
}

namespace {

// A key that was never raised counts as 0, so a new organisation or list needs no setting up. The
// lookup uses find, which adds no entry and works on the const maps.
std::uint64_t count_in(std::unordered_map<std::string, std::uint64_t> const& counts, std::string const& key)
{
    auto const found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

} // namespace

// Call with generations_mutex_ held. The mutex is not recursive, so taking it here again would
// block the callers.
std::uint64_t CachedPrRepository::generation_locked(std::string_view org) const
{
    return count_in(org_generations_, std::string(org));
}

// The tabs' lists are refreshed side by side, and each refresh raises the organisation's
// generation: taken alone, that would keep every answer but the last one started out of the
// cache. A refresh of another list changes nothing this answer holds, so only an invalidation
// or a later refresh of the same list keeps it out.
CachedPrRepository::RefreshStanding CachedPrRepository::refresh_standing_locked(
    std::string_view org, std::string const& key, RefreshStart const& start) const
{
    std::string const organisation(org);
    // Every refresh and every invalidation raises this count, so an equal one shows that neither
    // came in between.
    if (count_in(org_generations_, organisation) == start.generation)
        return RefreshStanding::current;
    // Asked before the list's own refreshes, so that an invalidation wins when both happened and
    // the caller expires the row.
    if (count_in(org_data_generations_, organisation) != start.data_generation)
        return RefreshStanding::invalidated;
    // Say a refresh of list A started at generation 4, data generation 1, refresh 1. A refresh of
    // list B makes the generation 5, and A is still current. A second refresh of A makes its count
    // 2, and the first is overtaken. An invalidation would have made the data generation 2 and
    // returned above.
    return count_in(list_refreshes_, key) == start.refreshes ? RefreshStanding::current : RefreshStanding::overtaken;
}

template <class T, class Encode>
std::optional<std::string> CachedPrRepository::payload_while_current(
    std::string_view org, std::uint64_t captured, std::string_view key, Result<T> const& fetched, Encode& encode)
{
    if (!fetched)
        return std::nullopt;
    {
        // This check only saves the cost of encoding an answer that is already out of date. The
        // lock is released before the encoding, so the caller must compare the generation once
        // more before it stores.
        std::lock_guard lock(generations_mutex_);
        if (generation_locked(org) != captured)
            return std::nullopt;
    }
    // Encoded before the lock is taken to store it: a list of thousands takes tens of
    // milliseconds, during which every other read and store of every organisation would wait.
    return cache_payload_for(key, *fetched, encode);
}

// A fresh row that decodes is the answer. Otherwise fetch runs with no generation lock held, so
// other organisations and lists go on meanwhile, and its outcome is settled against the row seen
// at the start.
template <class T, class Fetch, class Decode, class Encode>
Result<T> CachedPrRepository::guarded_read(
    std::string_view org, std::string const& key, Fetch&& fetch, Decode&& decode, Encode&& encode)
{
    std::uint64_t captured = 0;
    std::optional<CachedEntry> entry;
    {
        // Generation and row are taken under one lock so that they belong together. Taken apart,
        // an invalidation in between could pair the old row with the new generation, and the
        // comparison after the fetch would let that row through.
        std::lock_guard lock(generations_mutex_);
        captured = generation_locked(org);
        entry = cache_->get(key);
    }
    if (entry && !entry->expired) {
        // A fresh row that does not decode is treated like a missing one and fetched again.
        if (std::optional<T> stored = decode(std::string_view(entry->payload))) {
            cache_->set_stale(false);
            return std::move(*stored);
        }
    }
    Result<T> fetched = fetch();
    std::optional<std::string> payload = payload_while_current(org, captured, key, fetched, encode);
    // The comparison and the store share this lock, so no invalidation can slip between them. If
    // the generation was captured as 4 and is now 5, a failed fetch is returned as the failure
    // too, because the row in entry is from before the change.
    std::lock_guard lock(generations_mutex_);
    // An invalidation while the fetch ran: the answer stands, but may not outlive it.
    if (generation_locked(org) != captured)
        return fetched;
    return settle_encoded_fetch<T>(*cache_, key, org, entry, std::move(fetched), std::move(payload), decode);
}

void CachedPrRepository::invalidate_org_cache_prefixes(
    std::string_view org, std::initializer_list<std::string_view> prefixes, void (CacheManager::*forget)(std::string_view))
{
    // Readers see the raised counters and the forgotten rows as one step. The second counter is
    // what tells a running refresh of an invalidation; a refresh itself raises only the first.
    std::lock_guard lock(generations_mutex_);
    ++org_generations_[std::string(org)];
    ++org_data_generations_[std::string(org)];
    for (auto const prefix : prefixes)
        ((*cache_).*forget)(prefix);
}

// A gate is made on first use and stays in the map, so reads of one key meet at the same mutex.
// The caller locks the gate after this map lock is released, so a slow fetch of one list does not
// hold up the others.
std::shared_ptr<CachedPrRepository::ListReadGate> CachedPrRepository::list_read_gate(std::string const& key)
{
    std::lock_guard lock(list_gates_mutex_);
    auto& gate = list_gates_[key];
    if (!gate)
        gate = std::make_shared<ListReadGate>();
    return gate;
}

Result<std::vector<PullRequest>> CachedPrRepository::list_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    std::string const key = PrListFamily::key(org, project, filter);
    auto const gate = list_read_gate(key);
    // Must be read before waiting for the gate. With 7 here and 8 once the gate is held, a fetch
    // finished meanwhile. With 8 both times none did, and a failure left from earlier does not
    // stop a new request.
    std::uint64_t const fetches_before = gate->fetches.load();
    std::lock_guard reading(gate->reading);
    // A fetch finished while this read waited: had it succeeded, the cache answers below; had it
    // failed (the network gone), asking again would make this read wait as long once more.
    bool const waited_for_fetch = gate->fetches.load() != fetches_before;
    auto listed = guarded_read<std::vector<PullRequest>>(
        org, key,
        [&]() -> Result<std::vector<PullRequest>> {
            // Reached only when the cache had no fresh, readable row. The failure is passed on as
            // this fetch's own outcome without raising the count, and the other reads that queued
            // before it get it as well. If the fetch succeeded but an invalidation kept it out of
            // the cache, last_failure is empty and the service is asked again.
            if (waited_for_fetch && gate->last_failure)
                return std::unexpected(*gate->last_failure);
            auto fetched = inner_->list_pull_requests(org, project, filter);
            gate->last_failure = fetched ? std::nullopt : std::optional<AppError>(fetched.error());
            ++gate->fetches;
            return fetched;
        },
        PrListFamily::decode, PrListFamily::encode);
    if (listed)
        remember_workspace(org, project);
    return listed;
}

Result<std::unique_ptr<PullRequestListing const>> CachedPrRepository::pull_request_listing(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    std::string const key = PrListFamily::key(org, project, filter);
    std::optional<CachedEntry> entry;
    {
        // This look at the cache does not take the read gate, so a fresh list opens even while
        // another read of it waits on the network.
        std::lock_guard lock(generations_mutex_);
        entry = cache_->get(key);
    }
    if (entry && !entry->expired) {
        // The payload is moved out, so entry must not be used after this. If it does not open, the
        // call at the end reads the row from the cache again.
        if (auto stored = open_pull_request_listing(std::move(entry->payload))) {
            cache_->set_stale(false);
            remember_workspace(org, project);
            return stored;
        }
    }
    // No copy, an expired one or one that does not read: the records' road, with its gate, its
    // fetch and its offline copy.
    return listing_of(TRY(list_pull_requests(org, project, filter)));
}

// Runs after a project list was answered, from the network or from the cache, and not after a
// failure. The callers have released generations_mutex_ by then.
void CachedPrRepository::remember_workspace(std::string_view org, std::string_view project)
{
    cache_->put_setting("last_org", org);
    cache_->put_setting("last_project", project);
}

// Asks the network whatever the cache holds, and without the list's read gate, so it does not wait
// for a read that is still fetching.
Result<std::vector<PullRequest>> CachedPrRepository::refresh_pull_requests(
    std::string_view org, std::string_view project, PrListFilter filter)
{
    std::string const key = PrListFamily::key(org, project, filter);
    RefreshStart start;
    {
        // The raised generation keeps out anything fetched before the refresh.
        std::lock_guard lock(generations_mutex_);
        std::string const organisation(org);
        // The start is recorded after the raise, so the refresh does not count itself: a
        // generation of 3 is kept as 4, and is still 4 at the end if nothing else came.
        start.generation = ++org_generations_[organisation];
        start.data_generation = count_in(org_data_generations_, organisation);
        start.refreshes = ++list_refreshes_[key];
    }
    Result<std::vector<PullRequest>> fetched = inner_->list_pull_requests(org, project, filter);
    std::optional<std::string> payload;
    if (fetched) {
        bool current = false;
        {
            std::lock_guard lock(generations_mutex_);
            current = refresh_standing_locked(org, key, start) == RefreshStanding::current;
        }
        // Encoded before the lock is taken to store it, as for any read.
        if (current)
            payload = cache_payload_for(key, *fetched, PrListFamily::encode);
    }
    // The standing may have changed during the encoding, so it is asked again under the lock that
    // covers the store. The counters only rise, so an answer that is current now was current at
    // the first check too and has been through the encoder.
    Result<std::vector<PullRequest>> settled = [&]() -> Result<std::vector<PullRequest>> {
        std::lock_guard lock(generations_mutex_);
        RefreshStanding const standing = refresh_standing_locked(org, key, start);
        // The row is left alone, since expiring it here could undo a list the later refresh has
        // just stored.
        if (standing == RefreshStanding::overtaken)
            return fetched;
        bool const current = standing == RefreshStanding::current;
        std::optional<CachedEntry> stored;
        if (!fetched || !current) {
            // Expired rather than deleted: later reads ask the network again, while a refresh
            // that finds the network gone still has the stored list to offer. Only then is the
            // row, which a large list makes costly to rewrite and read, touched at all.
            cache_->expire_prefix(key);
            // After an invalidation the caller still gets what was fetched, but no stored copy
            // takes the place of a failure.
            if (!current)
                return fetched;
            // Read after the expiry, so the copy offered for a failed fetch is the row as it
            // stands now, not one seen before the request.
            stored = cache_->get(key);
        }
        return settle_encoded_fetch<std::vector<PullRequest>>(*cache_, key, org, stored, std::move(fetched),
                                                              std::move(payload), PrListFamily::decode);
    }();
    if (settled)
        remember_workspace(org, project);
    return settled;
}

Result<PullRequest> CachedPrRepository::get_pull_request(std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    return guarded_read<PullRequest>(
        org, PrDetailFamily::key(org, repo_id, pr_id), [&] { return inner_->get_pull_request(org, repo_id, pr_id); },
        PrDetailFamily::decode, PrDetailFamily::encode);
}

Result<PullRequest> CachedPrRepository::get_pull_request_fresh(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    // Raising the generation first keeps out a detail that another read is still fetching. The
    // answer below is not stored, so the next get_pull_request fetches again unless another read
    // has filled the row.
    invalidate_org_cache_prefixes(org, {PrDetailFamily::key(org, repo_id, pr_id)});
    return inner_->get_pull_request_fresh(org, repo_id, pr_id);
}

Result<ChangedFileSet> CachedPrRepository::list_changed_files(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    return guarded_read<ChangedFileSet>(
        org, PrChangedFilesFamily::key(org, repo_id, pr_id),
        [&] { return inner_->list_changed_files(org, repo_id, pr_id); }, PrChangedFilesFamily::decode,
        PrChangedFilesFamily::encode);
}

Status CachedPrRepository::invalidate_pull_requests(std::string_view org, std::optional<std::uint32_t> pr_id)
{
    // These strings own the text that the views in the braced list point to, so they must live
    // until the call returns.
    std::string const list = *organization_key_prefix(PrListFamily::row, org);
    std::string const detail = *organization_key_prefix(PrDetailFamily::row, org);
    std::string const files = *organization_key_prefix(PrChangedFilesFamily::row, org);
    invalidate_org_cache_prefixes(org, {list, detail, files});
    return inner_->invalidate_pull_requests(org, pr_id);
}

// ---- passed through untouched --------------------------------------------------------

Result<std::vector<PullRequest>> CachedPrRepository::list_repository_pull_requests(
    std::string_view org, std::string_view project, std::string_view repo_id, PrListFilter filter)
{
    return inner_->list_repository_pull_requests(org, project, repo_id, filter);
}

Result<ReviewerIdentity> CachedPrRepository::resolve_reviewer(
    std::string_view account_id, std::string_view org, std::string_view project)
{
    return inner_->resolve_reviewer(account_id, org, project);
}

Status CachedPrRepository::verify_reviewer_session(ReviewerIdentity const& reviewer)
{
    return inner_->verify_reviewer_session(reviewer);
}

Result<PullRequest> CachedPrRepository::get_pull_request_for_batch(
    ReviewerIdentity const& reviewer, std::string_view repo_id, std::uint32_t pr_id)
{
    // Unlike get_pull_request, this takes no detail from the cache, so a batch works on what the
    // inner repository answers.
    return inner_->get_pull_request_for_batch(reviewer, repo_id, pr_id);
}

Status CachedPrRepository::approve_pull_request(ReviewerIdentity const& reviewer, PullRequest const& pull_request)
{
    return inner_->approve_pull_request(reviewer, pull_request);
}

Result<CompletionReadiness> CachedPrRepository::get_completion_readiness(std::string_view org, std::string_view project,
    std::string_view repo_id, std::uint32_t pr_id, std::string_view expected_source_commit_id)
{
    return inner_->get_completion_readiness(org, project, repo_id, pr_id, expected_source_commit_id);
}

Result<FileDiff> CachedPrRepository::get_file_diff(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view path)
{
    return inner_->get_file_diff(org, repo_id, pr_id, path);
}

Status CachedPrRepository::vote_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, ReviewerVote vote)
{
    // A vote leaves the cached rows and the generation as they are. A caller that needs to see its
    // effect can use get_pull_request_fresh or invalidate_pull_requests.
    return inner_->vote_pull_request(org, repo_id, pr_id, vote);
}

Status CachedPrRepository::create_thread(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, std::string_view content)
{
    return inner_->create_thread(org, repo_id, pr_id, content);
}

Result<std::vector<PrThread>> CachedPrRepository::list_threads(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id)
{
    return inner_->list_threads(org, repo_id, pr_id);
}

Status CachedPrRepository::reply_to_thread(std::string_view org, std::string_view repo_id, std::uint32_t pr_id,
                                           std::uint32_t thread_id, std::uint32_t parent_comment_id,
                                           std::string_view content)
{
    return inner_->reply_to_thread(org, repo_id, pr_id, thread_id, parent_comment_id, content);
}

Result<CompletionResult> CachedPrRepository::complete_pull_request(
    std::string_view org, std::string_view repo_id, std::uint32_t pr_id, CompletionOptions const& options)
{
    // As with a vote, the cached lists and detail are not touched here.
    return inner_->complete_pull_request(org, repo_id, pr_id, options);
}

} // namespace brinkel::cache
