// The register on a PostgreSQL server: the alias that names it, the tables' columns checked at
// open, the folded keys the server computes, and the rights of the two roles.
#include "PgCluster.h"

#include "Alias.h"
#include "EDatabaseError.h"
#include "History.h"
#include "PgConnection.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "Table.h"
#include "TableDefs.h"
#include "TestDatabase.h"
#include "TurkishFold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

enum { kKod, kAd, kTutar };

const FieldDefs& storeFields() {
    static const FieldDefs fields = {
        {QStringLiteral("Kod"), FieldKind::AutoInc, 0, {}, {}, 0, false},
        {QStringLiteral("Ad"), FieldKind::String, 60, {}, {}, 0, true},
        {QStringLiteral("Tutar"), FieldKind::Float, 0, {}, {}, 0, false},
    };
    return fields;
}

qint64 add(Store& store, const QString& ad) {
    Row row{QVariant(), ad, 1.5};
    return store.insertRow(row);
}

// The table "Store" with records, in a new database whose roles are given their rights (twice:
// a second time finds the roles made), opened by a new login user of role.
std::unique_ptr<Store> openAs(const QString& user, const QString& role,
                              const std::vector<Row>& records = {}) {
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    server::createTable(uri, "Store", storeFields(), records);
    server::grantRoles(uri, {"Store"});
    server::grantRoles(uri, {"Store"});
    cluster.exec(
        uri,
        QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN IN ROLE %2").arg(user, role));
    const QString db = uri.section('/', 3).section('?', 0, 0);
    return pgstore::open(cluster.uri(db, user), "Store", storeFields(), "Table1");
}

// A network between the clients and the cluster: a Unix socket of its own that passes every
// connection on to the cluster's, until it is told to go at the next statement a client sends
// that holds a text (a COMMIT, say). It then drops that client's side as a broken network does,
// with the statement passed on or not, and keeps the server's side open, so that the server sees
// nothing of it.
class Network {
public:
    Network() {
        m_dir =
            QDir::tempPath() + "/tovek-net-" + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(m_dir);
        m_listener = listenAt(socketIn(m_dir));
        m_acceptor = std::thread([this] { acceptAll(); });
    }
    ~Network() {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_acceptor.join();
        {
            const std::lock_guard lock(m_mutex);
            for (int fd : m_fds) shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : m_pumps) t.join();
        for (int fd : m_fds) close(fd);
        QDir(m_dir).removeRecursively();
    }
    // The URI of the cluster's database db through this network.
    QString uri(const QString& db) const {
        return QString("postgresql:///%1?host=%2&user=tovek").arg(db, m_dir);
    }
    // Goes at the next COMMIT, which reaches the server when passed.
    void goAtCommit(bool passed) { goAt(QByteArray("COMMIT") + '\0', passed); }
    void goAt(const QByteArray& text, bool passed) {
        m_goText = text;
        m_passCommit = passed;
        m_armed = true;
    }

private:
    static QString socketIn(const QString& dir) { return dir + "/.s.PGSQL.5432"; }
    static sockaddr_un addressOf(const QString& path) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        qstrncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path);
        return a;
    }
    static int listenAt(const QString& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un a = addressOf(path);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0)
            qFatal("cannot listen at %s", qPrintable(path));
        return fd;
    }
    static int connectTo(const QString& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un a = addressOf(path);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
            qFatal("cannot connect to %s", qPrintable(path));
        return fd;
    }

    void acceptAll() {
        const QString cluster = PgCluster::instance().uri().section("host=", 1).section('&', 0, 0);
        for (int client; (client = accept(m_listener, nullptr, nullptr)) >= 0;) {
            const int server = connectTo(socketIn(cluster));
            const std::lock_guard lock(m_mutex);
            m_fds << client << server;
            auto cut = std::make_shared<std::atomic<bool>>(false);
            m_pumps.emplace_back([=, this] { fromClient(client, server, *cut); });
            m_pumps.emplace_back([=] { pass(server, client, *cut); });
        }
    }

    // Each pump sends with MSG_NOSIGNAL: a side that is gone ends the pump instead of raising
    // SIGPIPE in the test.
    // Passes what the server says until the client's side is gone.
    static void pass(int from, int to, const std::atomic<bool>& cut) {
        char buffer[65536];
        for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;)
            if (cut || send(to, buffer, size_t(n), MSG_NOSIGNAL) != n) return;
    }

    void fromClient(int client, int server, std::atomic<bool>& cut) {
        char buffer[65536];
        for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;) {
            const QByteArray data(buffer, n);
            const bool going = m_armed && data.contains(m_goText);
            if (going) {
                m_armed = false;
                cut = true;  // the answer never comes back
                if (m_passCommit && send(server, buffer, size_t(n), MSG_NOSIGNAL) != n) return;
                shutdown(client, SHUT_RDWR);
                return;
            }
            if (send(server, buffer, size_t(n), MSG_NOSIGNAL) != n) return;
        }
    }

    QString m_dir;
    int m_listener = -1;
    std::thread m_acceptor;
    std::mutex m_mutex;
    QList<int> m_fds;  // under m_mutex
    std::vector<std::thread> m_pumps;
    QByteArray m_goText;  // set before m_armed, read after it
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_passCommit{false};
};

}  // namespace

