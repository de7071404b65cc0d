// tovek-db init and backup as units: a file in a table's place that is not a sound table file is
// named and left alone; a backup goes into a new or empty folder and holds both tables or
// nothing; both commands killed (SIGKILL) at random moments leave either nothing or something
// whole under the real names, and the next run completes the work. Also where the alias is read
// from: the user's configuration, then the system's. The real tovek-db program runs in a home
// of its own.
#include "Alias.h"
#include "DemoData.h"
#include "SqliteShell.h"
#include "SqliteStore.h"
#include "TableDefs.h"
#include "TableFile.h"
#include "TestMain.h"
#include "ToolRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>

namespace {

// The kills of each command, shared among the parts of the test that CTest runs side by side;
// each part has a seed of its own.
constexpr int kKills = 100;

// This part's share of the kills. A kill that comes after the command has finished does not
// count; the tries are bounded by number (twenty per kill), not by time, so a busy machine makes
// the test slower, never failing.
int killsOfThisPart() {
    return testmain::part().share(kKills);
}

std::mt19937 randomOfThisPart(unsigned seed) {
    return std::mt19937(seed + unsigned(testmain::part().index));
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

class Home {
public:
    Home() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        QDir().mkpath(temporary());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString data() const { return alias::defaultDataDirectory(); }

    // The system's configuration folders the tool is given ($XDG_CONFIG_DIRS).
    QString systemConfig() const { return path("etc-xdg"); }
    // The children's temporary folder ($TMPDIR): the SQLite temporary files of a child that
    // is killed go with the home.
    QString temporary() const { return path("tmp"); }

    std::unique_ptr<QProcess> start(const QStringList& arguments) const {
        return toolrun::start(m_dir.path(), arguments, systemConfigEnvironment());
    }
    Run tool(const QStringList& arguments) const {
        const toolrun::Run run =
            toolrun::run(m_dir.path(), arguments, systemConfigEnvironment(), {}, 120 * 1000);
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

private:
    QProcessEnvironment systemConfigEnvironment() const {
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_DIRS", systemConfig());
        env.insert("TMPDIR", temporary());
        return env;
    }

    QTemporaryDir m_dir;
};

// The problems of a table file, as the tool's check finds them; empty when it is sound.
QStringList problemsOf(const QString& path, const QString& table) {
    return tablefile::check(
        path, table == tables::kCrimeTable ? tables::crimeFields() : tables::recordFields());
}

int countOf(const QString& directory, const QString& table) {
    const std::unique_ptr<Store> store = tablefile::open(
        QDir(directory).filePath(table),
        table == tables::kCrimeTable ? tables::crimeFields() : tables::recordFields(), "Table1");
    return int(store->rowIds().size());
}

// The names in a folder, the temporary ones of killed commands included.
QStringList entriesOf(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                     QDir::System);
}

using toolrun::readFile;
using toolrun::writeFile;

// How late the random kills of a command come: up to half again as long as the quickest whole
// run seen, so that a run slowed by a busy moment of the machine does not widen the range, and
// fill the test with kills that come too late, for the rest of it.
class KillRange {
public:
    explicit KillRange(int maxMs = std::numeric_limits<int>::max()) : m_maxMs(maxMs) {}
    int maxMs() const { return m_maxMs; }
    void tookAtMost(qint64 ms) { m_maxMs = std::min(m_maxMs, std::max(5, int(ms * 3 / 2))); }

    // Runs the tool to its end and counts the run.
    Run timed(const Home& home, const QStringList& arguments) {
        QElapsedTimer time;
        time.start();
        const Run run = home.tool(arguments);
        tookAtMost(time.elapsed());
        return run;
    }

private:
    int m_maxMs;
};

// Starts the tool and kills it after a random delay within range; false when it ended first,
// which narrows the range.
bool killedAtRandom(const Home& home, const QStringList& arguments, KillRange& range,
                    std::mt19937& random) {
    const std::unique_ptr<QProcess> p = home.start(arguments);
    if (!p->waitForStarted()) return false;
    const int delayUs = std::uniform_int_distribution<int>(0, range.maxMs() * 1000)(random);
    QThread::usleep(delayUs);
    const bool running = p->state() == QProcess::Running;
    p->kill();
    p->waitForFinished();
    const bool killed = running && p->exitStatus() == QProcess::CrashExit;
    if (!killed && p->exitStatus() == QProcess::NormalExit) range.tookAtMost(delayUs / 1000);
    return killed;
}

// Adds a record to a table file and leaves it in the file's write-ahead log, as a program that
// was killed right after its save does.
bool addRecordLeftInTheLog(const QString& file, const QString& temporary) {
    QProcessEnvironment env;
    env.insert("TMPDIR", temporary);
    return sqliteshell::run(
               file,
               {"PRAGMA wal_autocheckpoint=0", "INSERT INTO TakipData(Soyadi) VALUES('Günlükte')",
                ".system kill -9 $PPID"},
               env)
               .crashed &&
           QFile::exists(file + "-wal");
}

// The register (alias folder) after "demo --records 50" and a backup of it: the backup holds 50
// records and the starter crimes; then the register gets 10 records more, one of them still in
// the log, and a crime more.
struct Restorable {
    explicit Restorable(const Home& h) : home(h) {}
    bool make() {
        return home.tool({"init"}).exitCode == 0 &&
               home.tool({"demo", "--records", "50"}).exitCode == 0 &&
               home.tool({"backup", backup}).exitCode == 0 && changeRegister();
    }
    bool changeRegister() const {
        return home.tool({"demo", "--records", "9"}).exitCode == 0 &&
               sqliteshell::run(QDir(home.data()).filePath(tables::kCrimeTable),
                                {"INSERT INTO SucData(Suc) VALUES('Sonradan eklenen')"})
                       .exitCode == 0 &&
               addRecordLeftInTheLog(QDir(home.data()).filePath(tables::kRecordTable),
                                     home.temporary());
    }
    // The register holds what the backup holds.
    void isTheBackup() const {
        QCOMPARE(countOf(home.data(), tables::kRecordTable), 50);
        QCOMPARE(countOf(home.data(), tables::kCrimeTable), int(commonCrimeNames().size()));
        for (const QString table : {tables::kRecordTable, tables::kCrimeTable})
            QCOMPARE(problemsOf(QDir(home.data()).filePath(table), table), QStringList());
    }
    QStringList previousFolders() const {
        return QDir(home.data()).entryList({"previous-*"}, QDir::Dirs, QDir::Name);
    }
    const Home& home;
    const QString backup = home.path("yedek");
};

}  // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    void initLeavesABrokenFileAlone_data();
    void initLeavesABrokenFileAlone();
    void initKilledAtRandom();
    void backupGoesIntoANewOrEmptyFolder();
    void backupKilledAtRandom();
    void restorePutsTheBackupInPlace();
    void restoreRefusals_data();
    void restoreRefusals();
    void restoreKilledAtRandom();
    void registerIsForItsOwnerAlone();
    void aliasFromTheSystemsConfiguration();
};

