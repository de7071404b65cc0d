#include "PgConnection.h"

#include "History.h"
#include "ServerStore.h"

#include <QMutex>
#include <QRegularExpression>
#include <QVariant>

#include <libpq-fe.h>

#include <charconv>
#include <utility>

namespace pg {
namespace {

// Guards passwordPrompt() and logins(). connect() holds it while the prompt is on show, so a
// second thread waits and then finds the login taken. The mutex is not recursive: a prompt must
// not open a Connection or call setPasswordPrompt() itself.
QMutex& loginMutex() {
    static QMutex mutex;
    return mutex;
}

server::PasswordPrompt& passwordPrompt() {
    static server::PasswordPrompt prompt;
    return prompt;
}

// The logins taken by the prompt, by connection text, for this process only.
std::map<QString, server::Login>& logins() {
    static std::map<QString, server::Login> taken;
    return taken;
}

QString trimmedMessage(const char* text) {
    return QString::fromUtf8(text ? text : "").trimmed();
}

// libpq's own message of a failure: its first line, without the severity the server put before it.
QString reasonOf(const char* message) {
    QString line = trimmedMessage(message).section(QLatin1Char('\n'), 0, 0);
    for (const char* severity : {"FATAL:", "ERROR:", "PANIC:"})
        if (line.startsWith(QLatin1String(severity))) line = line.mid(int(qstrlen(severity)));
    return line.trimmed();
}

// The host and database a connection text names, for the user to read.
QString serverName(const QString& conninfo) {
    // Only what the text itself names is shown: "host=db port=5433 dbname=stock" gives
    // "db:5433/stock", and a text without a host gives "localhost". A text that cannot be parsed
    // yields null options, so the loop is skipped and the result is "localhost" too.
    char* why = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &why);
    PQfreemem(why);
    QString host, port, db;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (!o->val) continue;
        const QString value = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "host") == 0) host = value;
        if (qstrcmp(o->keyword, "port") == 0) port = value;
        if (qstrcmp(o->keyword, "dbname") == 0) db = value;
    }
    PQconninfoFree(options);
    if (host.isEmpty()) host = QStringLiteral("localhost");
    if (!port.isEmpty()) host += QLatin1Char(':') + port;
    return db.isEmpty() ? host : host + QLatin1Char('/') + db;
}

PGconn* connectWith(const QString& conninfo, const std::optional<server::Login>& login) {
    const QByteArray info = conninfo.toUtf8();
    const QByteArray user = login ? login->user.toUtf8() : QByteArray();
    const QByteArray password = login ? login->password.toUtf8() : QByteArray();
    // A server that the network no longer reaches ends the operation with a message within
    // seconds, where the system's own waits last many minutes. These come before the connection
    // text, which may say otherwise.
    std::vector<const char*> keys{"connect_timeout",  "keepalives_idle",  "keepalives_interval",
                                  "keepalives_count", "tcp_user_timeout", "dbname",
                                  "client_encoding"};
    std::vector<const char*> values{"10", "30", "10", "3", "30000", info.constData(), "UTF8"};
    if (login) {
        if (!user.isEmpty()) {
            keys.push_back("user");
            values.push_back(user.constData());
        }
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 1);
}

}  // namespace

Result::~Result() {
    PQclear(m_r);
}

Result::Result(Result&& other) noexcept : m_r(std::exchange(other.m_r, nullptr)) {}

// The swap hands the old result to other, whose destructor clears it.
Result& Result::operator=(Result&& other) noexcept {
    std::swap(m_r, other.m_r);
    return *this;
}

int Result::rows() const {
    return m_r ? PQntuples(m_r) : 0;
}

bool Result::isNull(int row, int column) const {
    return PQgetisnull(m_r, row, column) != 0;
}

// An SQL null also reads as empty text here; only isNull() tells the two apart.
std::string_view Result::text(int row, int column) const {
    return std::string_view(PQgetvalue(m_r, row, column),
                            std::size_t(PQgetlength(m_r, row, column)));
}