class TestServerStore : public QObject {
    Q_OBJECT

private slots:
    void init() { TOVEK_REQUIRE_SERVER(); }
    void cleanup() { PgCluster::instance().restore(); }
    void aliasNamesServer_data();
    void aliasNamesServer();
    void tableOpenedThroughAlias();
    void columnsAreChecked_data();
    void columnsAreChecked();
    void foldingAgreesWithTheServer();
    void prefixFilterIsAnIndexScan();
    void snapshotReadsKeyRange_data();
    void snapshotReadsKeyRange();
    void readingRoleCannotWrite();
    void writingRoleWrites();
    void historyKeepsEveryChange();
    void lostConnectionIsMadeAgain();
    void serverStoppedAndStartedAgain();
    void saveLostWithItsServer_data();
    void editLostWithItsServer();
    void idsReadAgainAfterLostConnection();
    void silentServerEndsTheConnecting();
    void networkGoneWhileConnecting();
    void crimeListAcrossAStop();
    void writerLosesItsTransaction();
    void networkGoneDuringSave_data();
    void networkGoneDuringSave();
    void saveLostWithItsServer();
    void twoTablesOnOneRegister();
};

// What an alias's value selects, and the values refused.
void TestServerStore::aliasNamesServer_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("conninfo");  // empty: a folder
    QTest::addColumn<QString>("error");
    QTest::newRow("uri") << "postgresql://db.il/tovek?user=ali"
                         << "postgresql://db.il/tovek?user=ali"
                         << "";
    QTest::newRow("short uri") << "postgres://db.il/tovek"
                               << "postgres://db.il/tovek"
                               << "";
    QTest::newRow("key words") << "postgresql: host=db.il dbname=tovek"
                               << "host=db.il dbname=tovek"
                               << "";
    QTest::newRow("folder") << "/tmp"
                            << ""
                            << "";
    const QString passwordRefused =
        "Table1: Database alias 'Sunucu' holds a password, which the engine's configuration must "
        "not keep: put it in ~/.pgpass or PGPASSWORD instead";
    QTest::newRow("password in uri") << "postgresql://ali:gizli@db.il/tovek"
                                     << "" << passwordRefused;
    QTest::newRow("password parameter") << "postgresql://db.il/tovek?password=gizli"
                                        << "" << passwordRefused;
    QTest::newRow("password key word") << "postgresql:dbname=tovek password=gizli"
                                       << "" << passwordRefused;
    QTest::newRow("not a connection text")
        << "postgresql:dbname"
        << ""
        << "Table1: Database alias 'Sunucu' does not name a database server: missing \"=\" after "
           "\"dbname\" in connection info string";
}

void TestServerStore::aliasNamesServer() {
    QFETCH(QString, value);
    QFETCH(QString, conninfo);
    QFETCH(QString, error);
    alias::define("Sunucu", value);
    alias::Target target;
    QCOMPARE(errorOf([&] { target = alias::target("Sunucu", "Table1"); }), error);
    if (!error.isEmpty()) return;
    QCOMPARE(target.kind,
             conninfo.isEmpty() ? alias::Target::Kind::Directory : alias::Target::Kind::Server);
    QCOMPARE(target.location, conninfo.isEmpty() ? value : conninfo);
    if (!conninfo.isEmpty())
        QCOMPARE(errorOf([] { alias::resolve("Sunucu", "Table1"); }),
                 QString("Table1: Database 'Sunucu' is on a database server, which keeps no table "
                         "files"));
}

void TestServerStore::tableOpenedThroughAlias() {
    const QString uri = PgCluster::instance().newDatabase();
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    alias::define("Sunucu", uri);
    Table table(storeFields());
    table.setObjectName("Table1");
    table.setDatabaseName("Sunucu");
    table.setTableName("store.db");  // found in any case, as a table file is
    table.open();
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.fieldByName("Ad")->asString(), QString("Ali"));
    QVERIFY(table.fileName().startsWith("Store in database '"));
}