void TestMaintenance::initLeavesABrokenFileAlone_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("record table: an empty file") << tables::kRecordTable << QByteArray();
    QTest::newRow("record table: not a database") << tables::kRecordTable << QByteArray("metin");
    QTest::newRow("crime table: an empty file") << tables::kCrimeTable << QByteArray();
}

// A second init that meets a file without its table names it and fails; the file stays, and
// the other table is made as ever.
void TestMaintenance::initLeavesABrokenFileAlone() {
    QFETCH(QString, table);
    QFETCH(QByteArray, content);
    Home home;
    QVERIFY(QDir().mkpath(home.data()));
    const QString broken = QDir(home.data()).filePath(table);
    writeFile(broken, content);
    const Run run = home.tool({"init"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("tovek-db: " + broken +
                                " is not a sound table file; it is left "
                                "as it is"),
             qPrintable(run.err));
    QVERIFY(!run.out.contains("kept existing " + broken));
    QCOMPARE(readFile(broken), content);
    const QString other = table == tables::kCrimeTable ? tables::kRecordTable : tables::kCrimeTable;
    QVERIFY(problemsOf(QDir(home.data()).filePath(other), other).isEmpty());
}

// Killed while it makes the tables, init leaves each table file sound or absent, never a file
// without its table; the next init completes the register and cleans up after the killed ones.
void TestMaintenance::initKilledAtRandom() {
    std::mt19937 random = randomOfThisPart(20261221);
    const int wanted = killsOfThisPart();
    KillRange range(40);
    int kills = 0;
    for (int tries = 0; kills < wanted && tries < 20 * wanted; ++tries) {
        Home home;
        if (!killedAtRandom(home, {"init"}, range, random)) continue;
        ++kills;
        for (const QString table : {tables::kRecordTable, tables::kCrimeTable}) {
            const QString path = QDir(home.data()).filePath(table);
            if (QFile::exists(path)) QCOMPARE(problemsOf(path, table), QStringList());
        }
        const Run again = home.tool({"init"});
        QVERIFY2(again.exitCode == 0 && again.err.isEmpty(), qPrintable(again.err));
        QCOMPARE(countOf(home.data(), tables::kCrimeTable), int(commonCrimeNames().size()));
        QCOMPARE(countOf(home.data(), tables::kRecordTable), 0);
        QCOMPARE(entriesOf(home.data()), QStringList({"SucData.db", "TakipData.DB"}));
    }
    QCOMPARE(kills, wanted);
}

void TestMaintenance::backupGoesIntoANewOrEmptyFolder() {
    Home home;
    QCOMPARE(home.tool({"init"}).exitCode, 0);
    QCOMPARE(home.tool({"demo", "--records", "50"}).exitCode, 0);
    const QString empty = home.path("boş");
    QVERIFY(QDir().mkpath(empty));
    Run run = home.tool({"backup", empty});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(entriesOf(empty), QStringList({"SucData.db", "TakipData.DB"}));
    QCOMPARE(countOf(empty, tables::kRecordTable), 50);

    const QString full = home.path("dolu");
    QVERIFY(QDir().mkpath(full));
    writeFile(full + "/not.txt", "başka");
    run = home.tool({"backup", full});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
             "tovek-db: " + full + " is not empty; a backup goes into a new or an empty folder\n");
    QCOMPARE(entriesOf(full), QStringList({"not.txt"}));
    QCOMPARE(entriesOf(home.path("")).filter("backup"), QStringList());
}

