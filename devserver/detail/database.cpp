/*
 * Wraps SQLite handles in objects that own them and turn error codes into DbError. Database opens
 * the connection and prepares statements; a Statement has its parameters bound from index 1, is
 * stepped row by row, and gives the current row's columns, counted from 0. Statements must be
 * destroyed before their Database, since sqlite3_close refuses a connection that still has some.
 */
#include "devserver/detail/database.h"

#include <sqlite3.h>

namespace dusklane::devserver {

namespace {

// Reads the connection's latest error, so it must come before any other SQLite call on db.
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before step.
    if (sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value)
{
    return value ? bind(index, std::string_view(*value)) : bind(index, std::nullopt);
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value)
{
    return value ? bind(index, *value) : bind(index, std::nullopt);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

void Statement::run()
{
    while (step()) { }
}

std::string Statement::text(int column) const
{
    // The text is fetched first because that may convert the value, and the byte count must
    // describe the converted form. NULL gives an empty string.
    const auto* p = sqlite3_column_text(m_stmt, column);
    const int n = sqlite3_column_bytes(m_stmt, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

bool Statement::isNull(int column) const
{
    // Ask before text() or integer() on the same column: after a conversion SQLite leaves the type
    // undefined.
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Database::Database(const std::filesystem::path& file)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, whose message must be copied before it is
        // closed.
        const std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError("open " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        execScript("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    } catch (...) {
        // No destructor runs for a constructor that throws.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Database::~Database()
{
    sqlite3_close(m_db);
}

void Database::execScript(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError("exec: " + msg);
    }
}

int Database::changes() const
{
    // Statements other than INSERT, UPDATE and DELETE leave the count of the last such one in
    // place.
    return sqlite3_changes(m_db);
}

Transaction::Transaction(Database& db) : m_db(db)
{
    // Takes the write lock up front; if that fails, the constructor throws and no rollback
    // follows.
    m_db.execScript("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done) {
        // An exception leaving a destructor would end the program, so a failed rollback is
        // swallowed.
        try {
            m_db.execScript("ROLLBACK");
        } catch (...) { }
    }
}

void Transaction::commit()
{
    m_db.execScript("COMMIT");
    // Set after COMMIT has succeeded, so one that throws still leads to a rollback.
    m_done = true;
}

} // namespace dusklane::devserver