// A table on the server that does not fit the fields is refused at open, as a table file is.
void TestServerStore::columnsAreChecked_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing field")
        << "CREATE TABLE \"Store\" (\"Kod\" bigint GENERATED ALWAYS AS IDENTITY, \"Ad\" text)"
        << "Table1: Field 'Tutar' not found";
    QTest::newRow("text for a float")
        << "CREATE TABLE \"Store\" (\"Kod\" serial, \"Ad\" text, \"Tutar\" varchar(9))"
        << "Table1: Type mismatch for field 'Tutar', expecting: Float actual: String";
    QTest::newRow("number for a text")
        << "CREATE TABLE \"Store\" (\"Kod\" serial, \"Ad\" integer, \"Tutar\" float8)"
        << "Table1: Type mismatch for field 'Ad', expecting: String actual: Integer";
    QTest::newRow("date for a float")
        << "CREATE TABLE \"Store\" (\"Kod\" serial, \"Ad\" text, \"Tutar\" date)"
        << "Table1: Type mismatch for field 'Tutar', expecting: Float actual: Date";
    QTest::newRow("no record numbers")
        << "CREATE TABLE \"Store\" (\"Kod\" integer, \"Ad\" text, \"Tutar\" numeric)"
        << "Table1: Table 'Store' in database '%1' on '%2' has no record numbers: it needs an "
           "identity column \"rowid\"";
    QTest::newRow("no table") << "CREATE TABLE \"Other\" (\"Kod\" serial)"
                              << "Table1: Table 'Store' does not exist in database '%1' on '%2' "
                                 "(run \"tovek-db init\")";
    QTest::newRow("other spellings")  // names in another case, kinds of another width
        << "CREATE TABLE store (kod bigserial, ad varchar(3), tutar real)"
        << "";
}

void TestServerStore::columnsAreChecked() {
    QFETCH(QString, sql);
    QFETCH(QString, error);
    const QString uri = PgCluster::instance().newDatabase();
    PgCluster::instance().exec(uri, sql);
    const QString db = uri.section('/', 3).section('?', 0, 0);
    const QString host = uri.section("host=", 1).section('&', 0, 0);
    QCOMPARE(errorOf([&] { pgstore::open(uri, "Store", storeFields(), "Table1"); }),
             error.contains("%1") ? error.arg(db, host + "/" + db) : error);
}