// Killed while it copies, backup leaves the target absent or holding the whole backup; a retry
// then refuses a whole backup and completes a missing one, leaving nothing temporary behind.
void TestMaintenance::backupKilledAtRandom() {
    Home home;
    QCOMPARE(home.tool({"init"}).exitCode, 0);
    QCOMPARE(home.tool({"demo", "--records", "3000"}).exitCode, 0);
    // How long a backup takes here sets the range of the kills.
    KillRange range;
    QCOMPARE(range.timed(home, {"backup", home.path("ölçü")}).exitCode, 0);

    std::mt19937 random = randomOfThisPart(1221);
    const int wanted = killsOfThisPart();
    int kills = 0, whole = 0;
    for (int i = 0; kills < wanted && i < 20 * wanted; ++i) {
        const QString target = home.path(QString("yedek/%1").arg(i));
        if (!killedAtRandom(home, {"backup", target}, range, random)) continue;
        ++kills;
        if (QFile::exists(target)) {
            ++whole;
            QCOMPARE(entriesOf(target), QStringList({"SucData.db", "TakipData.DB"}));
        } else {
            QVERIFY2(range.timed(home, {"backup", target}).exitCode == 0, qPrintable(target));
        }
        for (const QString table : {tables::kRecordTable, tables::kCrimeTable})
            QCOMPARE(problemsOf(QDir(target).filePath(table), table), QStringList());
        QCOMPARE(countOf(target, tables::kRecordTable), 3000);
        QCOMPARE(countOf(target, tables::kCrimeTable), int(commonCrimeNames().size()));
    }
    QCOMPARE(kills, wanted);
    qInfo("%d of %d killed backups had finished", whole, kills);
    // The retries removed what the killed backups had left beside their targets.
    QCOMPARE(entriesOf(home.path("yedek")).filter("backup"), QStringList());
}