QString Result::string(int row, int column) const {
    const std::string_view t = text(row, column);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// Read in place: a number per record of a scan or a filter, where a copy of each would cost more
// than the reading.
qint64 Result::number(int row, int column) const {
    const char* text = PQgetvalue(m_r, row, column);
    qint64 n = 0;
    std::from_chars(text, text + PQgetlength(m_r, row, column), n);
    return n;
}

Connection::Connection(const QString& conninfo, const QString& component, const QString& table)
    : m_conninfo(conninfo), m_component(component), m_table(table) {
    try {
        connect();
    } catch (...) {
        // The server may go between the login and the session's settings: no destructor runs
        // for a constructor that throws.
        PQfinish(m_conn);
        throw;
    }
}

Connection::~Connection() {
    PQfinish(m_conn);
}

QString Connection::place() const {
    return QStringLiteral("database '%1' on '%2'")
        .arg(QString::fromUtf8(PQdb(m_conn)), serverName(m_conninfo));
}

QString Connection::user() const {
    return QString::fromUtf8(PQuser(m_conn));
}

// A login refused once is asked again with the server's reason; a second refusal ends it.
void Connection::connect() {
    login();
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    m_prepared.clear();
    m_begun = false;
    // Straight on the new connection, not through the statements that make a lost connection
    // again: a failure here is this connection's own.
    const QByteArray settings =
        "SET DateStyle = ISO; SET extra_float_digits = 1; "
        "SET standard_conforming_strings = on";
    noteStatement(QString::fromLatin1(settings));
    check(PQexec(m_conn, settings.constData()));
    // The history's trigger names the operator of this connection's changes.
    const QByteArray operatorName = history::operatorName().toUtf8();
    const char* values[] = {operatorName.constData()};
    const char* setOperator = "SELECT set_config('tovek.operator', $1, false)";
    noteStatement(QString::fromLatin1(setOperator));
    check(PQexecParams(m_conn, setOperator, 1, nullptr, values, nullptr, nullptr, 0));
}

// Connects m_conn, with the login this program gave the server before or one asked for.
void Connection::login() {
    QMutexLocker lock(&loginMutex());
    const auto known = logins().find(m_conninfo);
    std::optional<server::Login> login;
    if (known != logins().end()) login = known->second;
    int asked = 0;
    for (;;) {
        PGconn* c = connectWith(m_conninfo, login);
        if (PQstatus(c) == CONNECTION_OK) {
            m_conn = c;
            if (login) logins()[m_conninfo] = *login;
            break;
        }
        const QString why = trimmedMessage(PQerrorMessage(c));
        const bool wantsPassword =
            PQconnectionNeedsPassword(c) || (login && PQconnectionUsedPassword(c));
        const QString user = QString::fromUtf8(PQuser(c));
        PQfinish(c);
        if (!wantsPassword || !passwordPrompt() || asked == 2)
            throw error(QStringLiteral("Cannot connect to the database server '%1': %2")
                            .arg(serverName(m_conninfo), why));
        login = passwordPrompt()(serverName(m_conninfo), login ? login->user : user,
                                 login ? why : QString());
        ++asked;
        if (!login)
            throw error(QStringLiteral("Cannot connect to the database server '%1': no password "
                                       "was given")
                            .arg(serverName(m_conninfo)));
    }
}

void Connection::ensureConnected() {
    if (PQstatus(m_conn) == CONNECTION_OK && !m_lost) return;
    // A snapshot or a transaction that went with the connection is not in a new one: what
    // follows in it fails too, until the transaction is given up.
    if (m_snapshot || m_transactionGone) throw failure(nullptr);
    PQfinish(m_conn);
    m_conn = nullptr;
    m_lost = false;
    connect();
}

// libpq gives no SQLSTATE to a failure of its own, which is one of talking to the server: the
// connection may still look good to it then, but is of no more use.
bool Connection::lostBy(pg_result* r) const {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code(state ? state : "");
    return PQstatus(m_conn) != CONNECTION_OK || code.isEmpty() || code.startsWith("08") ||
           code.startsWith("57P");
}

EDatabaseError Connection::failure(pg_result* r) const {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code(state ? state : "");
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString why = primary ? trimmedMessage(primary) : reasonOf(PQerrorMessage(m_conn));
    const QString table = m_table.isEmpty() ? QStringLiteral("?") : m_table;
    if (code == "42501")
        return error((m_reading ? QStringLiteral("Table '%1' cannot be read by the database user "
                                                 "'%2' (%3)")
                                : QStringLiteral("Table '%1' is read-only for the database user "
                                                 "'%2' (%3)"))
                         .arg(table, user(), why));
    if (lostBy(r))
        return error(QStringLiteral("The database server '%1' cannot be reached: %2")
                         .arg(serverName(m_conninfo), why));
    if (code == "53100")
        return error(QStringLiteral("The disk of the database server '%1' is full (%2)")
                         .arg(serverName(m_conninfo), why));
    if (m_table.isEmpty()) return error(QStringLiteral("Error in %1: %2").arg(place(), why));
    return error(QStringLiteral("Error in table '%1' of %2: %3").arg(m_table, place(), why));
}

EDatabaseError Connection::lost() {
    m_lost = true;
    m_transactionGone = m_transactionGone || m_inTransaction;
    return failure(nullptr);
}

Result Connection::check(pg_result* r) {
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE)
        return Result(r);
    const EDatabaseError e = failure(r);
    m_lost = m_lost || lostBy(r);
    m_transactionGone = m_transactionGone || (m_lost && m_inTransaction);
    PQclear(r);
    throw e;
}

