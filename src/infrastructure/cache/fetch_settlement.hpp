#pragma once

// What both cached read strategies do once the network has answered: store a fresh value,
// or, when the network is offline, stand in with the stored copy of any age.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "infrastructure/cache/cache_entries.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/cache/cache_manager.hpp"
#include "support/result.hpp"

namespace brinkel::cache {

// Decode: std::optional<T>(std::string_view payload). Encode: std::optional<std::string>(T const&).
template <class T, class Decode, class Encode>
Result<T> settle_fetch(CacheManager& cache, std::string_view key, std::string_view org_name,
                       std::optional<CachedEntry> const& entry, Result<T> fetched, Decode& decode, Encode& encode)
{
    if (fetched) {
        // A family without a lifetime is not cached at all.
        if (auto const lifetime = cache_ttl_for_key(key)) {
            if (std::optional<std::string> payload = encode(std::as_const(*fetched)))
                cache.put(key, org_name, *lifetime, std::move(*payload));
        }
        cache.set_stale(false);
        return fetched;
    }
    // Only an unreachable network falls back: an answer such as 401 or 403 must reach the user.
    if (fetched.error().kind() == AppErrorKind::network_offline && entry) {
        if (std::optional<T> stored = decode(std::string_view(entry->payload))) {
            cache.set_stale(true);
            return std::move(*stored);
        }
    }
    return fetched;
}

} // namespace brinkel::cache