// The backup takes the register's place, whatever the register's log held; the register as it
// was, its log folded in, is kept in a dated folder.
void TestMaintenance::restorePutsTheBackupInPlace() {
    Home home;
    Restorable r(home);
    QVERIFY(r.make());
    const Run run = home.tool({"restore", r.backup});
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(run.err));
    r.isTheBackup();
    QCOMPARE(r.previousFolders().size(), 1);
    const QString previous = QDir(home.data()).filePath(r.previousFolders().first());
    QVERIFY(run.out.startsWith("kept the register as it was in " + previous + "\n"));
    QCOMPARE(entriesOf(previous), QStringList({"SucData.db", "TakipData.DB"}));
    QCOMPARE(countOf(previous, tables::kRecordTable), 60);
    QCOMPARE(countOf(previous, tables::kCrimeTable), int(commonCrimeNames().size()) + 1);
    QCOMPARE(entriesOf(home.data()).size(), 3);  // the tables and the dated folder
    QCOMPARE(home.tool({"check"}).exitCode, 0);
}

void TestMaintenance::restoreRefusals_data() {
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("error");  // after "tovek-db: "; @B is the backup's folder
    QTest::newRow("the register open in a program")
        << "open"
        << "TakipData.DB: Table file '@D/TakipData.DB' is open in another program; close the "
           "program and try again. Nothing was restored";
    QTest::newRow("a table missing in the backup")
        << "missing"
        << "@B holds no SucData.db; nothing was restored";
    QTest::newRow("a broken table in the backup")
        << "broken"
        << "@B/TakipData.DB is not a sound table file; nothing was restored: ";
    QTest::newRow("the register itself") << "itself"
                                         << "@D is the register itself";
}

// A refused restore names why and leaves the register and the backup as they were.
void TestMaintenance::restoreRefusals() {
    QFETCH(QString, problem);
    QFETCH(QString, error);
    Home home;
    Restorable r(home);
    QVERIFY(r.make());
    QString backup = r.backup;
    std::unique_ptr<Store> open;
    if (problem == "open")
        open = tablefile::open(QDir(home.data()).filePath(tables::kRecordTable),
                               tables::recordFields(), "Table1");
    if (problem == "missing") QVERIFY(QFile::remove(backup + "/SucData.db"));
    if (problem == "broken") writeFile(backup + "/TakipData.DB", "bozuk");
    if (problem == "itself") backup = home.data();
    const Run run = home.tool({"restore", backup});
    QCOMPARE(run.exitCode, 1);
    const QString expected =
        "tovek-db: " + QString(error).replace("@B", r.backup).replace("@D", home.data());
    QVERIFY2(run.err.startsWith(expected), qPrintable(run.err + "\nexpected\n" + expected));
    open.reset();
    QCOMPARE(countOf(home.data(), tables::kRecordTable), 60);
    QCOMPARE(r.previousFolders(), QStringList());
    QCOMPARE(entriesOf(home.data()).filter(".restore-"), QStringList());
}

