#pragma once

// The schema and every statement run against cache.sqlite3, as exact texts.

#include <string_view>

namespace brinkel::cache {

// Applied on every open. It only creates what is missing: there is no schema version and
// no migration, so an existing file keeps its tables and rows.
extern std::string_view const cache_schema_sql;

inline constexpr std::string_view select_cache_entry_sql =
    "SELECT payload, fetched_at, ttl_seconds FROM cache_entry WHERE cache_key = ?1";

inline constexpr std::string_view upsert_cache_entry_sql =
    "INSERT INTO cache_entry (cache_key, payload, fetched_at, ttl_seconds, org_name)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5)\n"
    "             ON CONFLICT(cache_key) DO UPDATE SET\n"
    "               payload = excluded.payload,\n"
    "               fetched_at = excluded.fetched_at,\n"
    "               ttl_seconds = excluded.ttl_seconds,\n"
    "               org_name = excluded.org_name";

inline constexpr std::string_view delete_cache_key_sql = "DELETE FROM cache_entry WHERE cache_key = ?1";

// ?1 is the prefix with its LIKE wildcards escaped by backslashes: organisation names are
// the user's text, and "a_b" must not reach the rows of "axb". LIKE still ignores ASCII case.
inline constexpr std::string_view delete_cache_prefix_sql =
    "DELETE FROM cache_entry WHERE cache_key LIKE ?1 || '%' ESCAPE '\\'";

// The same rows kept, but expired: an offline read can still stand in with them.
inline constexpr std::string_view expire_cache_prefix_sql =
    "UPDATE cache_entry SET ttl_seconds = 0 WHERE cache_key LIKE ?1 || '%' ESCAPE '\\'";

inline constexpr std::string_view delete_cache_org_sql = "DELETE FROM cache_entry WHERE org_name = ?1";

inline constexpr std::string_view upsert_app_setting_sql =
    "INSERT INTO app_setting (key, value) VALUES (?1, ?2)\n"
    "             ON CONFLICT(key) DO UPDATE SET value = excluded.value";

inline constexpr std::string_view upsert_build_snapshot_sql =
    "INSERT INTO build_snapshot (build_id, pipeline_id, status, result, notified_at)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5)\n"
    "             ON CONFLICT(build_id) DO UPDATE SET\n"
    "               pipeline_id = excluded.pipeline_id,\n"
    "               status = excluded.status,\n"
    "               result = excluded.result,\n"
    "               notified_at = excluded.notified_at";

inline constexpr std::string_view delete_build_snapshot_sql = "DELETE FROM build_snapshot WHERE build_id = ?1";

inline constexpr std::string_view select_build_snapshots_sql =
    "SELECT build_id, pipeline_id, status, result, notified_at FROM build_snapshot";

} // namespace brinkel::cache