// Every letter the folding maps, and text around them, folds on the server as here.
void TestServerStore::foldingAgreesWithTheServer() {
    const QString uri = PgCluster::instance().newDatabase();
    const QStringList texts = {
        "ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZQWX",
        "abcçdefgğhıijklmnoöprsştuüvyzqwx",
        "ÂâÎîÛû",
        "İSTANBUL ışık Iğdır",
        "DİYARBAKIR/Çermik-2",
        "Éric Ñandú ß Æ Œ Ω Я",  // not Turkish: as they are
        "çok İİII ıi",
        "12 345,6 (boş)",
    };
    std::vector<Row> rows;
    for (const QString& t : texts) rows.push_back({QVariant(), t, QVariant()});
    server::createTable(uri, "Store", storeFields(), rows);
    auto store = pgstore::open(uri, "Store", storeFields(), "Table1");
    QVERIFY(store->hasFoldedKey(kAd));
    QStringList folded;
    std::vector<qint64> ids;
    store->scanFoldedKeys(kAd, [&](std::string_view key, qint64 id) {
        folded << QString::fromUtf8(key.data(), qsizetype(key.size()));
        ids.push_back(id);
    });
    QCOMPARE(folded.size(), texts.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        QCOMPARE(folded[qsizetype(i)], turkish::fold(texts[qsizetype(ids[i] - 1)]));
    QStringList sorted = folded;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QCOMPARE(folded, sorted);  // in the order of their bytes
    QCOMPARE(store->findFolded(kAd, turkish::fold("istanbul"), true), std::vector<qint64>{4});
    QCOMPARE(store->findFolded(kAd, turkish::fold("ÇOK"), true), std::vector<qint64>{7});
    QCOMPARE(store->findFolded(kAd, turkish::fold("ıi"), false), std::vector<qint64>{});
}

// The key index serves a prefix range, so a filter on a search field reads only its records,
// and holds what the filter reads, so that the server answers it from the index alone once the
// rows are settled, without visiting them.
void TestServerStore::prefixFilterIsAnIndexScan() {
    const QString uri = PgCluster::instance().newDatabase();
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Çağlar", 1.0}});
    pg::Connection c(uri, QString());
    c.exec("SET enable_seqscan = off");
    const auto plan = [&] {
        const pg::Result r = c.exec(
            QStringLiteral("EXPLAIN SELECT \"Kod\" FROM \"Store\" WHERE %1 >= 'ça' AND %1 < 'çb'")
                .arg(turkish::foldServerSqlExpression("Ad")));
        QString text;
        for (int i = 0; i < r.rows(); ++i) text += r.string(i, 0) + '\n';
        return text;
    };
    QVERIFY2(plan().contains("Store_Ad_key"), qPrintable(plan()));
    c.exec("VACUUM \"Store\"");
    c.exec("SET enable_bitmapscan = off");
    QVERIFY2(plan().contains("Index Only Scan using \"Store_Ad_key\""), qPrintable(plan()));
}

// A snapshot, made of an open store or opened as one, hands out the records of a key range as
// they were when it was made, in stored order, in one pass that a sink may stop, and again after
// that.
void TestServerStore::snapshotReadsKeyRange_data() {
    QTest::addColumn<bool>("openedAsOne");
    QTest::newRow("of an open store") << false;
    QTest::newRow("opened as one") << true;
}

void TestServerStore::snapshotReadsKeyRange() {
    QFETCH(bool, openedAsOne);
    const QString uri = PgCluster::instance().newDatabase();
    std::vector<Row> rows;
    for (const char* ad : {"Kaya", "Ali", "kara", "KAAN", "Şahin", "Kaş"})
        rows.push_back({QVariant(), QString::fromUtf8(ad), 1.0});
    server::createTable(uri, "Store", storeFields(), rows);
    auto writer = pgstore::open(uri, "Store", storeFields(), "Table1");
    auto store = openedAsOne ? pgstore::openSnapshot(uri, "Store", storeFields(), "Table1")
                             : writer->snapshot();
    add(*writer, "Kartal");  // after the snapshot's moment
    const int ad[] = {kAd};
    const auto read = [&](const QString& folded, bool prefix, int stopAfter) {
        QStringList seen;
        store->readFolded(kAd, folded, prefix, ad, [&](const RecordCursor& r) {
            seen << QString::number(r.id()) + ":" + r.value(0).toString();
            return seen.size() < stopAfter;
        });
        return seen;
    };
    QCOMPARE(read("ka", true, 99), QStringList({"1:Kaya", "3:kara", "4:KAAN", "6:Kaş"}));
    QCOMPARE(read("ka", true, 2), QStringList({"1:Kaya", "3:kara"}));
    QCOMPARE(read("kaya", false, 99), QStringList({"1:Kaya"}));
    QCOMPARE(read("z", true, 99), QStringList());
    QCOMPARE(store->count(), 6);
}

// A user of the reading role reads; every write is refused naming the cause, and nothing changes.
void TestServerStore::readingRoleCannotWrite() {
    auto store = openAs("okur", "tovek_okur", {{QVariant(), "Ali", 2.0}});
    QCOMPARE(store->rowIds(), std::vector<qint64>{1});
    const QString refused =
        "Table1: Table 'Store' is read-only for the database user 'okur' "
        "(permission denied for table Store)";
    Row row{QVariant(), "Veli", 1.0};
    QCOMPARE(errorOf([&] { store->insertRow(row); }), refused);
    QCOMPARE(errorOf([&] {
                 store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 2.0});
             }),
             refused);
    QCOMPARE(errorOf([&] { store->deleteRow(1); }), refused);
    QCOMPARE(store->count(), 1);
    int calls = 0;
    const int ad[] = {kAd};
    store->read(std::vector<qint64>{1}, ad, [&](const RecordCursor& r) {
        ++calls;
        return r.value(0).toString() == "Ali";
    });
    QCOMPARE(calls, 1);

    // A user of neither role cannot read either, and is told so.
    PgCluster::instance().exec(PgCluster::instance().uri(),
                               "DROP ROLE IF EXISTS yabanci; CREATE ROLE yabanci LOGIN");
    auto stranger =
        pgstore::open(PgCluster::instance().uri(store->fileName().section('\'', 1, 1), "yabanci"),
                      "Store", storeFields(), "Table1");
    QCOMPARE(errorOf([&] { stranger->count(); }),
             QString("Table1: Table 'Store' cannot be read by the database user 'yabanci' "
                     "(permission denied for table Store)"));
}

void TestServerStore::writingRoleWrites() {
    auto store = openAs("kayit", "tovek_kayit");
    const qint64 id = add(*store, "Ali");
    store->updateRow(id, Row{id, "Ali", 1.5}, Row{id, "Alp", 1.5});
    QCOMPARE(store->findFolded(kAd, "alp", false), std::vector<qint64>{id});
    store->deleteRow(id);
    QCOMPARE(store->count(), 0);
}

