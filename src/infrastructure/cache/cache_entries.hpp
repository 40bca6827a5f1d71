#pragma once

// Reading and writing cache_entry rows, and the one app_setting statement.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infrastructure/cache/cache_db.hpp"
#include "support/result.hpp"

namespace brinkel::cache {

// A decrypted row.
struct CachedEntry {
    std::string payload; // the JSON text the writer gave
    std::uint64_t fetched_at = 0; // the stored seconds, 0 when negative
    bool expired = false;

    bool operator==(CachedEntry const&) const = default;
};

// The lifetime of rows that never expire.
inline constexpr std::int64_t never_expires_ttl = INT64_MAX;

// A payload that does not decrypt is an error here, not a miss: reacting to it is the
// cache manager's business.
Result<std::optional<CachedEntry>> get_cache_entry(CacheDb& db, std::string_view key);
// The same read with the two failures apart: the outer one is the database's, the inner one
// a row that is there but does not open (damaged bytes, a payload moved from another key).
using CacheRowRead = std::optional<Result<CachedEntry>>;
Result<CacheRowRead> read_cache_row(CacheDb& db, std::string_view key);
Status put_cache_entry(CacheDb& db, std::string_view key, std::string payload, std::int64_t ttl_seconds,
                       std::string_view org_name);

Status delete_cache_key(CacheDb& db, std::string_view key);
// Every row whose key begins with the prefix, ASCII letters compared without case.
Status delete_cache_prefix(CacheDb& db, std::string_view prefix);
// The same rows as delete_cache_prefix, kept with a lifetime of 0.
Status expire_cache_prefix(CacheDb& db, std::string_view prefix);
Status delete_cache_org(CacheDb& db, std::string_view org_name);
Status upsert_app_setting(CacheDb& db, std::string_view key, std::string_view value);

// The prefix with '\', '%' and '_' escaped by '\' for a LIKE ... ESCAPE '\' pattern.
std::string escape_like_prefix(std::string_view prefix);

// Expiry of a row read at `now`: a lifetime of 0 or less is over at once, and a row
// stamped in the future counts as age 0.
bool cache_row_expired(std::int64_t fetched_at, std::int64_t ttl_seconds, std::int64_t now);

} // namespace brinkel::cache
