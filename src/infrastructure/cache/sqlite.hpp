#pragma once

// A thin RAII layer over the SQLite C interface. Every failure comes back as
// CACHE_UNAVAILABLE carrying SQLite's own message and extended result code.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace brinkel::cache {

// A statement prepared on one connection; finalised when it goes away, or, when it was lent
// by its connection's statement cache, reset and handed back. Parameter and column indexes
// follow SQLite: parameters from 1, columns from 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(SqliteStatement const&) = delete;
    SqliteStatement& operator=(SqliteStatement const&) = delete;
    ~SqliteStatement();

    Status bind_text(int index, std::string_view text);
    // Not copied: SQLite reads the bytes when the statement steps, so they must outlive that.
    // Releasing the statement drops the binding.
    Status bind_borrowed_blob(int index, std::span<std::uint8_t const> bytes);
    Status bind_int64(int index, std::int64_t value);
    Status bind_null(int index);

    // True while a row is available, false once the statement is done.
    Result<bool> step();

    // Typed reads of the current row: a value of another storage class is a type error.
    Result<std::int64_t> column_int64(int index) const;
    // A BLOB or TEXT value's bytes, in place: valid until the statement steps again or ends.
    Result<std::span<std::uint8_t const>> column_blob(int index) const;
    Result<std::string> column_text(int index) const;
    Result<std::optional<std::string>> column_optional_text(int index) const;
    bool column_is_null(int index) const;

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3* connection, sqlite3_stmt* statement, bool* lent = nullptr)
        : connection_(connection), statement_(statement), lent_(lent)
    {
    }

    Status check_bind(int code) const;
    AppError type_error(int index, std::string_view expected) const;
    void release() noexcept;

    sqlite3* connection_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    bool* lent_ = nullptr; // the cache slot's in-use mark, for a lent statement
};

// One open connection; closed when it goes away.
class SqliteConnection {
public:
    // `name` is a file path or ":memory:"; `flags` are SQLite's SQLITE_OPEN_* bits.
    static Result<SqliteConnection> open(std::string const& name, int flags);

    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(SqliteConnection const&) = delete;
    SqliteConnection& operator=(SqliteConnection const&) = delete;
    ~SqliteConnection();

    Status set_busy_timeout(int milliseconds);
    // Runs every statement of the text in turn; stops at the first failure.
    Status execute_batch(std::string const& sql);
    Result<SqliteStatement> prepare(std::string_view sql);
    // For the statements of the hot paths: prepared once per connection and lent out, reset
    // after each use; while one is lent out, the same text is prepared afresh.
    Result<SqliteStatement> prepare_cached(std::string_view sql);
    // Rows changed by the last finished INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

private:
    struct CachedStatement {
        std::string sql;
        sqlite3_stmt* statement;
        bool lent;
    };

    explicit SqliteConnection(sqlite3* connection) : connection_(connection) { }
    void close() noexcept;

    sqlite3* connection_ = nullptr;
    // Boxed so that a lent statement's in-use mark stays put while the list grows.
    std::vector<std::unique_ptr<CachedStatement>> cached_;
};

// "{SQLite's message} (code {extended result code})".
std::string sqlite_error_text(sqlite3* connection, int code);

} // namespace brinkel::cache