// Every change, by the store or by another client of the server, is kept with the values the
// record had before, and a user who may change the records cannot change their history.
void TestServerStore::historyKeepsEveryChange() {
    auto store = openAs("yazan", "tovek_kayit");
    const qint64 id = add(*store, "Ali");
    store->updateRow(id, Row{id, "Ali", 1.5}, Row{id, "Alp", 1.5});
    store->updateRow(id, Row{id, "Alp", 1.5}, Row{id, "Alp", 3.0});
    pg::Connection other(PgCluster::instance().uri(store->fileName().section('\'', 1, 1)),
                         QString());
    other.exec("RESET tovek.operator");  // as psql: the server's user is named
    other.exec("UPDATE \"Store\" SET \"Ad\" = 'Veli', \"Tutar\" = NULL");
    other.exec("UPDATE \"Store\" SET \"Ad\" = 'Veli'");  // changes nothing: not kept
    store->deleteRow(id);
    const pg::Result r = other.exec(
        "SELECT \"Kod\", \"Kind\", \"Operator\", \"Fields\", coalesce(\"Ad\", '-'), "
        "coalesce(\"Tutar\"::text, '-'), \"ChangedAt\" FROM \"Store_History\" ORDER BY "
        "\"ChangeId\"");
    const QString me = history::operatorName();
    const QString k = QString::number(id);
    const QList<QStringList> expected{{k, "added", me, "", "-", "-"},
                                      {k, "changed", me, "Ad", "Ali", "-"},
                                      {k, "changed", me, "Tutar", "-", "1.5"},
                                      {k, "changed", "tovek", "Ad,Tutar", "Alp", "3"},
                                      {k, "deleted", me, "", "Veli", "-"}};
    QList<QStringList> kept;
    for (int i = 0; i < r.rows(); ++i) {
        QStringList row;
        for (int c = 0; c < 6; ++c) row << r.string(i, c);
        kept << row;
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                     .match(r.string(i, 6))
                     .hasMatch(),
                 qPrintable(r.string(i, 6)));
    }
    QCOMPARE(kept, expected);
    pg::Connection writer(PgCluster::instance().uri(store->fileName().section('\'', 1, 1), "yazan"),
                          QString());
    QVERIFY(errorOf([&] {
                writer.exec("DELETE FROM \"Store_History\"");
            }).contains("permission denied for table Store_History"));
}

// A connection the server drops fails the next operation with the server's reason, having
// written nothing; the one after connects again.
void TestServerStore::lostConnectionIsMadeAgain() {
    const QString uri = PgCluster::instance().newDatabase();
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    auto store = pgstore::open(uri, "Store", storeFields(), "Table1");
    QCOMPARE(store->count(), 1);
    PgCluster::instance().dropConnections(uri);
    const QString error = errorOf([&] {
        store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 2.0});
    });
    QVERIFY2(error.startsWith("Table1: The database server '") &&
                 error.contains("' cannot be reached: terminating connection"),
             qPrintable(error));
    QCOMPARE(store->findFolded(kAd, "ali", false), std::vector<qint64>{1});
    store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 2.0});
    QCOMPARE(store->findFolded(kAd, "alp", false), std::vector<qint64>{1});
}

