/*
 * Wraps the SQLite C API so that failures come back as AppError values instead of result codes. A
 * connection opens the database and hands out statements, which are bound, stepped and then read
 * column by column. A statement from prepare is finalised when dropped; one from prepare_cached is
 * borrowed and goes back reset for the next use of the same SQL. The connection must therefore
 * outlive its statements: a lent one still writes to the connection's cache entry on release.
 */
#include "infrastructure/cache/sqlite.hpp"

#include <climits>
#include <utility>

#include <fmt/format.h>
#include <sqlite3.h>

namespace brinkel::cache {

namespace {

AppError failure(sqlite3* connection, int code) { return AppError::cache_unavailable(sqlite_error_text(connection, code)); }

std::string_view storage_class_name(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return "Integer";
    case SQLITE_FLOAT:
        return "Real";
    case SQLITE_TEXT:
        return "Text";
    case SQLITE_BLOB:
        return "Blob";
    default:
        return "Null";
    }
}

} // namespace

std::string sqlite_error_text(sqlite3* connection, int code)
{
    // The connection's message is only about this failure while the code is its latest.
    if (connection != nullptr && sqlite3_extended_errcode(connection) == code)
        return fmt::format("{} (code {})", sqlite3_errmsg(connection), code);
    // The size checks in this file pass SQLITE_TOOBIG without calling SQLite, so the connection
    // usually holds another code and the generic text is used: "string or blob too big (code 18)".
    return fmt::format("{} (code {})", sqlite3_errstr(code), code);
}

