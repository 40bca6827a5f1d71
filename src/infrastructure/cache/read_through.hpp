#pragma once

// Answers from an unexpired stored copy without asking the network; otherwise fetches,
// stores the answer, and falls back to any stored copy while offline.

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/fetch_settlement.hpp"

namespace brinkel::cache {

// Fetch: Result<T>(). No lock is held while it runs.
template <class Fetch, class Decode, class Encode>
std::invoke_result_t<Fetch&> read_through(CacheManager& cache, std::string_view key, std::string_view org_name,
                                          Fetch&& fetch, Decode&& decode, Encode&& encode)
{
    using T = typename std::invoke_result_t<Fetch&>::value_type;
    std::optional<CachedEntry> entry = cache.get(key);
    if (entry && !entry->expired) {
        if (std::optional<T> stored = decode(std::string_view(entry->payload))) {
            cache.set_stale(false);
            return std::move(*stored);
        }
    }
    return settle_fetch<T>(cache, key, org_name, entry, fetch(), decode, encode);
}

} // namespace brinkel::cache
