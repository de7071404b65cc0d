// The database tool's writing commands on a register on a database server: demo and import-csv
// (all or nothing, also when interrupted), copy between table files and the server either way,
// backup of a server register as table files, and check; restore of a backup onto the server,
// the history of its records, a record put back from it, and a copy that reads both tables at
// one moment and keeps the crime table's row ids.
#include "PgCluster.h"
#include "ToolRun.h"

#include "Alias.h"
#include "PgConnection.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "SqliteStore.h"
#include "TableDefs.h"
#include "TableFile.h"

#include "History.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

using toolrun::Run;

namespace {

const char* const kHeader = "Kod,Soyadi,Adi,Dtarih\n";

// A CSV file of the record table with n records, numbered from firstKod on when it is given.
QByteArray recordsCsv(int n, int firstKod = 0) {
    QByteArray csv = kHeader;
    for (int i = 0; i < n; ++i)
        csv += (firstKod > 0 ? QByteArray::number(firstKod + i) : QByteArray()) +
               ",\"Yılmaz, \\ \"\"x\"\"\tsekme\",Ayşe" + QByteArray::number(i) + ",1970-01-" +
               QByteArray::number(1 + i % 28).rightJustified(2, '0') + "\n";
    return csv;
}

// A CSV file of 3000 records without a Kod, the 2990th refused for its date: more records than
// one piece of the COPY go before it, so that the server has numbered some when it is found.
QByteArray refusedNearTheEnd() {
    return recordsCsv(3000).replace("Ayşe2990,1970-01-23", "Ayşe2990,1970-02-30");
}

}  // namespace

class TestServerTool : public QObject {
    Q_OBJECT

private slots:
    void init();
    void demoAndImportWriteTheServer();
    void importIsAllOrNothing_data();
    void importIsAllOrNothing();
    void interruptedWriteLeavesNothing_data();
    void interruptedWriteLeavesNothing();
    void copyBothWaysAndBack();
    void copyRefusesATargetWithRecords();
    void numberingGoesOnAfterACopy();
    void backupAndCheckOfAServerRegister();
    void refusedImportLeavesNoGapInTheNumbers_data();
    void refusedImportLeavesNoGapInTheNumbers();
    void numbersPutBackAfterAnotherWriterCommits();

    void restoreOfABackupOnTheServer();
    void interruptedRestoreChangesNothing();
    void restoreRefusals_data();
    void restoreRefusals();
    void historyOfAServerRegister_data();
    void historyOfAServerRegister();
    void restoreRecordOnTheServer();
    void pruneOnTheServer();
    void copyReadsBothTablesAtOneMoment();
    void copyKeepsTheCrimeRowIds();

private:
    Run tool(const QStringList& arguments) const { return toolrun::run(m_home->path(), arguments); }
    QString path(const QString& name) const { return m_home->filePath(name); }
    // Both tables of the register in the tool's query output, which prints every field.
    QString everything(const QString& database) const {
        QString text;
        for (const char* table : {tables::kRecordTable, tables::kCrimeTable}) {
            const Run run = tool({"query", "--table", table, "--database", database});
            if (run.exitCode != 0) return "query failed: " + QString::fromUtf8(run.err);
            text += QString::fromUtf8(run.out);
        }
        return text;
    }
    // A register of table files in the home's folder name, with records of the demo.
    void makeFileRegister(const QString& name, int records) const {
        QVERIFY(QDir().mkpath(path(name)));
        tablefile::create(path(name + "/TakipData.DB"), tables::recordFields());
        tablefile::create(path(name + "/SucData.db"), tables::crimeFields());
        tablefile::Writer crimes(path(name + "/SucData.db"), tables::crimeFields());
        crimes.append({3.0, "Hırsızlık"});
        crimes.append({1.0, "Yağma \\ \t gasp"});
        crimes.commit();
        if (records == 0) return;
        const Run run =
            tool({"demo", "--records", QString::number(records), "--database", "./" + name});
        QVERIFY2(run.exitCode == 0, run.err.constData());
    }
    qint64 serverCount(const QString& uri) const {
        return pgstore::open(uri, "TakipData", tables::recordFields(), "Table1")->count();
    }
    // A new database of the cluster with the register's empty tables; its URI.
    QString newServerRegister(const QString& aliasName = tables::kAlias) const {
        const QString uri = PgCluster::instance().newDatabase();
        alias::define(aliasName, uri);
        if (aliasName == QLatin1String(tables::kAlias)) {
            const Run run = tool({"init"});
            if (run.exitCode != 0) qWarning("%s", run.err.constData());
        }
        return uri;
    }

