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

// What a fetched value is stored as: nothing for a family without a lifetime, which is not
// cached at all, or when the value does not encode. A pure function of the value, so that a
// caller may work it out before taking the lock under which it stores.
// Encode: std::optional<std::string>(T const&).
template <class T, class Encode>
std::optional<std::string> cache_payload_for(std::string_view key, T const& value, Encode& encode)
{
    if (!cache_ttl_for_key(key))
        return std::nullopt;
    return encode(value);
}

// Decode: std::optional<T>(std::string_view payload). `payload` is the fetched value's
// `cache_payload_for`, unused when the fetch failed.
template <class T, class Decode>
Result<T> settle_encoded_fetch(CacheManager& cache, std::string_view key, std::string_view org_name,
                               std::optional<CachedEntry> const& entry, Result<T> fetched,
                               std::optional<std::string> payload, Decode& decode)
{
    if (fetched) {
        if (payload)
            cache.put(key, org_name, *cache_ttl_for_key(key), std::move(*payload));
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

// Decode: std::optional<T>(std::string_view payload). Encode: std::optional<std::string>(T const&).
template <class T, class Decode, class Encode>
Result<T> settle_fetch(CacheManager& cache, std::string_view key, std::string_view org_name,
                       std::optional<CachedEntry> const& entry, Result<T> fetched, Decode& decode, Encode& encode)
{
    std::optional<std::string> payload;
    if (fetched)
        payload = cache_payload_for(key, std::as_const(*fetched), encode);
    return settle_encoded_fetch<T>(cache, key, org_name, entry, std::move(fetched), std::move(payload), decode);
}

} // namespace brinkel::cache
