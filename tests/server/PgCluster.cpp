/*
 * Runs a private PostgreSQL server by calling a shell script with a subcommand and the cluster's
 * folder. The constructor starts the server and keeps the URI the script prints; while that URI is
 * empty the cluster counts as unavailable. SQL is sent to it over new connections, and the methods
 * that change server settings poll until the change shows. halt() and holdCommits() leave flags
 * from which restore() knows what to undo.
 */
#include "PgCluster.h"

#include "PgConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>

#include <chrono>

namespace {

// The script runs with a home of its own, as every child of a test does.
int runScript(const QString& command, const QString& dir, QString* out, QString* err) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir + QLatin1String("/home"));
    QDir().mkpath(dir + QLatin1String("/home"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(TOVEK_PG_CLUSTER_SCRIPT), command, dir});
    // A bash that cannot be started ends here as well as one that overruns two minutes; -1 keeps
    // both apart from the script's own exit codes.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        if (err) *err = QStringLiteral("pg-cluster.sh %1 did not finish").arg(command);
        return -1;
    }
    // Trimming drops the final newline; with it, the last line the constructor takes as the URI
    // would be empty.
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

PgCluster& PgCluster::instance() {
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster() {
    // The random part keeps test programs that run at the same time in separate folders.
    m_dir = QDir::tempPath() + QLatin1String("/tovek-pg-") +
            QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString out, err;
    const int rc = runScript(QStringLiteral("start"), m_dir, &out, &err);
    // Stopped while the application still stands, and by the destructor where none did.
    qAddPostRoutine([] { instance().stop(); });
    if (rc == 0 && !out.isEmpty()) {
        m_uri = out.section(QLatin1Char('\n'), -1);
        // A program that crashes stops nothing: a watcher of its own stops the cluster then.
        QProcess watcher;
        watcher.setProgram(QStringLiteral("bash"));
        // The script path and the folder arrive as $0 and $1, so spaces in them do no harm. kill
        // -0 sends no signal and only tests that the process exists.
        watcher.setArguments(
            {QStringLiteral("-c"),
             QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; bash \"$0\" stop "
                            "\"$1\"; rm -rf \"$1\"")
                 .arg(QCoreApplication::applicationPid()),
             QStringLiteral(TOVEK_PG_CLUSTER_SCRIPT), m_dir});
        // Its output goes nowhere, so that whoever reads the test's does not wait for it.
        watcher.setStandardOutputFile(QProcess::nullDevice());
        watcher.setStandardErrorFile(QProcess::nullDevice());
        // Detached, because a child would be killed with the QProcess object at the end of this
        // block.
        watcher.startDetached();
        return;
    }
    // Only exit 77 lets tests skip. Any other code, -1 included, or exit 0 without output, makes
    // them fail.
    m_cannotStart = rc == 77;
    m_why = rc == 77 ? QStringLiteral("no PostgreSQL server can be started here: %1").arg(err)
                     : QStringLiteral("the PostgreSQL cluster failed to start (exit %1): %2")
                           .arg(rc)
                           .arg(err);
    qWarning("%s", qPrintable(m_why));
}

PgCluster::~PgCluster() {
    stop();
}

void PgCluster::stop() {
    // An empty m_dir marks a cluster already stopped, so the later calls at exit do nothing.
    if (m_dir.isEmpty()) return;
    runScript(QStringLiteral("stop"), m_dir, nullptr, nullptr);
    QDir(m_dir).removeRecursively();
    m_dir.clear();
    m_uri.clear();
}

void PgCluster::halt() {
    QString err;
    if (runScript(QStringLiteral("stop"), m_dir, nullptr, &err) != 0)
        qFatal("the cluster did not stop: %s", qPrintable(err));
    // m_dir and m_uri stay set, unlike after stop(), since startAgain() needs the same folder.
    m_halted = true;
}

std::thread PgCluster::haltAfter(int ms) {
    // halt() writes m_halted on this thread, so join it before calling restore() or startAgain().
    return std::thread([this, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        halt();
    });
}

