// The database tool's writing commands on a register on a database server: demo and import-csv
// (all or nothing, also when interrupted), copy between table files and the server either way,
// backup of a server register as table files, and check.
#include "PgCluster.h"
#include "ToolRun.h"

#include "Alias.h"
#include "PgConnection.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "SqliteStore.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
    QElapsedTimer waited;
    waited.start();
    while (c.exec("SELECT count(*) FROM pg_stat_progress_copy WHERE tuples_processed > 0")
               .number(0, 0) == 0) {
        QVERIFY2(p->state() == QProcess::Running, p->readAllStandardError().constData());
        QVERIFY2(waited.elapsed() < 120000, "the COPY did not begin");
        QTest::qWait(20);
    }
    ::kill(pid_t(p->processId()), SIGINT);
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->exitCode(), 130);
    QCOMPARE(p->readAllStandardError(),
             QByteArray("tovek-db: interrupted (SIGINT); nothing was changed\n"));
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

QTEST_GUILESS_MAIN(TestServerTool)
#include "tst_servertool.moc"
