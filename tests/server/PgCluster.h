#pragma once

#include <QString>
#include <QTest>

#include <thread>

// The throw-away PostgreSQL cluster of one test program (pg-cluster.sh): started at the first
// call of instance(), on a Unix socket in a temporary folder, with a superuser "tovek" whom
// the server trusts; stopped when the program ends. Where no server can be started here,
// available() is false and why() says so, for the tests to skip with; where one is installed but
// failed to start, the tests fail (TOVEK_REQUIRE_SERVER).
class PgCluster {
public:
    static PgCluster& instance();

    bool available() const { return !m_uri.isEmpty(); }
    // Whether no server can be started here at all (none installed, or it cannot run).
    bool cannotStartHere() const { return m_cannotStart; }
    QString why() const { return m_why; }

    // The connection URI of the cluster's own "postgres" database.
    QString uri() const { return m_uri; }
    // The URI of another database of the cluster, as user (the superuser when empty).
    QString uri(const QString& database, const QString& user = {}) const;

    // A new, empty database; its URI.
    QString newDatabase();

    // Makes a login user who must give password (where the others are trusted); waits until the
    // server asks it of new connections.
    void requirePassword(const QString& user, const QString& password);

    // Runs SQL as the superuser in the database of uri.
    void exec(const QString& uri, const QString& sql) const;

    // Stops the server at once (pg_ctl stop -m immediate), as a crash would, keeping its data.
    void halt();
    // Halts the server after ms on a thread of its own, while the caller's operation runs; the
    // thread is the caller's to join.
    std::thread haltAfter(int ms);
    // The same, once a server process waits for event (wait_event_type:wait_event, as
    // pg_stat_activity has them), so that the halt finds the caller's statement waiting.
    std::thread haltWhenWaiting(const QString& event);
    // Starts the halted server again on the same data and socket.
    void startAgain();

    // Ends every connection to the database of uri, as the server does when it goes down.
    void dropConnections(const QString& uri) const;

    // Makes every commit wait, once stored, for a standby server that never answers, so that its
    // client waits for the answer; or, with false, answer again.
    void holdCommits(bool on);

    // The server running and answering commits again, after a test that stopped or held it and
    // may have failed before it undid that: for a test's cleanup().
    void restore();

    // Stops the cluster and removes its folder; the program's end does it too.
    void stop();

    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    PgCluster();
    ~PgCluster();

    QString m_dir;
    QString m_uri;
    QString m_why;
    int m_databases = 0;
    bool m_halted = false;
    bool m_holding = false;
    bool m_cannotStart = false;
};

// Whether a message of Table1 names a server that is away as the cause.
inline bool namesLostServer(const QString& message) {
    return message.startsWith(QLatin1String("Table1: ")) &&
           (message.contains(QLatin1String("cannot be reached")) ||
            message.contains(QLatin1String("Cannot connect to the database server")));
}

// In a test function or init(): skips the test, saying why, where no server can be started
// here; fails it where the cluster should have started and did not.
#define TOVEK_REQUIRE_SERVER()                                             \
    do {                                                                   \
        PgCluster& cluster_ = PgCluster::instance();                       \
        if (cluster_.available()) break;                                   \
        if (cluster_.cannotStartHere()) QSKIP(qPrintable(cluster_.why())); \
        QFAIL(qPrintable(cluster_.why()));                                 \
    } while (0)
