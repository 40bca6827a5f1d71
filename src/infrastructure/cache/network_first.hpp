#pragma once

// Always asks the network; a stored copy of any age serves only while it is offline.

#include <optional>
#include <string_view>
#include <type_traits>

#include "infrastructure/cache/cache_manager.hpp"
#include "infrastructure/cache/fetch_settlement.hpp"

namespace brinkel::cache {

template <class Fetch, class Decode, class Encode>
std::invoke_result_t<Fetch&> network_first(CacheManager& cache, std::string_view key, std::string_view org_name,
                                           Fetch&& fetch, Decode&& decode, Encode&& encode)
{
    using T = typename std::invoke_result_t<Fetch&>::value_type;
    // Read before the fetch: no cache work overlaps the network call.
    std::optional<CachedEntry> entry = cache.get(key);
    return settle_fetch<T>(cache, key, org_name, entry, fetch(), decode, encode);
}

} // namespace brinkel::cache