// Killed at any moment, a restore loses nothing: once it is run again, the register is the
// backup, and the tables as they were before are in the dated folders.
void TestMaintenance::restoreKilledAtRandom() {
    Home home;
    Restorable r(home);
    QVERIFY(r.make());
    KillRange range;
    QCOMPARE(range.timed(home, {"restore", r.backup}).exitCode, 0);

    std::mt19937 random = randomOfThisPart(2112);
    const int wanted = killsOfThisPart();
    int kills = 0;
    for (int tries = 0; kills < wanted && tries < 20 * wanted; ++tries) {
        QVERIFY(r.changeRegister());
        const QStringList before = r.previousFolders();
        if (!killedAtRandom(home, {"restore", r.backup}, range, random)) {
            r.isTheBackup();
            continue;
        }
        ++kills;
        const Run again = range.timed(home, {"restore", r.backup});
        QVERIFY2(again.exitCode == 0 && again.err.isEmpty(), qPrintable(again.err));
        r.isTheBackup();
        QCOMPARE(entriesOf(home.data()).filter(".restore-"), QStringList());
        // The register as it was: each table whole, with what it held, in a new dated folder.
        int records = 0, crimes = 0;
        for (const QString& folder : r.previousFolders()) {
            if (before.contains(folder)) continue;
            const QString path = QDir(home.data()).filePath(folder);
            if (QFile::exists(path + "/TakipData.DB") && countOf(path, tables::kRecordTable) == 60)
                ++records;
            if (QFile::exists(path + "/SucData.db") &&
                countOf(path, tables::kCrimeTable) == int(commonCrimeNames().size()) + 1)
                ++crimes;
        }
        QCOMPARE(records, 1);
        QCOMPARE(crimes, 1);
    }
    QCOMPARE(kills, wanted);
}

// The register holds personal data: what the tool makes, the journal files of a table the
// engine writes to, and backups, are for their owner alone; check warns about anything else.
void TestMaintenance::registerIsForItsOwnerAlone() {
    Home home;
    Restorable r(home);
    QVERIFY(r.make());
    QCOMPARE(home.tool({"restore", r.backup}).exitCode, 0);
    {
        const std::unique_ptr<Store> open = tablefile::open(
            QDir(home.data()).filePath(tables::kRecordTable), tables::recordFields(), "Table1");
        Row row(tables::recordFields().size());
        open->insertRow(row);
        QVERIFY(QFile::exists(QDir(home.data()).filePath("TakipData.DB-wal")));
        const QStringList paths{home.data(),
                                home.data() + "/TakipData.DB",
                                home.data() + "/TakipData.DB-wal",
                                home.data() + "/TakipData.DB-shm",
                                home.data() + "/SucData.db",
                                r.backup,
                                r.backup + "/TakipData.DB",
                                r.backup + "/SucData.db",
                                QDir(home.data()).filePath(r.previousFolders().first())};
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
        for (const QString& path : paths)
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
    }
    Run run = home.tool({"check"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.out.contains("warning"), qPrintable(run.out));
    QVERIFY(QFile::setPermissions(home.data() + "/SucData.db",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    run = home.tool({"check"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("warning: " + home.data() +
                               "/SucData.db can be read by other users of this computer"));
}

// An administrator defines the alias once for every user in the system's configuration; a
// user's own definition comes first. A relative directory is taken from the defining file's
// folder.
void TestMaintenance::aliasFromTheSystemsConfiguration() {
    Home home;
    const QString shared = home.path("ortak");
    QCOMPARE(home.tool({"init", "--dir", shared}).exitCode, 0);
    QCOMPARE(home.tool({"demo", "--records", "7", "--database", shared}).exitCode, 0);
    QVERIFY(QFile::remove(home.path("config/tovek2002/engine.ini")));
    QVERIFY(QDir().mkpath(home.systemConfig() + "/tovek2002"));
    writeFile(home.systemConfig() + "/tovek2002/engine.ini",
              "[Aliases]\r\nTovek2002=../../ortak\r\n");

    Run run = home.tool({"query", "--fields", "Kod"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out.count('\n'), 8);  // the header and the 7 records of the shared register

    // The user's own definition wins.
    const QString own = home.path("kendi");
    QCOMPARE(home.tool({"init", "--dir", own, "--redefine"}).exitCode, 0);
    run = home.tool({"query", "--fields", "Kod"});
    QCOMPARE(run.out.count('\n'), 1);
}

TOVEK_TEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