std::thread PgCluster::haltWhenWaiting(const QString& event) {
    return std::thread([this, event] {
        pg::Connection c(m_uri, QString());
        const QString waiting = QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type || ':' || wait_event = "
            "$1");
        // If nothing waits for the event within 20 seconds, the halt comes anyway. An event looks
        // like "IPC:SyncRep", which a commit held by holdCommits() shows.
        for (const QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(10))
            if (c.run(waiting, {event.toUtf8()}).number(0, 0) > 0) break;
        halt();
    });
}

void PgCluster::startAgain() {
    QString err;
    if (runScript(QStringLiteral("again"), m_dir, nullptr, &err) != 0)
        qFatal("the cluster did not start again: %s", qPrintable(err));
    m_halted = false;
}

void PgCluster::restore() {
    if (!available()) return;
    // The server must run first, because holdCommits() connects to it. A hold outlasts a halt:
    // ALTER SYSTEM stores it in the data folder.
    if (m_halted) startAgain();
    if (m_holding) holdCommits(false);
}

void PgCluster::dropConnections(const QString& uri) const {
    exec(m_uri, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                               "datname = '%1'")
                    .arg(uri.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0)));
}

void PgCluster::holdCommits(bool on) {
    exec(m_uri, on ? QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'")
                   : QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
    // ALTER SYSTEM only writes the setting to a file; the reload makes the running server read it.
    exec(m_uri, QStringLiteral("SELECT pg_reload_conf()"));
    // Every server process takes the setting at its next statement; a new one shows it.
    const QString wanted = on ? QStringLiteral("nobody") : QString();
    for (const QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(20)) {
        pg::Connection c(m_uri, QString());
        if (c.exec(QStringLiteral("SHOW synchronous_standby_names")).string(0, 0) == wanted) {
            m_holding = on;
            return;
        }
    }
    qFatal("the server does not take synchronous_standby_names");
}

QString PgCluster::uri(const QString& database, const QString& user) const {
    QString u = m_uri;
    // Matching the slash and the question mark too leaves the "postgres" in the scheme alone:
    // "/postgres?" becomes "/test1?".
    u.replace(QLatin1String("/postgres?"), QLatin1Char('/') + database + QLatin1Char('?'));
    if (!user.isEmpty()) u.replace(QLatin1String("user=tovek"), QLatin1String("user=") + user);
    return u;
}

QString PgCluster::newDatabase() {
    // The number only grows, so no name comes twice in one cluster.
    const QString name = QStringLiteral("test%1").arg(++m_databases);
    exec(m_uri, QStringLiteral("CREATE DATABASE %1").arg(name));
    return uri(name);
}

void PgCluster::exec(const QString& uri, const QString& sql) const {
    pg::Connection(uri, QString()).exec(sql);
}

void PgCluster::requirePassword(const QString& user, const QString& password) {
    // Both values go into the SQL unquoted by this code, so use a plain lower-case name and a
    // password without quotes.
    exec(m_uri, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user, password));
    QFile hba(m_dir + QLatin1String("/data/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadWrite)) qFatal("cannot change %s", qPrintable(hba.fileName()));
    const QByteArray rest = hba.readAll();
    // The server obeys the first matching line of pg_hba.conf, so the new one goes before the
    // rest. The text only grows, so it covers all of the old.
    hba.seek(0);
    hba.write("local all " + user.toUtf8() + " scram-sha-256\n" + rest);
    hba.close();
    exec(m_uri, QStringLiteral("SELECT pg_reload_conf()"));
    const QByteArray asUser = uri(QStringLiteral("postgres"), user).toUtf8();
    for (const QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(20)) {
        PGconn* c = PQconnectdb(asUser.constData());
        // True only if the server asked for a password and none was given. Until the reload takes
        // effect the user is still let in without one, and the loop tries again.
        const bool asks = PQconnectionNeedsPassword(c);
        PQfinish(c);
        if (asks) return;
    }
    qFatal("the server does not ask %s for a password", qPrintable(user));
}
