/*
 * Implements the helpers with which the cache tests build fixed inputs and read or alter the
 * database behind the cache's back. The clock and cipher come from constants, so runs repeat
 * exactly. The raw connection opens a file that must already exist; its queries prepare a
 * statement that finalizes itself on scope exit, step it and copy the columns out. Single-entry
 * and key lookups filter the full ordered listing. SQLite failures on opening, preparing or
 * writing become exceptions, which fail the test.
 */
#include "tests/infrastructure/cache_store/cache_test_support.hpp"
#include "tests/support/doubles/manual_wall_clock.hpp"

#include <array>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

namespace brinkel::cache::testing {

Status FakePreferences::set_cache_enabled(bool enabled)
{
    // The error is copied out and stays set, so each later save fails too until the test clears
    // it.
    if (save_failure)
        return std::unexpected(*save_failure);
    cache_enabled_.store(enabled);
    return {};
}

std::shared_ptr<ManualWallClock> make_test_clock()
{
    return std::make_shared<ManualWallClock>(std::chrono::system_clock::time_point(std::chrono::seconds(test_start_seconds)));
}

CachePayloadCipher make_test_cipher()
{
    std::array<std::uint8_t, cache_key_size> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i + 1);
    auto cipher = CachePayloadCipher::create(key);
    if (!cipher)
        throw std::runtime_error("no AES-256-GCM");
    return std::move(*cipher);
}

RawDb::RawDb(std::filesystem::path const& path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database, so the
    // store must have created it first.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.string());
}

RawDb::~RawDb() { sqlite3_close(db_); }

void RawDb::execute(std::string const& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // Copy the message before freeing it; SQLite allocated it and the exception outlives it.
        std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

namespace {

// Owns one prepared statement. When preparation fails the handle stays null, so nothing is left to
// finalize. Each one ends with the method using it, before the connection closes.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, std::string const& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &handle, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(handle); }
};

std::string column_string(sqlite3_stmt* statement, int index)
{
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, index));
    // The byte count keeps text with embedded NULs whole; NULL becomes an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index))) : std::string();
}

// Column numbers follow the SELECT list in entries(), so the two must change together.
RawEntry read_entry(sqlite3_stmt* statement)
{
    RawEntry row;
    row.cache_key = column_string(statement, 0);
    auto const* bytes = static_cast<std::uint8_t const*>(sqlite3_column_blob(statement, 1));
    row.payload.assign(bytes, bytes + sqlite3_column_bytes(statement, 1));
    row.fetched_at = sqlite3_column_int64(statement, 2);
    row.ttl_seconds = sqlite3_column_int64(statement, 3);
    row.org_name = column_string(statement, 4);
    return row;
}

} // namespace

std::vector<RawEntry> RawDb::entries()
{
    Statement statement(db_, "SELECT cache_key, payload, fetched_at, ttl_seconds, org_name FROM cache_entry ORDER BY cache_key");
    std::vector<RawEntry> rows;
    while (sqlite3_step(statement.handle) == SQLITE_ROW)
        rows.push_back(read_entry(statement.handle));
    return rows;
}

std::optional<RawEntry> RawDb::entry(std::string const& key)
{
    for (auto& row : entries()) {
        if (row.cache_key == key)
            return row;
    }
    return std::nullopt;
}

std::vector<std::string> RawDb::keys()
{
    std::vector<std::string> keys;
    for (auto const& row : entries())
        keys.push_back(row.cache_key);
    return keys;
}

void RawDb::insert_entry(RawEntry const& row)
{
    // No column list, so the values must match the table's own column order. An existing row with
    // the same key is replaced.
    Statement statement(db_, "INSERT OR REPLACE INTO cache_entry VALUES (?1, ?2, ?3, ?4, ?5)");
    sqlite3_bind_text(statement.handle, 1, row.cache_key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement.handle, 2, row.payload.data(), static_cast<int>(row.payload.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement.handle, 3, row.fetched_at);
    sqlite3_bind_int64(statement.handle, 4, row.ttl_seconds);
    sqlite3_bind_text(statement.handle, 5, row.org_name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.handle) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

void RawDb::set_payload(std::string const& key, std::vector<std::uint8_t> const& payload)
{
    // A key that matches no row still ends in SQLITE_DONE, so nothing is thrown and nothing
    // changes.
    Statement statement(db_, "UPDATE cache_entry SET payload = ?2 WHERE cache_key = ?1");
    sqlite3_bind_text(statement.handle, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // A zero-length blob, not NULL, even for an empty payload.
    static std::uint8_t const nothing = 0;
    sqlite3_bind_blob(statement.handle, 2, payload.empty() ? &nothing : payload.data(), static_cast<int>(payload.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(statement.handle) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

std::optional<std::string> RawDb::text(std::string const& sql)
{
    Statement statement(db_, sql);
    // NULL has to be caught here, because column_string would turn it into an empty string.
    if (sqlite3_step(statement.handle) != SQLITE_ROW || sqlite3_column_type(statement.handle, 0) == SQLITE_NULL)
        return std::nullopt;
    return column_string(statement.handle, 0);
}

} // namespace brinkel::cache::testing
