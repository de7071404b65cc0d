#include "PgConnection.h"

#include "History.h"
#include "ServerStore.h"

#include <QMutex>
#include <QRegularExpression>
#include <QVariant>

#include <libpq-fe.h>

#include <utility>

namespace pg {
namespace {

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
    std::vector<const char*> keys{"dbname", "client_encoding"};
    std::vector<const char*> values{info.constData(), "UTF8"};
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

std::string_view Result::text(int row, int column) const {
    return std::string_view(PQgetvalue(m_r, row, column),
                            std::size_t(PQgetlength(m_r, row, column)));
}

QString Result::string(int row, int column) const {
    const std::string_view t = text(row, column);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

qint64 Result::number(int row, int column) const {
    return QByteArray(PQgetvalue(m_r, row, column)).toLongLong();
}

Connection::Connection(const QString& conninfo, const QString& component, const QString& table)
    : m_conninfo(conninfo), m_component(component), m_table(table) {
    connect();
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
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    m_prepared.clear();
    exec(
        QStringLiteral("SET DateStyle = ISO; SET extra_float_digits = 1; "
                       "SET standard_conforming_strings = on"));
    // The history's trigger names the operator of this connection's changes.
    run(QStringLiteral("SELECT set_config('tovek.operator', $1, false)"),
        {history::operatorName().toUtf8()});
}

void Connection::ensureConnected() {
    if (PQstatus(m_conn) == CONNECTION_OK) return;
    if (m_snapshot) throw failure(nullptr);
    PQfinish(m_conn);
    m_conn = nullptr;
    connect();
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
    if (PQstatus(m_conn) != CONNECTION_OK || code.startsWith("08") || code.startsWith("57P"))
        return error(QStringLiteral("The database server '%1' cannot be reached: %2")
                         .arg(serverName(m_conninfo), why));
    if (code == "53100")
        return error(QStringLiteral("The disk of the database server '%1' is full (%2)")
                         .arg(serverName(m_conninfo), why));
    if (m_table.isEmpty()) return error(QStringLiteral("Error in %1: %2").arg(place(), why));
    return error(QStringLiteral("Error in table '%1' of %2: %3").arg(m_table, place(), why));
}

Result Connection::check(pg_result* r) {
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE)
        return Result(r);
    const EDatabaseError e = failure(r);
    PQclear(r);
    throw e;
}

// A read refused for want of rights is told apart from a write refused so.
void Connection::noteStatement(const QString& sql) {
    m_reading =
        sql.startsWith(QLatin1String("SELECT")) && !sql.contains(QLatin1String("FOR UPDATE"));
}

Result Connection::exec(const QString& sql) {
    ensureConnected();
    noteStatement(sql);
    return check(PQexec(m_conn, sql.toUtf8().constData()));
}

namespace {

struct ParamArrays {
    explicit ParamArrays(const Params& params) {
        for (const auto& p : params) values.push_back(p ? p->constData() : nullptr);
    }
    std::vector<const char*> values;
};

}  // namespace

Result Connection::run(const QString& sql, const Params& params) {
    ensureConnected();
    noteStatement(sql);
    const QByteArray text = sql.toUtf8();
    auto it = m_prepared.find(text);
    if (it == m_prepared.end()) {
        const QByteArray name = "t" + QByteArray::number(qulonglong(m_prepared.size() + 1));
        check(PQprepare(m_conn, name.constData(), text.constData(), int(params.size()), nullptr));
        it = m_prepared.emplace(text, name).first;
    }
    const ParamArrays p(params);
    return check(PQexecPrepared(m_conn, it->second.constData(), int(params.size()), p.values.data(),
                                nullptr, nullptr, 0));
}

void Connection::stream(const QString& sql, const Params& params,
                        const std::function<void(const Result& row)>& sink) {
    ensureConnected();
    noteStatement(sql);
    const ParamArrays p(params);
    if (!PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(params.size()), nullptr,
                           p.values.data(), nullptr, nullptr, 0))
        throw failure(nullptr);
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

void Connection::transaction(const std::function<void()>& action) {
    exec(QStringLiteral("BEGIN"));
    try {
        action();
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (PQstatus(m_conn) == CONNECTION_OK) PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

void Connection::copyIn(const QString& sql) {
    ensureConnected();
    noteStatement(sql);
    pg_result* r = PQexec(m_conn, sql.toUtf8().constData());
    if (r && PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        return;
    }
    check(r);
}

void Connection::putCopyData(const QByteArray& data) {
    if (PQputCopyData(m_conn, data.constData(), int(data.size())) != 1) throw failure(nullptr);
}

void Connection::endCopy() {
    if (PQputCopyEnd(m_conn, nullptr) != 1) throw failure(nullptr);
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
    pg::Connection(conninfo, component);
}

}  // namespace server