    // Sends SIGINT to the tool once its COPY to the server has begun, and checks that it ends
    // saying nothing was changed.
    static void interruptOnceCopying(QProcess& p, pg::Connection& c) {
        QElapsedTimer waited;
        waited.start();
        while (c.exec("SELECT count(*) FROM pg_stat_progress_copy WHERE tuples_processed > 0")
                   .number(0, 0) == 0) {
            QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
            QVERIFY2(waited.elapsed() < 120000, "the COPY did not begin");
            QTest::qWait(20);
        }
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(p.readAllStandardError(),
                 QByteArray("tovek-db: interrupted (SIGINT); nothing was changed\n"));
    }

    // The server register of the alias with n demo records and their crimes, and three crimes
    // more, the second of which is deleted (a gap in the crimes' row ids); its URI.
    QString filledServerRegister(int n) const {
        const QString uri = newServerRegister();
        if (tool({"demo", "--records", QString::number(n)}).exitCode != 0) qWarning("demo failed");
        pg::Connection(uri, QString())
            .exec(
                "INSERT INTO \"SucData\" (\"Kod\", \"Suc\") VALUES (3, 'Hırsızlık'), (2, "
                "'Yok'), (1, 'Yağma'); DELETE FROM \"SucData\" WHERE \"Suc\" = 'Yok'");
        return uri;
    }
    // The crimes' row ids on the server, in stored order.
    static QString crimeIds(const QString& uri) {
        return pg::Connection(uri, QString())
            .exec("SELECT string_agg(rowid::text, ',' ORDER BY rowid) FROM \"SucData\"")
            .string(0, 0);
    }
    // A login user of the database of uri in role; the register's URI as that user.
    QString userIn(const QString& uri, const QString& user, const QString& role) const {
        PgCluster::instance().exec(
            uri, QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN IN ROLE %2")
                     .arg(user, role));
        return QString(uri).replace("user=tovek", "user=" + user);
    }
    // The lines of "history" without the ChangeId and the time, which the test does not know.
    static QStringList changesOf(const Run& run) {
        QStringList lines = run.lines();
        if (lines.value(0) != "ChangeId\tKod\tTime\tOperator\tKind\tField\tOld\tNew")
            return {"no header: " + QString::fromUtf8(run.out + run.err)};
        lines.removeFirst();
        for (QString& line : lines) {
            QStringList columns = line.split('\t');
            columns.removeAt(2);
            columns.removeAt(0);
            line = columns.join('\t');
        }
        return lines;
    }

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestServerTool::init() {
    TOVEK_REQUIRE_SERVER();
    m_home = std::make_unique<QTemporaryDir>();
    // The tool and the engine in this test read the configuration of this home only.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
}

void TestServerTool::demoAndImportWriteTheServer() {
    const QString uri = newServerRegister();
    Run run = tool({"demo", "--records", "40"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.lines().value(0).startsWith("appended 40 records to table 'TakipData' of "
                                             "database "),
             run.out.constData());
    QCOMPARE(serverCount(uri), 40);
    // The demo builds the search keys after its records.
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());

    // Values that COPY's text format must escape come back as they were; records without a
    // Kod are numbered after the others.
    toolrun::writeFile(path("kayit.csv"), recordsCsv(2, 100) + recordsCsv(3).mid(qstrlen(kHeader)));
    run = tool({"import-csv", "TakipData.DB", "kayit.csv"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.lines().value(0).startsWith("imported 5 records into table 'TakipData' of "),
             run.out.constData());
    run = tool({"query", "--fields", "Kod,Adi,Soyadi,Dtarih", "--filter", "[Soyadi]='Yılmaz, *'"});
    const QString soyadi = "\tYılmaz, \\ \"x\" sekme\t";
    QCOMPARE(
        run.lines(),
        QStringList({"Kod\tAdi\tSoyadi\tDtarih", "100\tAyşe0" + soyadi + "01.01.1970",
                     "101\tAyşe1" + soyadi + "02.01.1970", "102\tAyşe0" + soyadi + "01.01.1970",
                     "103\tAyşe1" + soyadi + "02.01.1970", "104\tAyşe2" + soyadi + "03.01.1970"}));
    // The tab and the backslash are stored as they are (the query prints a tab as a space).
    pg::Connection c(uri, QString());
    QCOMPARE(c.exec("SELECT count(*) FROM \"TakipData\" WHERE strpos(\"Soyadi\", E'\\\\ \"') > 0 "
                    "AND strpos(\"Soyadi\", E'\\t') > 0")
                 .number(0, 0),
             5);
}

void TestServerTool::importIsAllOrNothing_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    QByteArray bad = recordsCsv(20);
    bad.replace("1970-01-11", "1970-02-30");
    QTest::newRow("a bad date in the middle")
        << bad << "tovek-db: kayit.csv:12: field 'Dtarih': '1970-02-30' is not a valid date";
    // The server finds this one, in the middle of the COPY.
    QTest::newRow("a Kod that is taken") << recordsCsv(20, 30) << "duplicate key value";
}

void TestServerTool::importIsAllOrNothing() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    const QString uri = newServerRegister();
    QCOMPARE(tool({"demo", "--records", "40"}).exitCode, 0);
    toolrun::writeFile(path("kayit.csv"), csv);
    const Run run = tool({"import-csv", "TakipData.DB", "kayit.csv"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(error.toUtf8()), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(serverCount(uri), 40);
}

void TestServerTool::interruptedWriteLeavesNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("import-csv") << QStringList{"import-csv", "TakipData.DB", "kayit.csv"};
    QTest::newRow("demo") << QStringList{"demo", "--records", "2000000"};
    QTest::newRow("copy") << QStringList{"copy", "./yerel", "Sunucu"};
}

// Ctrl+C while the records go to the server: the COPY is under way when the signal comes.
void TestServerTool::interruptedWriteLeavesNothing() {
    QFETCH(QStringList, arguments);
    // A copy makes the tables it writes to, in its transaction.
    const bool copy = arguments.first() == "copy";
    const QString uri = newServerRegister(copy ? "Sunucu" : tables::kAlias);
    if (arguments.first() == "import-csv")
        toolrun::writeFile(path("kayit.csv"), recordsCsv(400000));
    if (copy) makeFileRegister("yerel", 300000);
    const std::unique_ptr<QProcess> p = toolrun::start(m_home->path(), arguments);
    QVERIFY(p->waitForStarted());
    // A test that fails leaves no tool running.
    const auto stop = qScopeGuard([&] {
        p->kill();
        p->waitForFinished();
    });
    pg::Connection c(uri, QString());
    interruptOnceCopying(*p, c);
    if (QTest::currentTestFailed()) return;
    if (copy) {
        QVERIFY(!server::tableExists(uri, "TakipData"));
        QVERIFY(!server::tableExists(uri, "SucData"));
        return;
    }
    QCOMPARE(serverCount(uri), 0);
    // The search keys, set aside for the load, are there as before.
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());
}

