/*
 * A read holds the lock just long enough to fetch one row, then decrypts it and judges its age; a
 * write encrypts first and locks only to store. The row's key takes part in both sealing and
 * opening, so a payload belongs to the key it was written under. Deletions, expiry and settings
 * share run_statement, which binds text parameters in order. Database failures and failures of a
 * single row stay apart until get_cache_entry merges them.
 */
#include "infrastructure/cache/cache_entries.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "infrastructure/cache/cache_schema.hpp"

namespace brinkel::cache {

namespace {

struct StoredRow {
    Result<SealedCachePayload> payload; // a failure here is the row's, not the database's
    std::int64_t fetched_at = 0;
    std::int64_t ttl_seconds = 0;
};

Result<std::optional<StoredRow>> select_row(CacheDb& db, std::string_view key)
{
    auto lock = TRY(lock_cache_db(db));
    auto statement = TRY(lock.connection().prepare_cached(select_cache_entry_sql));
    TRY(statement.bind_text(1, key));
    if (!TRY(statement.step()))
        return std::optional<StoredRow>{};
    StoredRow row;
    auto const stored = TRY(statement.column_blob(0));
    // Assigned without TRY, so damaged bytes travel on inside the row, whereas a failed column
    // read leaves at once as a database error.
    row.payload = split_sealed_cache_payload(stored);
    row.fetched_at = TRY(statement.column_int64(1));
    row.ttl_seconds = TRY(statement.column_int64(2));
    return std::optional<StoredRow>{std::move(row)};
}

// Texts bind from parameter 1 upwards in the order given, which has to match the SQL. The number
// of rows touched is not reported, so a deletion that matches nothing also succeeds.
Status run_statement(CacheDb& db, std::string_view sql, std::initializer_list<std::string_view> texts)
{
    auto lock = TRY(lock_cache_db(db));
    auto statement = TRY(lock.connection().prepare(sql));
    int index = 1;
    for (auto const text : texts)
        TRY(statement.bind_text(index++, text));
    TRY(statement.step());
    return {};
}

} // namespace

// The end of the lifetime itself counts as expired: fetched at 100 with a lifetime of 60, a row is
// live at 159 (age 59) and expired at 160. Negative inputs are clamped before the unsigned
// arithmetic, so the subtraction cannot wrap.
bool cache_row_expired(std::int64_t fetched_at, std::int64_t ttl_seconds, std::int64_t now)
{
    auto const fetched = static_cast<std::uint64_t>(std::max<std::int64_t>(fetched_at, 0));
    auto const ttl = static_cast<std::uint64_t>(std::max<std::int64_t>(ttl_seconds, 0));
    std::uint64_t age = 0;
    if (now >= 0 && static_cast<std::uint64_t>(now) >= fetched)
        age = static_cast<std::uint64_t>(now) - fetched;
    return age >= ttl;
}

Result<CacheRowRead> read_cache_row(CacheDb& db, std::string_view key)
{
    auto row = TRY(select_row(db, key));
    if (!row)
        return CacheRowRead{};
    // The lambda gives TRY a function of its own to return from: a row that does not open becomes
    // the inner result instead of ending read_cache_row as a database error.
    auto entry = [&]() -> Result<CachedEntry> {
        // Decrypted outside the lock, so one caller's cryptography never delays another's statement.
        auto sealed = TRY(std::move(row->payload));
        auto payload = TRY(open_sealed_cache_payload(db.cipher(), key, std::move(sealed)));
        auto const now = std::chrono::floor<std::chrono::seconds>(db.clock().now().time_since_epoch()).count();
        CachedEntry opened;
        opened.payload = std::move(payload);
        opened.fetched_at = static_cast<std::uint64_t>(std::max<std::int64_t>(row->fetched_at, 0));
        opened.expired = cache_row_expired(row->fetched_at, row->ttl_seconds, static_cast<std::int64_t>(now));
        return opened;
    }();
    return CacheRowRead{std::move(entry)};
}

Result<std::optional<CachedEntry>> get_cache_entry(CacheDb& db, std::string_view key)
{
    auto read = TRY(read_cache_row(db, key));
    if (!read)
        return std::optional<CachedEntry>{};
    // This TRY turns the row's own failure into the function's. An expired entry is still
    // returned, with its flag set, and the caller decides whether to use it.
    return std::optional<CachedEntry>{TRY(std::move(*read))};
}

Status put_cache_entry(CacheDb& db, std::string_view key, std::string payload, std::int64_t ttl_seconds,
                       std::string_view org_name)
{
    auto const stored = TRY(encrypt_cache_payload(db.cipher(), key, std::move(payload)));
    auto lock = TRY(lock_cache_db(db));
    auto statement = TRY(lock.connection().prepare_cached(upsert_cache_entry_sql));
    TRY(statement.bind_text(1, key));
    // The blob is borrowed, so its bytes must live until the step; `stored` is declared before the
    // statement and outlives it.
    TRY(statement.bind_borrowed_blob(2, sealed_bytes(stored)));
    TRY(statement.bind_int64(3, unix_seconds_now(db.clock())));
    TRY(statement.bind_int64(4, ttl_seconds));
    TRY(statement.bind_text(5, org_name));
    TRY(statement.step());
    return {};
}

Status delete_cache_key(CacheDb& db, std::string_view key) { return run_statement(db, delete_cache_key_sql, {key}); }

Status delete_cache_prefix(CacheDb& db, std::string_view prefix)
{
    // The escaped temporary lives until the end of this full expression, which covers the binding
    // and the step.
    return run_statement(db, delete_cache_prefix_sql, {escape_like_prefix(prefix)});
}

Status expire_cache_prefix(CacheDb& db, std::string_view prefix)
{
    return run_statement(db, expire_cache_prefix_sql, {escape_like_prefix(prefix)});
}

Status delete_cache_org(CacheDb& db, std::string_view org_name)
{
    return run_statement(db, delete_cache_org_sql, {org_name});
}

Status upsert_app_setting(CacheDb& db, std::string_view key, std::string_view value)
{
    return run_statement(db, upsert_app_setting_sql, {key, value});
}

// Without the escapes LIKE would read '_' as any single character and '%' as any run, and a
// deletion could reach foreign keys. For example, a_b% becomes a\_b\%.
std::string escape_like_prefix(std::string_view prefix)
{
    std::string escaped;
    escaped.reserve(prefix.size());
    for (char const c : prefix) {
        if (c == '\\' || c == '%' || c == '_')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

} // namespace brinkel::cache