// ---- statements --------------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      lent_(std::exchange(other.lent_, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far must be finalised or handed back before its pointers are
        // overwritten, or a cached one would stay marked as lent.
        release();
        connection_ = std::exchange(other.connection_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        lent_ = std::exchange(other.lent_, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { release(); }

void SqliteStatement::release() noexcept
{
    // No lent flag means this object owns the statement. A moved-from object lands here too, with
    // a null statement, which sqlite3_finalize ignores.
    if (lent_ == nullptr) {
        sqlite3_finalize(statement_);
        return;
    }
    // Reset ends the read or write it was part of and drops the bound texts, so nothing of
    // this use lingers in the cached statement.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *lent_ = false;
    lent_ = nullptr;
}

Status SqliteStatement::check_bind(int code) const
{
    if (code != SQLITE_OK)
        return std::unexpected(failure(connection_, code));
    return {};
}

Status SqliteStatement::bind_text(int index, std::string_view text)
{
    // SQLite takes the length as an int, so a longer text has to be refused before the cast below.
    if (text.size() > INT_MAX)
        return std::unexpected(failure(connection_, SQLITE_TOOBIG));
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller may drop it
    // straight after.
    return check_bind(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

Status SqliteStatement::bind_borrowed_blob(int index, std::span<std::uint8_t const> bytes)
{
    if (bytes.size() > INT_MAX)
        return std::unexpected(failure(connection_, SQLITE_TOOBIG));
    // Empty spans may carry a null pointer, which SQLite would bind as NULL rather than an empty blob.
    static constexpr std::uint8_t nothing = 0;
    void const* data = bytes.empty() ? &nothing : bytes.data();
    // SQLITE_STATIC means no copy is made: the caller must keep the bytes alive and unchanged
    // until the parameter is bound again or the statement is released.
    return check_bind(sqlite3_bind_blob(statement_, index, data, static_cast<int>(bytes.size()), SQLITE_STATIC));
}

Status SqliteStatement::bind_int64(int index, std::int64_t value)
{
    return check_bind(sqlite3_bind_int64(statement_, index, value));
}

Status SqliteStatement::bind_null(int index) { return check_bind(sqlite3_bind_null(statement_, index)); }

// True means a row is ready to be read, false that the statement has run to its end, which is also
// the normal answer for a write that returns no rows.
Result<bool> SqliteStatement::step()
{
    int const code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    return std::unexpected(failure(connection_, code));
}

AppError SqliteStatement::type_error(int index, std::string_view expected) const
{
    return AppError::cache_unavailable(fmt::format("Invalid column type {} at index: {}, name: {} (expected {})",
                                                   storage_class_name(sqlite3_column_type(statement_, index)), index,
                                                   sqlite3_column_name(statement_, index), expected));
}

Result<std::int64_t> SqliteStatement::column_int64(int index) const
{
    // SQLite would convert silently, reading the text 'abc' as 0, so the stored type is checked
    // before the value is fetched.
    if (sqlite3_column_type(statement_, index) != SQLITE_INTEGER)
        return std::unexpected(type_error(index, "Integer"));
    return static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
}

// The span points into SQLite's own memory and holds only until the statement is stepped, reset or
// released; copy the bytes to keep them longer.
Result<std::span<std::uint8_t const>> SqliteStatement::column_blob(int index) const
{
    int const type = sqlite3_column_type(statement_, index);
    if (type != SQLITE_BLOB && type != SQLITE_TEXT)
        return std::unexpected(type_error(index, "Blob"));
    auto const* data = static_cast<std::uint8_t const*>(sqlite3_column_blob(statement_, index));
    int const size = sqlite3_column_bytes(statement_, index);
    // SQLite gives a null pointer for an empty blob as well as when memory runs out; the size
    // tells the two apart.
    if (data == nullptr) {
        if (size == 0)
            return std::span<std::uint8_t const>{};
        return std::unexpected(failure(connection_, SQLITE_NOMEM));
    }
    return std::span<std::uint8_t const>(data, static_cast<std::size_t>(size));
}

Result<std::string> SqliteStatement::column_text(int index) const
{
    if (sqlite3_column_type(statement_, index) != SQLITE_TEXT)
        return std::unexpected(type_error(index, "Text"));
    auto const* data = reinterpret_cast<char const*>(sqlite3_column_text(statement_, index));
    // Asked for after the text, since fetching it may convert the encoding and change the byte
    // count.
    int const size = sqlite3_column_bytes(statement_, index);
    if (data == nullptr)
        return std::unexpected(failure(connection_, SQLITE_NOMEM));
    return std::string(data, static_cast<std::size_t>(size));
}

// Only NULL becomes none; a number or blob in the column is still a type error.
Result<std::optional<std::string>> SqliteStatement::column_optional_text(int index) const
{
    if (column_is_null(index))
        return std::optional<std::string>{};
    return std::optional<std::string>{TRY(column_text(index))};
}

bool SqliteStatement::column_is_null(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

// ---- connections -------------------------------------------------------------------

Result<SqliteConnection> SqliteConnection::open(std::string const& name, int flags)
{
    sqlite3* connection = nullptr;
    int const code = sqlite3_open_v2(name.c_str(), &connection, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite hands back a connection even on failure, to carry the message.
        auto error = failure(connection, code);
        // Closed only after the error is built, because the message text belongs to the
        // connection.
        sqlite3_close(connection);
        return std::unexpected(std::move(error));
    }
    // Without this a call could return 5 while sqlite3_extended_errcode gives 517, and
    // sqlite_error_text would miss the connection's own message.
    sqlite3_extended_result_codes(connection, 1);
    return SqliteConnection(connection);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), cached_(std::exchange(other.cached_, {}))
{
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        close();
        connection_ = std::exchange(other.connection_, nullptr);
        cached_ = std::exchange(other.cached_, {});
    }
    return *this;
}

SqliteConnection::~SqliteConnection() { close(); }

// Every lent statement is back by now and every other one finalised by its owner, so once
// the cached ones are finalised a plain close suffices.
void SqliteConnection::close() noexcept
{
    for (auto const& cached : cached_)
        sqlite3_finalize(cached->statement);
    cached_.clear();
    sqlite3_close(connection_);
    connection_ = nullptr;
}

Status SqliteConnection::set_busy_timeout(int milliseconds)
{
    int const code = sqlite3_busy_timeout(connection_, milliseconds);
    if (code != SQLITE_OK)
        return std::unexpected(failure(connection_, code));
    return {};
}

Status SqliteConnection::execute_batch(std::string const& sql)
{
    char* message = nullptr;
    int const code = sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The text is copied out before sqlite3_free, which must release the message since SQLite
        // allocated it; a null message is ignored there.
        std::string text = message != nullptr ? fmt::format("{} (code {})", message, sqlite3_extended_errcode(connection_))
                                              : sqlite_error_text(connection_, code);
        sqlite3_free(message);
        return std::unexpected(AppError::cache_unavailable(std::move(text)));
    }
    return {};
}

Result<SqliteStatement> SqliteConnection::prepare(std::string_view sql)
{
    if (sql.size() > INT_MAX)
        return std::unexpected(failure(connection_, SQLITE_TOOBIG));
    sqlite3_stmt* statement = nullptr;
    int const code = sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK)
        return std::unexpected(failure(connection_, code));
    return SqliteStatement(connection_, statement);
}

// Looks the SQL up by its exact text, so a difference in spacing alone makes a second entry.
// Entries stay until the connection closes, which suits a fixed set of statements rather than SQL
// with values built into it.
Result<SqliteStatement> SqliteConnection::prepare_cached(std::string_view sql)
{
    for (auto const& cached : cached_) {
        if (cached->sql != sql)
            continue;
        // A nested use of the same SQL gets a statement of its own, finalised after use, because
        // sharing the lent one would disturb its bindings and its place in the rows.
        if (cached->lent)
            return prepare(sql);
        cached->lent = true;
        return SqliteStatement(connection_, cached->statement, &cached->lent);
    }
    if (sql.size() > INT_MAX)
        return std::unexpected(failure(connection_, SQLITE_TOOBIG));
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long and reused.
    int const code = sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement, nullptr);
    if (code != SQLITE_OK)
        return std::unexpected(failure(connection_, code));
    // Each entry sits behind its own pointer, so the address of its lent flag, held by the
    // statement, survives growth of the list and a move of the connection.
    auto& cached = cached_.emplace_back(std::make_unique<CachedStatement>(CachedStatement{std::string(sql), statement, true}));
    return SqliteStatement(connection_, statement, &cached->lent);
}

// Counts the rows of the latest finished INSERT, UPDATE or DELETE on this connection, so read it
// before running another write.
std::int64_t SqliteConnection::changes() const { return sqlite3_changes64(connection_); }

} // namespace brinkel::cache