// While the server is stopped every operation fails naming the cause; once it is started again,
// each works on a connection made anew, and a new snapshot sees the records. A snapshot taken
// before fails: it cannot see the same moment again.
void TestServerStore::serverStoppedAndStartedAgain() {
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    server::createTable(uri, "Store", storeFields(),
                        {{QVariant(), "Ali", 2.0}, {QVariant(), "Veli", 3.0}});
    auto store = pgstore::open(uri, "Store", storeFields(), "Table1");
    auto before = store->snapshot();
    QCOMPARE(before->count(), 2);
    const int ad[] = {kAd};
    const auto names = [&ad](Store& s) {
        QStringList found;
        s.read(s.rowIds(), ad, [&](const RecordCursor& r) {
            found << r.value(0).toString();
            return true;
        });
        return found;
    };
    const auto keys = [](Store& s) {
        int n = 0;
        s.scanFoldedKeys(kAd, [&n](std::string_view, qint64) { ++n; });
        return n;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"read", [&] { names(*store); }},
        {"scan", [&] { store->rowIds(); }},
        {"count", [&] { store->count(); }},
        {"find", [&] { store->findFolded(kAd, "ali", false); }},
        {"keys", [&] { keys(*store); }},
        {"insert", [&] { add(*store, "Can"); }},
        {"update",
         [&] {
             store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 2.0});
         }},
        {"delete", [&] { store->deleteRow(2); }},
        {"snapshot", [&] { store->snapshot(); }},
    };
    cluster.halt();
    for (const auto& [name, operation] : operations) {
        const QString error = errorOf(operation);
        QVERIFY2(namesLostServer(error), qPrintable(QString("%1: %2").arg(name, error)));
    }
    cluster.startAgain();
    QCOMPARE(names(*store), QStringList({"Ali", "Veli"}));
    QCOMPARE(keys(*store), 2);
    // The server skips numbers its crash may have given out.
    const qint64 can = add(*store, "Can");
    QVERIFY(can > 2);
    store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 2.0});
    store->deleteRow(2);
    QCOMPARE(store->rowIds(), std::vector<qint64>({1, can}));
    QCOMPARE(store->findFolded(kAd, "alp", false), std::vector<qint64>{1});
    auto after = store->snapshot();
    QCOMPARE(names(*after), QStringList({"Alp", "Can"}));
    QVERIFY(namesLostServer(errorOf([&] { before->count(); })));
}

// The server stops while a save waits: for its table (the save not yet done), or for the answer
// to its COMMIT (the record stored, the answer never sent). Saved again once the server is back,
// the record is on the server once, with the number it has there; the next save is a record of
// its own.
void TestServerStore::saveLostWithItsServer_data() {
    QTest::addColumn<bool>("committed");
    QTest::newRow("waiting for the table") << false;
    QTest::newRow("waiting for the answer") << true;
}

void TestServerStore::saveLostWithItsServer() {
    QFETCH(bool, committed);
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    auto store = pgstore::open(uri, "Store", storeFields(), "Table1");
    QCOMPARE(store->count(), 1);
    std::optional<pg::Connection> locker;
    if (committed) {
        cluster.holdCommits(true);
    } else {
        locker.emplace(uri, QString());
        locker->exec("BEGIN; LOCK TABLE \"Store\" IN EXCLUSIVE MODE");
    }
    std::thread halting = cluster.haltWhenWaiting(committed ? "IPC:SyncRep" : "Lock:relation");
    Row row{QVariant(), "Veli", 3.0};
    const QString error = errorOf([&] { store->insertRow(row); });
    halting.join();
    QVERIFY2(namesLostServer(error), qPrintable(error));
    locker.reset();
    cluster.startAgain();
    if (committed) cluster.holdCommits(false);
    const qint64 id = store->insertRow(row);
    if (committed) QCOMPARE(id, 2);  // the number it was given before the stop
    QCOMPARE(row[kKod].toLongLong(), id);
    QCOMPARE(store->rowIds(), std::vector<qint64>({1, id}));
    Row next{QVariant(), "Veli", 3.0};
    QVERIFY(store->insertRow(next) > id);
    QCOMPARE(store->count(), 3);
}

// An edit whose COMMIT the server stored when it stopped, before its answer: the same edit again
// once the server is back is no conflict with itself, and the record holds it.
void TestServerStore::editLostWithItsServer() {
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    auto store = pgstore::open(uri, "Store", storeFields(), "Table1");
    QCOMPARE(store->count(), 1);
    cluster.holdCommits(true);
    std::thread halting = cluster.haltWhenWaiting("IPC:SyncRep");
    const QString error = errorOf([&] {
        store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 2.0});
    });
    halting.join();
    QVERIFY2(namesLostServer(error), qPrintable(error));
    cluster.startAgain();
    cluster.holdCommits(false);
    QCOMPARE(errorOf([&] {
                 store->updateRow(1, Row{1, "Ali", 2.0}, Row{1, "Alp", 4.0});
             }),
             QString());
    const int fields[] = {kAd, kTutar};
    QVariantList stored;
    store->read(std::vector<qint64>{1}, fields, [&stored](const RecordCursor& r) {
        stored << r.value(0) << r.value(1);
        return true;
    });
    QCOMPARE(stored, QVariantList({"Alp", 4.0}));
}

