/*
 * Loads and saves the pinned repositories of one scope as a single cache row. Both directions put
 * the ids through the same normalisation, so a stored list that breaks the rules is refused on
 * load just as it would be on save. A load that finds no usable row answers with an empty list,
 * and passes on an error only when the cache itself could not be read.
 */
#include "infrastructure/cache/repository_pin_store.hpp"

#include <algorithm>

#include "infrastructure/cache/cache_keys.hpp"
#include "domain/repository_ids.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

namespace {

std::string key_of(RepositoryScopeDto const& scope)
{
    return RepositoryPinsFamily::key(scope.account_id, scope.org_id, scope.project_id);
}

} // namespace

std::optional<std::vector<std::string>> normalize_repository_pin_ids(std::vector<std::string> const& ids)
{
    // Counted before repeats are dropped, so a list over the limit is refused even if its distinct
    // ids would fit.
    if (ids.size() > max_repository_pins)
        return std::nullopt;
    std::vector<std::string> normal;
    normal.reserve(ids.size());
    for (auto const& id : ids) {
        auto guid = normalize_guid(id);
        if (!guid)
            return std::nullopt;
        normal.push_back(std::move(*guid));
    }
    // std::unique drops only neighbouring repeats, so the sort must come first: b, a, b becomes a,
    // b, b and then a, b.
    std::sort(normal.begin(), normal.end());
    normal.erase(std::unique(normal.begin(), normal.end()), normal.end());
    return normal;
}

RepositoryPins CacheRepositoryPinStore::load_repository_pins(RepositoryScopeDto const& scope)
{
    auto entry = cache_->get_or_unavailable(key_of(scope));
    if (!entry) {
        // Switched off, the database is gone with its pins; otherwise they may still be on
        // disk, unseen.
        auto const status = cache_->status();
        if (!status.enabled && !status.degraded)
            return {};
        return RepositoryPins{{}, false, entry.error()};
    }
    // The outer layer of entry tells whether the cache could be read, the inner one whether this
    // scope has a row.
    if (!entry->has_value())
        return RepositoryPins{{}, cache_->keeps_across_runs(), std::nullopt};
    // A row that opens but does not read as pins stays where it is until the next save
    // replaces it.
    auto document = RepositoryPinsFamily::decode((*entry)->payload);
    if (!document || document->schema_version != 1)
        return {};
    auto ids = normalize_repository_pin_ids(document->repository_ids);
    if (!ids)
        return {};
    return RepositoryPins{std::move(*ids), cache_->keeps_across_runs(), std::nullopt};
}

bool CacheRepositoryPinStore::save_repository_pins(RepositoryScopeDto const& scope, std::vector<std::string> const& ids)
{
    auto normal = normalize_repository_pin_ids(ids);
    if (!normal)
        return false;
    repository_pins::Record document;
    document.repository_ids = std::move(*normal);
    document.updated_at = format_rfc3339_utc(std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_->now()));
    return cache_->put_persistent(key_of(scope), scope.org_name, RepositoryPinsFamily::encode(document));
}

} // namespace brinkel::cache