// Table files onto the server, from there into new table files and back onto another server
// register: every field and every Kod the same, gaps in the numbers too.
void TestServerTool::copyBothWaysAndBack() {
    makeFileRegister("yerel", 300);
    tablefile::open(path("yerel/TakipData.DB"), tables::recordFields(), "Table1")->deleteRow(7);
    const QString original = everything("./yerel");
    QVERIFY(original.contains("Hırsızlık"));
    const QString uri = newServerRegister("Sunucu");

    Run run = tool({"copy", "./yerel", "Sunucu"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines().size(), 3);
    QVERIFY2(run.lines()[0].startsWith("copied 299 records of TakipData.DB to table 'TakipData' "
                                       "of database "),
             run.out.constData());
    QVERIFY2(run.lines()[1].startsWith("copied 2 records of SucData.db to table 'SucData' "),
             run.out.constData());
    QCOMPARE(run.lines()[2], QString("the history of the records is not copied: that of Sunucu "
                                     "begins with this copy"));
    QCOMPARE(everything("Sunucu"), original);
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());

    run = tool({"copy", "Sunucu", "./geri"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines().value(0),
             "copied 299 records of TakipData.DB to " + path("geri/TakipData.DB"));
    QCOMPARE(everything("./geri"), original);
    QCOMPARE(QDir(path("geri")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"SucData.db", "TakipData.DB"}));
    QCOMPARE(tablefile::check(path("geri/TakipData.DB"), tables::recordFields()), QStringList());

    newServerRegister("Ikinci");
    run = tool({"copy", "./geri", "Ikinci"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(everything("Ikinci"), original);

    // Between two folders of table files as well.
    run = tool({"copy", "./geri", "./ucuncu"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(everything("./ucuncu"), original);
}

void TestServerTool::copyRefusesATargetWithRecords() {
    makeFileRegister("yerel", 5);
    const QString uri = newServerRegister();
    QCOMPARE(tool({"demo", "--records", "3"}).exitCode, 0);
    const QString before = everything(tables::kAlias);
    Run run = tool({"copy", "./yerel", tables::kAlias});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errorLines(), QStringList{"tovek-db: TakipData in " + uri +
                                           " holds 3 records; a copy goes only into empty tables"});
    QCOMPARE(everything(tables::kAlias), before);

    // The other way round, onto table files, and naming the crime table.
    makeFileRegister("dolu", 0);
    run = tool({"copy", tables::kAlias, "./dolu"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errorLines(), QStringList{"tovek-db: SucData in " + path("dolu") +
                                           " holds 2 records; a copy goes only into empty tables"});
    QCOMPARE(QDir(path("dolu")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"SucData.db", "TakipData.DB"}));
}

// A record added after a copy gets the number after the source's last, also when the source's
// last records were deleted.
void TestServerTool::numberingGoesOnAfterACopy() {
    makeFileRegister("yerel", 10);
    tablefile::open(path("yerel/TakipData.DB"), tables::recordFields(), "Table1")->deleteRow(10);
    const QString uri = newServerRegister("Sunucu");
    QCOMPARE(tool({"copy", "./yerel", "Sunucu"}).exitCode, 0);
    Row row(tables::recordFields().size());
    row[1] = "Yeni";
    QCOMPARE(pgstore::open(uri, "TakipData", tables::recordFields(), "Table1")->insertRow(row), 11);

    // Back into table files, whose numbering goes on after the server's.
    pg::Connection(uri, QString()).exec("DELETE FROM \"TakipData\" WHERE \"Kod\" = 11");
    QCOMPARE(tool({"copy", "Sunucu", "./geri"}).exitCode, 0);
    const auto kod = std::find_if(tables::recordFields().begin(), tables::recordFields().end(),
                                  [](const FieldDef& f) { return f.name == "Kod"; });
    row[std::size_t(kod - tables::recordFields().begin())] = QVariant();
    QCOMPARE(tablefile::open(path("geri/TakipData.DB"), tables::recordFields(), "Table1")
                 ->insertRow(row),
             12);
}

void TestServerTool::backupAndCheckOfAServerRegister() {
    newServerRegister();
    QCOMPARE(tool({"demo", "--records", "25"}).exitCode, 0);
    const QString original = everything(tables::kAlias);
    Run run = tool({"backup", "yedek"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines().size(), 2);
    QVERIFY2(run.lines()[0].startsWith("copied 25 records of TakipData.DB from "),
             run.out.constData());
    QCOMPARE(QDir(path("yedek")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"SucData.db", "TakipData.DB"}));
    QCOMPARE(tablefile::open(path("yedek/TakipData.DB"), tables::recordFields(), "Table1")->count(),
             25);
    QCOMPARE(everything("./yedek"), original);
    QCOMPARE(tablefile::check(path("yedek/TakipData.DB"), tables::recordFields()), QStringList());

    run = tool({"check"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList({"TakipData.DB: ok", "SucData.db: ok"}));
    const QString uri = alias::lookup(tables::kAlias);
    pg::Connection(uri, QString()).exec("DROP INDEX \"TakipData_Soyadi_key\"");
    run = tool({"check"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(), QStringList({"TakipData: the folded key of field 'Soyadi' is missing",
                                       "SucData.db: ok"}));
    QCOMPARE(run.errorLines(), QStringList{"tovek-db: 1 problem found"});
    pg::Connection(uri, QString()).exec("DROP TRIGGER \"SucData_Notify\" ON \"SucData\"");
    run = tool({"check"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(),
             QStringList({"TakipData: the folded key of field 'Soyadi' is missing",
                          "SucData: the notices of its changes are missing, so other workstations "
                          "see a change only at a look every half second (\"tovek-db init\" "
                          "makes them)"}));
    QCOMPARE(run.errorLines(), QStringList{"tovek-db: 2 problems found"});
}

// The server's sequence does not go back with a rollback as a table file's numbering does: a
// refused import puts it back, so that the next record is numbered as if it had not been tried,
// never with a number that a record had before.
void TestServerTool::refusedImportLeavesNoGapInTheNumbers_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("lastDeleted");  // the register's last record deleted before
    QTest::addColumn<QString>("nextKod");
    const QByteArray bad = refusedNearTheEnd();
    QTest::newRow("numbered by the server") << bad << false << "41";
    QTest::newRow("numbered in the file, then by the server")
        << recordsCsv(5, 500) + bad.mid(qstrlen(kHeader)) << false << "41";
    QTest::newRow("the last record deleted before") << bad << true << "41";
    QTest::newRow("refused by the server")
        << recordsCsv(3000) + recordsCsv(1, 30).mid(qstrlen(kHeader)) << false << "41";
}

void TestServerTool::refusedImportLeavesNoGapInTheNumbers() {
    QFETCH(QByteArray, csv);
    QFETCH(bool, lastDeleted);
    QFETCH(QString, nextKod);
    const QString uri = newServerRegister();
    QCOMPARE(tool({"demo", "--records", "40"}).exitCode, 0);
    if (lastDeleted)
        pg::Connection(uri, QString()).exec("DELETE FROM \"TakipData\" WHERE \"Kod\" = 40");
    toolrun::writeFile(path("kayit.csv"), csv);
    const Run refused = tool({"import-csv", "TakipData.DB", "kayit.csv"});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(serverCount(uri), lastDeleted ? 39 : 40);
    toolrun::writeFile(path("bir.csv"), recordsCsv(1));
    const Run one = tool({"import-csv", "TakipData.DB", "bir.csv"});
    QVERIFY2(one.exitCode == 0, one.err.constData());
    const Run run = tool({"query", "--fields", "Kod", "--filter", "[Adi]='Ayşe0'"});
    QCOMPARE(run.lines(), QStringList({"Kod", nextKod}));
}

// Another workstation that has taken a number for a record it has not committed yet keeps it:
// the refused import waits for that workstation before it puts the numbering back.
void TestServerTool::numbersPutBackAfterAnotherWriterCommits() {
    const QString uri = newServerRegister();
    QCOMPARE(tool({"demo", "--records", "40"}).exitCode, 0);
    pg::Connection other(uri, QString());
    other.exec("BEGIN");
    other.exec("INSERT INTO \"TakipData\" (\"Soyadi\", \"Adi\") VALUES ('Başka', 'Biri')");
    toolrun::writeFile(path("kayit.csv"), refusedNearTheEnd());
    const std::unique_ptr<QProcess> p =
        toolrun::start(m_home->path(), {"import-csv", "TakipData.DB", "kayit.csv"});
    QVERIFY(p->waitForStarted());
    const auto stop = qScopeGuard([&] {
        p->kill();
        p->waitForFinished();
    });
    // The tool waits for the table's lock, which the other workstation's insert holds.
    pg::Connection watch(uri, QString());
    QElapsedTimer waited;
    waited.start();
    while (watch.exec("SELECT count(*) FROM pg_locks WHERE NOT granted").number(0, 0) == 0) {
        QVERIFY2(p->state() == QProcess::Running, p->readAllStandardError().constData());
        QVERIFY2(waited.elapsed() < 60000, "the tool did not wait for the lock");
        QTest::qWait(20);
    }
    other.exec("COMMIT");
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->exitCode(), 1);
    toolrun::writeFile(path("bir.csv"), recordsCsv(1));
    const Run one = tool({"import-csv", "TakipData.DB", "bir.csv"});
    QVERIFY2(one.exitCode == 0, one.err.constData());
    QCOMPARE(tool({"query", "--fields", "Kod,Adi"}).lines().mid(41),
             QStringList({"41\tBiri", "42\tAyşe0"}));
}

// ---- restore, history and restore-record on a server register; what a copy reads

// A backup put back onto the server: every record and Kod as in the backup, the crimes under
// their row ids, the numbering past every number given, the replaced records in the history.
void TestServerTool::restoreOfABackupOnTheServer() {
    const QString uri = filledServerRegister(30);
    const QString original = everything(tables::kAlias);
    const QString ids = crimeIds(uri);
    const QString crimes = QString::number(ids.count(',') + 1);
    QCOMPARE(tool({"backup", "yedek"}).exitCode, 0);
    pg::Connection c(uri, QString());
    c.exec(
        "DELETE FROM \"TakipData\" WHERE \"Kod\" = 5; UPDATE \"TakipData\" SET \"Soyadi\" = "
        "'Başka' WHERE \"Kod\" = 6; INSERT INTO \"TakipData\" (\"Soyadi\") VALUES ('Yeni'); "
        "INSERT INTO \"SucData\" (\"Kod\", \"Suc\") VALUES (9, 'Dolandırıcılık')");
    QVERIFY(everything(tables::kAlias) != original);

    const Run run = tool({"restore", "yedek"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines().size(), 3);
    QVERIFY2(run.lines()[0].startsWith("restored table 'TakipData' of database ") &&
                 run.lines()[0].endsWith(" from " + path("yedek/TakipData.DB") + " (30 records)"),
             run.out.constData());
    QVERIFY2(
        run.lines()[1].endsWith(" from " + path("yedek/SucData.db") + " (" + crimes + " records)"),
        run.out.constData());
    QCOMPARE(run.lines()[2], QString("the records as they were are kept in their history (see "
                                     "\"tovek-db history\")"));
    QCOMPARE(everything(tables::kAlias), original);
    QCOMPARE(crimeIds(uri), ids);
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());
    // Kod 31 was given before the restore: a new record gets the next.
    Row row(tables::recordFields().size());
    row[1] = "Sonra";
    QCOMPARE(pgstore::open(uri, "TakipData", tables::recordFields(), "Table1")->insertRow(row), 32);
    QCOMPARE(changesOf(tool({"history", "--record", "31"})),
             QStringList({"31\t" + history::operatorName() + "\tadded\tSoyadi\t\tYeni",
                          "31\t" + history::operatorName() + "\tdeleted\tSoyadi\tYeni\t"}));
}

// Ctrl+C while the backup's records go to the server: the register is as it was.
void TestServerTool::interruptedRestoreChangesNothing() {
    const QString uri = newServerRegister();
    QCOMPARE(tool({"demo", "--records", "300000"}).exitCode, 0);
    QCOMPARE(tool({"backup", "yedek"}).exitCode, 0);
    pg::Connection c(uri, QString());
    c.exec("DELETE FROM \"TakipData\" WHERE \"Kod\" > 10");
    const QString before = everything(tables::kAlias);
    const std::unique_ptr<QProcess> p = toolrun::start(m_home->path(), {"restore", "yedek"});
    QVERIFY(p->waitForStarted());
    const auto stop = qScopeGuard([&] {
        p->kill();
        p->waitForFinished();
    });
    interruptOnceCopying(*p, c);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(everything(tables::kAlias), before);
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());
}

void TestServerTool::restoreRefusals_data() {
    QTest::addColumn<QString>("user");     // the alias's user; the superuser when empty
    QTest::addColumn<QString>("missing");  // a table file taken from the backup
    QTest::addColumn<QString>("error");
    QTest::newRow("a reading user")
        << "okuyan" << QString()
        << "tovek-db: the database user 'okuyan' may only read the register in database ";
    QTest::newRow("a backup without the crime table")
        << QString() << "SucData.db"
        << "tovek-db: BACKUP holds no SucData.db; nothing was restored";
}

void TestServerTool::restoreRefusals() {
    QFETCH(QString, user);
    QFETCH(QString, missing);
    QFETCH(QString, error);
    const QString uri = filledServerRegister(10);
    QCOMPARE(tool({"backup", "yedek"}).exitCode, 0);
    pg::Connection(uri, QString()).exec("DELETE FROM \"TakipData\" WHERE \"Kod\" < 4");
    const QString before = everything(tables::kAlias);
    if (!missing.isEmpty()) QVERIFY(QFile::remove(path("yedek/" + missing)));
    if (!user.isEmpty()) alias::define(tables::kAlias, userIn(uri, user, server::kReadingRole));
    const Run run = tool({"restore", "yedek"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errorLines().size() == 1 &&
                 run.errorLines()[0].startsWith(error.replace("BACKUP", path("yedek"))),
             run.err.constData());
    QCOMPARE(everything(tables::kAlias), before);
}

void TestServerTool::historyOfAServerRegister_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");  // Kod, Operator, Kind, Field, Old, New
    QTest::newRow("since the start")
        << QStringList{"--since", "START"}
        << QStringList{"2\tOP\tadded\tSoyadi\t\tİkinci", "1\ttovek\tchanged\tSoyadi\tBirinci\tBir",
                       "2\ttovek\tdeleted\tSoyadi\tİkinci\t"};
    QTest::newRow("since, by another client")
        << QStringList{"--since", "START", "--operator", "tovek"}
        << QStringList{"1\ttovek\tchanged\tSoyadi\tBirinci\tBir",
                       "2\ttovek\tdeleted\tSoyadi\tİkinci\t"};
    QTest::newRow("a record, by the user") << QStringList{"--record", "2", "--operator", "OP"}
                                           << QStringList{"2\tOP\tadded\tSoyadi\t\tİkinci"};
    QTest::newRow("the crime table")
        << QStringList{"--record", "7", "--table", "SucData.db"}
        << QStringList{"7.0\tOP\tadded\tSuc\t\tYağma", "7.0\tOP\tchanged\tSuc\tYağma\tGasp"};
    QTest::newRow("since a date to come") << QStringList{"--since", "2999-01-01"} << QStringList{};
    QTest::newRow("a record never changed") << QStringList{"--record", "77"} << QStringList{};
    QTest::newRow("a Kod that is no number") << QStringList{"--record", "x"} << QStringList{};
}

// The server's history told as a table file's is: the program's changes under the user's login
// name, another client's under its database user.
void TestServerTool::historyOfAServerRegister() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    const QString uri = newServerRegister();
    const auto records = pgstore::open(uri, "TakipData", tables::recordFields(), "Table1");
    Row row(tables::recordFields().size());
    row[1] = "Birinci";
    records->insertRow(row);
    QThread::msleep(5);
    const QString start = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QThread::msleep(5);
    row[1] = "İkinci";
    records->insertRow(row);
    const auto crimes = pgstore::open(uri, "SucData", tables::crimeFields(), "Table2");
    Row crime{7.0, "Yağma"};
    const qint64 id = crimes->insertRow(crime);
    crimes->updateRow(id, crime, {7.0, "Gasp"});
    pg::Connection(uri, QString())
        .exec(
            "SELECT set_config('tovek.operator', '', false); UPDATE \"TakipData\" SET "
            "\"Soyadi\" = 'Bir' WHERE \"Kod\" = 1; DELETE FROM \"TakipData\" WHERE \"Kod\" = 2");
    options.replaceInStrings("START", start);
    options.replaceInStrings("OP", history::operatorName());
    const Run run = tool(QStringList{"history"} + options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(changesOf(run), expected.replaceInStrings("OP", history::operatorName()));
}

void TestServerTool::restoreRecordOnTheServer() {
    const QString uri = newServerRegister();
    const auto records = pgstore::open(uri, "TakipData", tables::recordFields(), "Table1");
    const auto add = [&](const QString& surname, const QString& name) {
        Row row(tables::recordFields().size());
        row[1] = surname;
        row[2] = name;
        records->insertRow(row);
        return row;
    };
    add("Önce", "Bir");
    Row kept = add("Şahin", "Gül");
    add("Sonra", "Üç");
    Row edited = kept;
    edited[2] = "Gülsüm";
    records->updateRow(2, kept, edited);
    QThread::msleep(5);
    const QString afterEdit = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QThread::msleep(5);
    records->deleteRow(2);

    Run run = tool({"restore-record", "2"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines(), QStringList{"TakipData.DB: restored record 2"});
    run = tool({"query", "--fields", "Kod,Soyadi,Adi"});
    QCOMPARE(run.lines(),
             QStringList({"Kod\tSoyadi\tAdi", "1\tÖnce\tBir", "2\tŞahin\tGülsüm", "3\tSonra\tÜç"}));
    pg::Connection c(uri, QString());
    const QString last =
        "SELECT \"Kind\" || '|' || \"Operator\" || '|' || \"Fields\" FROM "
        "\"TakipData_History\" ORDER BY \"ChangeId\" DESC LIMIT 1";
    QCOMPARE(c.exec(last).string(0, 0), "added|" + history::operatorName() + "|");

    run = tool({"restore-record", "2"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(),
             QStringList{"TakipData.DB: record 2 is as it was already; nothing changed"});

    // Changed meanwhile: refused, and put back only with --force.
    c.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'Şahinler' WHERE \"Kod\" = 2");
    const QString changed = everything(tables::kAlias);
    run = tool({"restore-record", "2", "--at", afterEdit});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errorLines(), QStringList{"tovek-db: TakipData.DB: record 2 exists and differs "
                                           "from the state to restore; --force replaces it"});
    QCOMPARE(everything(tables::kAlias), changed);
    run = tool({"restore-record", "2", "--at", afterEdit, "--force"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines(), QStringList{"TakipData.DB: replaced record 2 by its earlier state"});
    run = tool({"query", "--fields", "Kod,Soyadi,Adi"});
    QCOMPARE(run.lines().value(2), QString("2\tŞahin\tGülsüm"));
    QCOMPARE(c.exec(last).string(0, 0), "changed|" + history::operatorName() + "|Soyadi");

    run = tool({"restore-record", "1"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("TakipData.DB: record 1 has never been deleted"),
             run.err.constData());
    // A reading user is refused by the server, and nothing changes.
    records->deleteRow(3);
    alias::define(tables::kAlias, userIn(uri, "okuyan", server::kReadingRole));
    run = tool({"restore-record", "3"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is read-only for the database user 'okuyan'"), run.err.constData());
    QCOMPARE(c.exec("SELECT count(*) FROM \"TakipData\"").number(0, 0), 2);
    // The reading user reads the history all the same.
    run = tool({"history", "--record", "3"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(changesOf(run).value(3), "3\t" + history::operatorName() + "\tdeleted\tAdi\tÜç\t");
}

// The tables' owner prunes the history; a user who may change the records may not.
void TestServerTool::pruneOnTheServer() {
    const QString uri = filledServerRegister(5);
    QThread::msleep(5);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString kayitci = userIn(uri, "kayitci", server::kWritingRole);
    alias::define("Kayitci", kayitci);
    Run run = tool({"history", "--prune-before", now, "--database", "Kayitci"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is read-only for the database user 'kayitci'"), run.err.constData());

    run = tool({"history", "--prune-before", now});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.lines(), QStringList{"TakipData.DB: removed 5 changes from the history"});
    run = tool({"history", "--since", "2000-01-01"});
    QCOMPARE(changesOf(run), QStringList{"\t" + history::operatorName() + "\tpruned\tbefore " +
                                         *history::timeText(now) + "\t\t"});
    run = tool({"restore-record", "1", "--at", "2001-01-01"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("the history before " + history::timeText(now)->toUtf8() +
                              " has been removed"),
             run.err.constData());
}

// A clerk's save that writes both tables in one transaction, again and again while the copy
// reads: the copy holds every such save whole, or not at all.
void TestServerTool::copyReadsBothTablesAtOneMoment() {
    const QString uri = newServerRegister();
    QCOMPARE(tool({"demo", "--records", "20000"}).exitCode, 0);
    std::atomic<bool> stop = false;
    std::atomic<int> saves = 0;
    std::thread clerk([&] {
        pg::Connection c(uri, QString());
        while (!stop) {
            c.exec(
                "BEGIN; INSERT INTO \"TakipData\" (\"Soyadi\") VALUES ('Yeni'); INSERT INTO "
                "\"SucData\" (\"Kod\", \"Suc\") VALUES (1, 'Yeni'); COMMIT");
            ++saves;
        }
    });
    const auto join = qScopeGuard([&] {
        stop = true;
        clerk.join();
    });
    QTRY_VERIFY(saves > 0);
    const Run run = tool({"copy", tables::kAlias, "./kopya"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const int during = saves;
    stop = true;
    const auto count = [&](const char* file, const FieldDefs& fields, int field) {
        qint64 n = 0;
        const int wanted[] = {field};
        tablefile::open(path(QString("kopya/") + file), fields, "Table1")
            ->scan(0, wanted, Store::Order::Any, [&](const RecordCursor& r) {
                n += r.value(0).toString() == "Yeni";
                return true;
            });
        return n;
    };
    const qint64 records = count("TakipData.DB", tables::recordFields(), 1);
    QVERIFY2(records > 0 && records < during, qPrintable(QString::number(records)));
    QCOMPARE(count("SucData.db", tables::crimeFields(), 1), records);
}

// The crimes keep their row ids, and so their stored order, from the server to table files and
// from table files to the server.
void TestServerTool::copyKeepsTheCrimeRowIds() {
    const QString uri = filledServerRegister(3);
    pg::Connection(uri, QString())
        .exec(
            "INSERT INTO \"SucData\" (rowid, \"Kod\", \"Suc\") VALUES (1000, 1, 'Gasp'), (700, 2, "
            "'Darp')");
    const QString original = everything(tables::kAlias);
    const QString ids = crimeIds(uri);
    QVERIFY2(ids.endsWith(",700,1000"), qPrintable(ids));
    QCOMPARE(tool({"copy", tables::kAlias, "./yerel"}).exitCode, 0);
    QCOMPARE(everything("./yerel"), original);
    QStringList stored;
    tablefile::open(path("yerel/SucData.db"), tables::crimeFields(), "Table2")
        ->scan(0, {}, Store::Order::Stored, [&](const RecordCursor& r) {
            stored << QString::number(r.id());
            return true;
        });
    QCOMPARE(stored.join(','), ids);

    const QString back = newServerRegister("Geri");
    QCOMPARE(tool({"copy", "./yerel", "Geri"}).exitCode, 0);
    QCOMPARE(everything("Geri"), original);
    QCOMPARE(crimeIds(back), ids);
    // A crime added after the copy gets a row id after them.
    Row crime{4.0, "Yeni"};
    QCOMPARE(pgstore::open(back, "SucData", tables::crimeFields(), "Table2")->insertRow(crime),
             1001);
}

QTEST_GUILESS_MAIN(TestServerTool)
#include "tst_servertool.moc"
