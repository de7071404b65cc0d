/*
 * Opens a table file's SQLite database and turns SQLite's result codes into messages for the user.
 * The constructor checks the path, creates the file if asked, opens it, and changes to a read-only
 * connection when a caller that only reads meets a file or folder it cannot write and a notice is
 * set. prepare(), exec() and step() report through failure(), which reads the connection's latest
 * error, so no other call may run on the connection between a failed one and failure().
 */
#include "Connection.h"
#include "SqliteStore.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace tablefile {

// Returns a reference, so assigning to the result sets the notice for the whole process. It is
// empty until then, and the constructor tests it before calling it.
std::function<void(const QString&)>& readOnlyNotice() {
    static std::function<void(const QString&)> notice;
    return notice;
}

Connection::Connection(const QString& path, bool create, const QString& component, bool readsOnly,
                       Threads threads)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_component(component),
      m_mutexFlag(threads == Threads::OneAtATime ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX) {
    const QFileInfo info(m_path);
    if (!create && !info.exists())
        throw error(QStringLiteral("Table file '%1' does not exist").arg(m_path));
    if (create && info.exists())
        throw error(QStringLiteral("Table file '%1' exists already").arg(m_path));
    // A folder exists too, so it passes the first check and is turned away here.
    if (!create && !info.isFile())
        throw error(QStringLiteral("'%1' is not a table file").arg(m_path));
    // SQLITE_OPEN_CREATE is left out: a file that vanishes after the checks gives an error, not a
    // new empty database.
    int flags = SQLITE_OPEN_READWRITE | m_mutexFlag;
    if (create) {
        // The register holds personal data: a new table file is for its owner alone, and
        // SQLite gives its journal files the file's own permissions.
        const int fd = ::open(QFile::encodeName(m_path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // O_EXCL makes this fail if another program created the file after the check above. SQLite
        // takes the empty file as a new database.
        if (fd < 0)
            throw error(QStringLiteral("Cannot create the table file '%1': %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
    }
    const QByteArray utf8 = QFile::encodeName(m_path);
    const int rc = sqlite3_open_v2(utf8.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and must be closed
        // after reading it. It is null only when memory ran out.
        const QString why =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        if (create) QFile::remove(m_path);
        throw error(QStringLiteral("Cannot open the table file '%1': %2").arg(m_path, why));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, lockWaitMs());
    // SQLite opens a write-protected file for reading even when asked for both, so a successful
    // open does not prove the file can be written.
    const bool readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    if (readsOnly && readOnlyNotice() &&
        (readOnly || ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0)) {
        // Without a writable folder the journal files of WAL mode cannot be made either.
        openReadOnly();
        readOnlyNotice()(m_path);
    } else if (readOnly) {
        // The destructor does not run for a constructor that throws.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error(QStringLiteral("Table file '%1' is read-only").arg(m_path));
    }
}

EDatabaseError Connection::failure(int rc) const {
    // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR.
    const int primary = rc & 0xff;
    // Copied first, because numberingExhausted() runs a statement of its own that replaces the
    // connection's message.
    const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (primary == SQLITE_NOTADB)
        return error(QStringLiteral("'%1' is not a table file (%2)").arg(m_path, why));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return error(QStringLiteral("Table file '%1' is locked by another program").arg(m_path));
    if (primary == SQLITE_CORRUPT)
        return error(QStringLiteral("Table file '%1' is damaged (%2)").arg(m_path, why));
    if (primary == SQLITE_READONLY)
        return error(QStringLiteral("Table file '%1' is read-only").arg(m_path));
    if (primary == SQLITE_FULL && numberingExhausted())
        return error(QStringLiteral("Table file '%1' has no record numbers left: a record has "
                                    "been given the largest one, %2")
                         .arg(m_path)
                         .arg(std::numeric_limits<qint64>::max()));
    // A write that finds no room in the journal or the shared-memory file comes as an I/O
    // error, with the system's ENOSPC behind it.
    const int system = sqlite3_system_errno(m_db);
    if (primary == SQLITE_FULL ||
        (primary == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT)))
        return error(QStringLiteral("The disk holding '%1' is full").arg(m_path));
    return error(QStringLiteral("Error in table file '%1': %2").arg(m_path, why));
}

bool Connection::numberingExhausted() const {
    sqlite3_stmt* s = nullptr;
    bool exhausted = false;
    // SQLite makes sqlite_sequence only with the first AUTOINCREMENT table. Without it the
    // statement does not compile and the answer is false.
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_sequence WHERE seq >= 9223372036854775807",
                           -1, &s, nullptr) == SQLITE_OK)
        exhausted = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return exhausted;
}

Statement Connection::prepare(const QString& sql) const {
    try {
        return Statement(m_db, sql, QString());
    } catch (const EDatabaseError&) {
    }
    // SQLite compiles against the schema it read last. A statement that fails on what another
    // program has changed since (a trigger it dropped or mended) is compiled once more after a
    // statement has run, which reads the schema again where it changed.
    sqlite3_exec(m_db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    try {
        return Statement(m_db, sql, QString());
    } catch (const EDatabaseError&) {
        // The caught exception carries only SQLite's message; the code still held by the
        // connection lets failure() choose the wording.
        throw failure(sqlite3_errcode(m_db));
    }
}

void Connection::exec(const QString& sql) const {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // failure() takes its text from the connection, so this copy is not needed.
    sqlite3_free(message);
    if (rc != SQLITE_OK) throw failure(rc);
}

bool Connection::step(sqlite3_stmt* stmt) const {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw failure(rc);
}

void Connection::setPragmas() const {
    // Setting the journal mode can write to the file.
    if (m_readOnly) return;
    Statement mode = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
    step(mode.get());
    // WAL mode stays with the file, but this setting belongs to the connection and is needed at
    // each open.
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

void Connection::openReadOnly() {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_readOnly = true;
    // The URL encoding keeps a '?' or '#' in the path from being read as the start of the query or
    // fragment.
    const QByteArray uri = QUrl::fromLocalFile(m_path).toEncoded();
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3_close_v2(m_db);
        const int rc =
            sqlite3_open_v2((uri + query).constData(), &m_db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | m_mutexFlag, nullptr);
        if (rc != SQLITE_OK) closeAndThrow(rc);
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, lockWaitMs());
        // Opening does not yet read the file. This query does, so a missing -shm file shows here
        // and leads to the immutable attempt, which uses no locks and does not notice changes.
        if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
            SQLITE_OK)
            return;
    }
    closeAndThrow(sqlite3_errcode(m_db));
}

void Connection::closeAndThrow(int rc) {
    // Worded before closing, since the message comes from the handle.
    const EDatabaseError e = failure(rc);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    throw e;
}

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

std::optional<QString> storedSql(const Connection& c, const QString& type, const QString& name) {
    Statement s =
        c.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type=?1 AND name=?2"));
    const QByteArray t = type.toUtf8(), n = name.toUtf8();
    sqlite3_bind_text(s.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    if (!c.step(s.get())) return std::nullopt;
    // SQLite's automatic indexes have a null sql column, which gives a null string here, distinct
    // from nullopt for no such entry.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
}

}  // namespace tablefile
