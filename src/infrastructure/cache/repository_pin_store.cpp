#include "infrastructure/cache/repository_pin_store.hpp"

#include <algorithm>

#include "infrastructure/cache/cache_keys.hpp"
#include "support/ascii_case.hpp"
#include "support/rfc3339.hpp"
#include "support/utc_instant.hpp"

namespace brinkel::cache {

namespace {

bool is_guid(std::string_view id)
{
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        char const c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::string key_of(RepositoryPinScope const& scope)
{
    return RepositoryPinsFamily::key(scope.account_id, scope.org_id, scope.project_id);
}

} // namespace

std::optional<std::vector<std::string>> normalize_repository_pin_ids(std::vector<std::string> const& ids)
{
    if (ids.size() > max_repository_pins)
        return std::nullopt;
    std::vector<std::string> normal;
    normal.reserve(ids.size());
    for (auto const& id : ids) {
        if (!is_guid(id))
            return std::nullopt;
        normal.push_back(ascii_lower(id)); // a GUID's only letters are A to F
    }
    std::sort(normal.begin(), normal.end());
    normal.erase(std::unique(normal.begin(), normal.end()), normal.end());
    return normal;
}

RepositoryPins CacheRepositoryPinStore::load_repository_pins(RepositoryPinScope const& scope)
{
    auto entry = cache_->get_or_unavailable(key_of(scope));
    if (!entry)
        return {};
    if (!entry->has_value())
        return RepositoryPins{{}, true};
    // A damaged row stays where it is until the next save replaces it.
    auto document = RepositoryPinsFamily::decode((*entry)->payload);
    if (!document || document->schema_version != 1)
        return {};
    auto ids = normalize_repository_pin_ids(document->repository_ids);
    if (!ids)
        return {};
    return RepositoryPins{std::move(*ids), true};
}

bool CacheRepositoryPinStore::save_repository_pins(RepositoryPinScope const& scope, std::vector<std::string> const& ids)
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