// What the statement under way is: a read (a read refused for want of rights is told apart
// from a write refused so, and a read may run again), and whether it is within a transaction.
void Connection::noteStatement(const QString& sql) {
    m_inTransaction = m_begun;
    m_reading =
        sql.startsWith(QLatin1String("SELECT")) && !sql.contains(QLatin1String("FOR UPDATE"));
}

// A read whose connection turns out to be gone (the server started again since the last
// statement) runs once more on a new one: reading twice changes nothing.
Result Connection::readingAgain(const std::function<Result()>& statement) {
    try {
        return statement();
    } catch (const EDatabaseError&) {
        if (!m_lost || !m_reading || m_snapshot || m_transactionGone) throw;
    }
    return statement();
}

// The transactions begun and ended by a statement of their own, as the callers write them.
Result Connection::exec(const QString& sql) {
    Result r = readingAgain([&] {
        ensureConnected();
        noteStatement(sql);
        if (sql.startsWith(QLatin1String("COMMIT")) || sql.startsWith(QLatin1String("ROLLBACK")))
            m_begun = false;
        return check(PQexec(m_conn, sql.toUtf8().constData()));
    });
    if (sql.startsWith(QLatin1String("BEGIN"))) m_begun = true;
    return r;
}

namespace {

// Holds pointers into params, not copies, so params must outlive it. A null pointer is SQL null to
// libpq.
struct ParamArrays {
    explicit ParamArrays(const Params& params) {
        for (const auto& p : params) values.push_back(p ? p->constData() : nullptr);
    }
    std::vector<const char*> values;
};

}  // namespace

Result Connection::run(const QString& sql, const Params& params) {
    return readingAgain([&] {
        ensureConnected();
        noteStatement(sql);
        const QByteArray text = sql.toUtf8();
        auto it = m_prepared.find(text);
        if (it == m_prepared.end()) {
            const QByteArray name = "t" + QByteArray::number(qulonglong(m_prepared.size() + 1));
            check(
                PQprepare(m_conn, name.constData(), text.constData(), int(params.size()), nullptr));
            it = m_prepared.emplace(text, name).first;
        }
        const ParamArrays p(params);
        return check(PQexecPrepared(m_conn, it->second.constData(), int(params.size()),
                                    p.values.data(), nullptr, nullptr, 0));
    });
}

void Connection::stream(const QString& sql, const Params& params,
                        const std::function<void(const Result& row)>& sink) {
    ensureConnected();
    noteStatement(sql);
    const ParamArrays p(params);
    if (!PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(params.size()), nullptr,
                           p.values.data(), nullptr, nullptr, 0))
        throw lost();
    PQsetSingleRowMode(m_conn);
    std::exception_ptr thrown;
    while (pg_result* r = PQgetResult(m_conn)) {
        if (thrown) {
            PQclear(r);  // the rest of the rows after a failure, read and dropped
            continue;
        }
        try {
            const Result row = check(r);
            if (PQresultStatus(row.get()) == PGRES_SINGLE_TUPLE) sink(row);
        } catch (...) {
            thrown = std::current_exception();
        }
    }
    if (thrown) std::rethrow_exception(thrown);
}

