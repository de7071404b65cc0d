#pragma once

// The one way to a table file's SQLite database: the store and the history's commands open
// their connections here, so that both refuse the same files and word their failures alike.
#include "EDatabaseError.h"

#include <QString>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <utility>

namespace tablefile {

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql, const QString& context) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                               &m_stmt, nullptr) != SQLITE_OK)
            throw EDatabaseError(context + QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(Statement&& other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        std::swap(m_stmt, other.m_stmt);
        return *this;
    }
    sqlite3_stmt* get() const { return m_stmt; }
    void reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Set by openReadOnlyWhenUnwritable(): what is told when a table file is opened read-only.
std::function<void(const QString&)>& readOnlyNotice();

// How a connection is shared between threads. SQLite locks a connection on every call unless it
// is told that one thread at a time uses it; those locks are a quarter of a pass over an index.
enum class Threads {
    Any,         // any thread may call at any time
    OneAtATime,  // used by one thread at a time, handed over between them at most
};

// One open connection with the checks every use needs. A connection that only reads
// (readsOnly) opens a table file read-only, where it cannot be written, once a reading command
// has asked for it; every other connection refuses such a file.
class Connection {
public:
    Connection(const QString& path, bool create, const QString& component, bool readsOnly = false,
               Threads threads = Threads::Any);
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return m_db; }
    const QString& path() const { return m_path; }
    const QString& component() const { return m_component; }

    EDatabaseError error(const QString& message) const {
        return EDatabaseError::about(m_component, message);
    }

    // The failure of the last call, worded for the user.
    EDatabaseError failure(int rc) const;

    // SQLite reports a table whose numbering has reached the largest row id as full, as it
    // does a full disk.
    bool numberingExhausted() const;

    Statement prepare(const QString& sql) const;

    // Runs statements that return no rows.
    void exec(const QString& sql) const;

    // Steps a statement; true while it has a row. Throws on failure.
    bool step(sqlite3_stmt* stmt) const;

    void setPragmas() const;

private:
    // Reopens the file for reading only. Reading a file in WAL mode needs its -shm file; where
    // that cannot be made, nothing can write the file either, and it is read as it stands.
    void openReadOnly();

    // Called while the constructor runs, whose failure leaves the destructor out.
    [[noreturn]] void closeAndThrow(int rc);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_component;
    int m_mutexFlag = SQLITE_OPEN_FULLMUTEX;
    bool m_readOnly = false;
};

// A statement compiled at its first use from SQL given at once: a store that only reads, as the
// tool's do, never compiles the writes and the triggers that come with them, a millisecond of its
// open.
class LazyStatement {
public:
    LazyStatement() = default;
    explicit LazyStatement(QString sql) : m_sql(std::move(sql)) {}
    Statement& in(const Connection& c) {
        if (!m_statement.get()) m_statement = c.prepare(m_sql);
        return m_statement;
    }

private:
    QString m_sql;
    Statement m_statement;
};

// An SQL name in double quotes.
QString quoted(const QString& identifier);

// The stored statement of a part of the file's schema (type "table", "index", "trigger"...);
// nullopt when there is none.
std::optional<QString> storedSql(const Connection& c, const QString& type, const QString& name);

// A read transaction for the statements of one read, so that they see one state of the file,
// while it lives; within a transaction the caller holds already, they run in that one.
class ReadTransaction {
public:
    explicit ReadTransaction(const Connection& c)
        : m_db(sqlite3_get_autocommit(c.db()) ? c.db() : nullptr) {
        if (m_db) c.exec(QStringLiteral("BEGIN"));
    }
    ~ReadTransaction() {
        if (m_db) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_db;
};

// Runs work in a write transaction, committed when it returns and rolled back when it throws;
// within a transaction the caller holds already, work runs in that one.
template <typename Work>
auto inWriteTransaction(const Connection& c, Work work) {
    if (sqlite3_get_autocommit(c.db()) == 0) return work();
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        auto result = work();
        c.exec(QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace tablefile