// The connection that reads a table's row ids after its open goes while it reads: the ids are
// read again on the table's own connection, made anew, when the view needs them.
void TestServerStore::idsReadAgainAfterLostConnection() {
    const QString uri = PgCluster::instance().newDatabase();
    std::vector<Row> rows;
    for (int i = 0; i < 100000; ++i) rows.push_back({QVariant(), QString("Ad %1").arg(i), 1.0});
    server::createTable(uri, "Store", storeFields(), rows);
    Table table(storeFields());
    table.setObjectName("Table1");
    table.setDatabaseName(uri);
    table.setTableName("Store");
    table.open();
    PgCluster::instance().dropConnections(uri);
    for (int row : {50000, 50001}) {
        table.moveToRow(row);
        QCOMPARE(errorOf([&] {
                     QCOMPARE(table.fieldByName("Ad")->asString(), QString("Ad %1").arg(row));
                 }),
                 QString());
    }
    QCOMPARE(table.recordCount(), 100000);
}

// A server that the network no longer reaches takes the connection but answers nothing: the
// connecting gives up within seconds, naming the cause, instead of waiting as long as the system
// would.
void TestServerStore::silentServerEndsTheConnecting() {
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(silent >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    QVERIFY(bind(silent, reinterpret_cast<sockaddr*>(&address), size) == 0);
    QVERIFY(listen(silent, 4) == 0);  // the system takes the connection; nobody answers
    QVERIFY(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    const QString where = QString("127.0.0.1:%1").arg(ntohs(address.sin_port));
    QCOMPARE(errorOf([&] {
                 pgstore::open("postgresql://" + where + "/tovek?user=tovek", "Store",
                               storeFields(), "Table1");
             }),
             QString("Table1: Cannot connect to the database server '%1/tovek': connection to "
                     "server at \"127.0.0.1\", port %2 failed: timeout expired")
                 .arg(where)
                 .arg(ntohs(address.sin_port)));
    close(silent);
}

// A network that goes once the login has passed, while the new connection sets up its session:
// the open fails naming the lost server, and the next open, on a sound network, connects.
void TestServerStore::networkGoneWhileConnecting() {
    const QString uri = PgCluster::instance().newDatabase();
    const QString db = uri.section('/', 3).section('?', 0, 0);
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    Network network;
    network.goAt("tovek.operator", false);
    const QString error =
        errorOf([&] { pgstore::open(network.uri(db), "Store", storeFields(), "Table1"); });
    QVERIFY2(namesLostServer(error), qPrintable(error));
    auto store = pgstore::open(network.uri(db), "Store", storeFields(), "Table1");
    QCOMPARE(store->count(), 1);
}

// The crime list's table while the server stops: a refresh and a new crime's post fail naming the
// cause, with the view as it was and the crime kept in the table; once the server is back the
// same post stores the crime once, and a refresh, a filter and a delete work.
void TestServerStore::crimeListAcrossAStop() {
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    server::createTable(uri, "SucData", tables::crimeFields(),
                        {{QVariant(), "Dolandırıcılık"}, {QVariant(), "Hırsızlık"}});
    Table crimes(tables::crimeFields());
    crimes.setObjectName("Table1");
    crimes.setDatabaseName(uri);
    crimes.setTableName(tables::kCrimeTable);
    crimes.open();
    const auto stored = [&uri] {
        auto store = pgstore::open(uri, "SucData", tables::crimeFields(), "Table1");
        QStringList names;
        const int suc[] = {1};
        store->scan(0, suc, Store::Order::Stored, [&names](const RecordCursor& r) {
            names << r.value(0).toString();
            return true;
        });
        return names;
    };
    cluster.halt();
    QVERIFY(namesLostServer(errorOf([&] { crimes.refresh(); })));
    QCOMPARE(crimes.recordCount(), 2);
    crimes.append();
    crimes.fieldByName("Suc")->setText("Yağma");
    QVERIFY(namesLostServer(errorOf([&] { crimes.post(); })));
    QCOMPARE(crimes.state(), Table::State::Insert);
    QCOMPARE(crimes.fieldByName("Suc")->text(), QString("Yağma"));

    cluster.startAgain();
    crimes.post();
    QCOMPARE(stored(), QStringList({"Dolandırıcılık", "Hırsızlık", "Yağma"}));
    crimes.refresh();
    QCOMPARE(crimes.recordCount(), 3);
    crimes.setFilter("[Suc]='Y*'");
    crimes.setFiltered(true);
    QCOMPARE(crimes.recordCount(), 1);
    QCOMPARE(crimes.fieldByName("Suc")->text(), QString("Yağma"));
    crimes.deleteRecord();
    crimes.setFiltered(false);
    QCOMPARE(crimes.recordCount(), 2);
    QCOMPARE(stored(), QStringList({"Dolandırıcılık", "Hırsızlık"}));
}

// Records written many at once in one transaction, whose connection the server drops before a
// read: the read fails, and so does the commit, instead of going on outside the transaction on
// a new connection or committing nothing as if it were done.
void TestServerStore::writerLosesItsTransaction() {
    const QString uri = PgCluster::instance().newDatabase();
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    server::Writer writer(uri);
    PgCluster::instance().dropConnections(uri);
    // The writer names no component.
    const QString refused = "cannot be reached: terminating connection";
    const QString read = errorOf([&] { writer.writeTo("Store", storeFields()); });
    QVERIFY2(read.contains(refused), qPrintable(read));
    const QString commit = errorOf([&] { writer.commit(); });
    QVERIFY2(commit.contains(refused), qPrintable(commit));
    QCOMPARE(pgstore::open(uri, "Store", storeFields(), "Table1")->count(), 1);
}

// The network goes while a save's COMMIT is on its way: before the server has it (the server
// then holds the transaction open, seeing nothing wrong), or with the server's answer lost.
// Saved again, the record is on the server once, and no transaction of the lost connection is
// left open there.
void TestServerStore::networkGoneDuringSave_data() {
    QTest::addColumn<bool>("arrived");
    QTest::newRow("before the server") << false;
    QTest::newRow("answer lost") << true;
}

void TestServerStore::networkGoneDuringSave() {
    QFETCH(bool, arrived);
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    const QString db = uri.section('/', 3).section('?', 0, 0);
    server::createTable(uri, "Store", storeFields(), {{QVariant(), "Ali", 2.0}});
    Network network;
    auto store = pgstore::open(network.uri(db), "Store", storeFields(), "Table1");
    QCOMPARE(store->count(), 1);
    network.goAtCommit(arrived);
    Row row{QVariant(), "Veli", 3.0};
    const QString error = errorOf([&] { store->insertRow(row); });
    QVERIFY2(namesLostServer(error), qPrintable(error));
    Row again{QVariant(), "Veli", 3.0};
    QCOMPARE(errorOf([&] { store->insertRow(again); }), QString());
    pg::Connection look(uri, QString());
    QCOMPARE(look.exec("SELECT count(*) FROM \"Store\" WHERE \"Ad\" = 'Veli'").number(0, 0), 1);
    QCOMPARE(look.exec("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND state LIKE 'idle in transaction%'")
                 .number(0, 0),
             0);
}

// Two tables of the register on one server, as two workstations have them: each sees its own
// post at once, and a save over the other's change or deletion, or over a change made with
// another client, is refused with the typed values kept.
void TestServerStore::twoTablesOnOneRegister() {
    const QString uri = PgCluster::instance().newDatabase();
    std::vector<Row> records;
    for (const char* surname : {"Kaya", "Şahin"}) {
        Row row(tables::recordFields().size());
        row[1] = surname;
        records.push_back(row);
    }
    server::createTable(uri, "TakipData", tables::recordFields(), records);
    const auto openTable = [&] {
        auto t = std::make_unique<Table>(tables::recordFields());
        t->setObjectName("Table1");
        t->setDatabaseName(uri);
        t->setTableName(tables::kRecordTable);
        t->open();
        return t;
    };
    auto a = openTable();
    auto b = openTable();
    a->append();
    a->fieldByName("Soyadi")->setText("Yeni");
    a->post();
    QCOMPARE(a->recordCount(), 3);
    QCOMPARE(a->fieldByName("Kod")->text(), QString("3"));

    a->first();
    b->first();
    a->edit();
    b->edit();
    a->fieldByName("Adi")->setText("Ali");
    a->post();
    b->fieldByName("Adi")->setText("Veli");
    QCOMPARE(errorOf([&] { b->post(); }),
             QString("Table1: Couldn't perform the edit because another user changed the record"));
    QCOMPARE(b->state(), Table::State::Edit);
    QCOMPARE(b->fieldByName("Adi")->text(), QString("Veli"));
    b->cancel();
    b->refresh();
    QCOMPARE(b->fieldByName("Adi")->text(), QString("Ali"));

    a->edit();
    a->fieldByName("Adi")->setText("Alp");
    PgCluster::instance().exec(uri, "UPDATE \"TakipData\" SET \"Adi\" = 'Başka' WHERE \"Kod\" = 1");
    QCOMPARE(errorOf([&] { a->post(); }),
             QString("Table1: Couldn't perform the edit because another user changed the record"));
    a->cancel();

    a->next();
    b->next();
    b->deleteRecord();
    a->edit();
    a->fieldByName("Adi")->setText("Hasan");
    QCOMPARE(errorOf([&] { a->post(); }),
             QString("Table1: Couldn't perform the edit because another user deleted the record"));
    a->cancel();
    a->refresh();
    QCOMPARE(a->recordCount(), 2);
}

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_serverstore.moc"