void Connection::holdSnapshot(const QString& exported) {
    // The server's names of moments hold hexadecimal digits and '-' only.
    static const QRegularExpression name(QStringLiteral("^[0-9A-Fa-f-]*$"));
    if (!name.match(exported).hasMatch())
        throw error(QStringLiteral("'%1' names no moment of the server").arg(exported));
    const QString share = exported.isEmpty()
                              ? QString()
                              : QStringLiteral("SET TRANSACTION SNAPSHOT '%1'; ").arg(exported);
    exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; %1SELECT 1").arg(share));
    m_snapshot = true;
}

QString Connection::exportSnapshot() {
    return run(QStringLiteral("SELECT pg_export_snapshot()")).string(0, 0);
}

// The transaction's own id is taken first, so that a COMMIT left without an answer can be
// looked up on the server later.
void Connection::transaction(const std::function<void()>& action) {
    m_unsureCommit.reset();
    const Result begun = exec(QStringLiteral("BEGIN; SELECT pg_current_xact_id()"));
    const QByteArray id(begun.text(0, 0).data(), qsizetype(begun.text(0, 0).size()));
    try {
        action();
    } catch (...) {
        m_transactionGone = false;  // given up
        m_begun = false;
        if (PQstatus(m_conn) == CONNECTION_OK && !m_lost) PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const EDatabaseError&) {
        m_transactionGone = false;
        if (m_lost) m_unsureCommit = id;
        throw;
    }
}

// A transaction that the server still runs is that of a connection it has not yet seen go
// (the network went): ending that server process settles it.
bool Connection::committed(const QByteArray& transaction) {
    const QString status = QStringLiteral("SELECT pg_xact_status($1::xid8)");
    for (int tries = 0;; ++tries) {
        Result r;
        try {
            r = run(status, {transaction});
        } catch (const EDatabaseError& e) {
            // A server that stopped before it wrote anything of the transaction starts again
            // below its number, which it then calls "in the future": it never committed.
            if (e.message().contains(QLatin1String("is in the future"))) return false;
            throw;
        }
        const QString now = r.isNull(0, 0) ? QString() : r.string(0, 0);
        if (now != QLatin1String("in progress")) return now == QLatin1String("committed");
        if (tries == 1)
            throw error(QStringLiteral("The database server '%1' has not yet ended the last "
                                       "write of the lost connection; try again")
                            .arg(serverName(m_conninfo)));
        run(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE "
                           "backend_xid::text = ($1::xid8::text::bigint % 4294967296)::text"),
            {transaction});
    }
}

void Connection::copyIn(const QString& sql) {
    ensureConnected();
    noteStatement(sql);
    pg_result* r = PQexec(m_conn, sql.toUtf8().constData());
    // PGRES_COPY_IN is a success that check() does not know, so it is handled before it.
    if (r && PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        return;
    }
    check(r);
}

void Connection::putCopyData(const QByteArray& data) {
    if (PQputCopyData(m_conn, data.constData(), int(data.size())) != 1) throw lost();
}

void Connection::endCopy() {
    if (PQputCopyEnd(m_conn, nullptr) != 1) throw lost();
    std::exception_ptr thrown;
    while (pg_result* r = PQgetResult(m_conn)) {
        try {
            check(r);
        } catch (...) {
            if (!thrown) thrown = std::current_exception();
        }
    }
    if (thrown) std::rethrow_exception(thrown);
}

std::optional<QByteArray> param(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    switch (value.typeId()) {
        case QMetaType::Double:
            // 17 significant digits bring any double back unchanged: 0.1 goes out as
            // 0.10000000000000001.
            return QByteArray::number(value.toDouble(), 'g', 17);
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QByteArray::number(value.toLongLong());
        case QMetaType::QByteArray:
            return value.toByteArray();
        default:
            return value.toString().toUtf8();
    }
}

std::optional<QByteArray> param(qint64 value) {
    return QByteArray::number(value);
}

QString quoted(const QString& identifier) {
    QString name = identifier;
    // A quote inside a name is doubled, so a"b becomes "a""b".
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace pg

namespace server {

void setPasswordPrompt(PasswordPrompt prompt) {
    QMutexLocker lock(&pg::loginMutex());
    pg::passwordPrompt() = std::move(prompt);
}

void signIn(const QString& conninfo, const QString& component) {
    // The temporary connection closes at once, but a login that the prompt took stays in logins(),
    // so later connections with the same text need not ask.
    pg::Connection(conninfo, component);
}

}  // namespace server
