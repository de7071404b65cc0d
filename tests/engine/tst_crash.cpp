// Processes that write both tables are killed (SIGKILL) at random moments, some while they
// start and open the tables, most while they write. After every kill the tables open, the
// database tool's check passes, every write that had returned is there with all its values,
// every delete that had returned is gone, and a write the kill cut short is there whole or not
// at all. The kills are shared among parts of the test that run side by side, each on a database
// of its own with a seed of its own.
#include "CrashRecord.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <random>

namespace {

// The kills and the most time spent killing, both shared among the parts.
constexpr int kKills = 300;
constexpr qint64 kMaxKillingMs = 50 * 1000;

// What the tables must hold after a kill, and what a cut-short write may have left.
struct Expected {
    QMap<qint64, qint64> records;  // Kod -> token of its values
    QSet<qint64> crimes;           // tokens
    // Writes the kill may have cut short.
    std::optional<qint64> posting;                 // token
    std::optional<QPair<qint64, qint64>> editing;  // Kod, new token
    std::optional<qint64> deleting;                // Kod
    std::optional<qint64> crime;                   // token
    int returned = 0;                              // writes that returned in this run

    // Reads the lines of one run up to the kill. A line without its line break was cut.
    void read(const QByteArray& output) {
        QList<QByteArray> lines = output.split('\n');
        lines.removeLast();  // empty, or the cut line
        for (const QByteArray& line : lines) {
            const QList<QByteArray> w = line.split(' ');
            const auto number = [&](int i) { return w.value(i).toLongLong(); };
            if (w[0] == "posting") {
                posting = number(1);
            } else if (w[0] == "posted") {
                records[number(1)] = number(2);
                posting.reset();
            } else if (w[0] == "editing") {
                editing = {number(1), number(2)};
            } else if (w[0] == "edited") {
                records[number(1)] = editing->second;
                editing.reset();
            } else if (w[0] == "deleting") {
                deleting = number(1);
            } else if (w[0] == "deleted") {
                records.remove(number(1));
                deleting.reset();
            } else if (w[0] == "crime") {
                crime = number(1);
            } else if (w[0] == "crimed") {
                crimes.insert(number(1));
                crime.reset();
            } else {
                continue;
            }
            if (w[0].endsWith("ed")) ++returned;
        }
    }
    void settle() {
        posting.reset();
        editing.reset();
        deleting.reset();
        crime.reset();
        returned = 0;
    }
};

// Runs the database tool's check on directory, in a home of its own.
QString toolCheck(const QString& directory, const QString& home) {
    const toolrun::Run run = toolrun::run(home, {"check", "--database", directory}, {}, {}, 60000);
    if (run.exitCode != 0 || !run.err.isEmpty())
        return "tovek-db check failed: " + QString::fromUtf8(run.out + run.err);
    return {};
}

}  // namespace

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWritersLoseNothing();
};

void TestCrash::killedWritersLoseNothing() {
    TestDatabase db;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString child = QCoreApplication::applicationDirPath() + "/crash_child";
    const testmain::Part part = testmain::part();
    std::mt19937 random(20021 + unsigned(part.index));
    Expected expected;
    int kills = 0, startupKills = 0, verified = 0, returned = 0;
    QElapsedTimer clock;
    clock.start();
    const int runs = part.share(kKills);
    const qint64 maxKillingMs = kMaxKillingMs / part.count;
    // SQLite's temporary files, which a kill leaves behind, go with the home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", home.path());
    for (int run = 1; run <= runs && clock.elapsed() < maxKillingMs; ++run) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(child, {db.directory(), QString::number(run)});
        QVERIFY(p.waitForStarted());
        QByteArray output;
        // One kill in four lands in the start-up or the open; the others while it writes.
        if (random() % 4 == 0) {
            QTest::qWait(int(random() % 10));
        } else {
            while (!output.startsWith("open\n") && p.state() == QProcess::Running) {
                p.waitForReadyRead(1000);
                output += p.readAllStandardOutput();
            }
            QTest::qWait(int(random() % 60));
        }
        p.kill();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);  // killed, not ended by an error
        ++kills;
        output += p.readAllStandardOutput();
        if (!output.startsWith("open\n")) ++startupKills;
        expected.read(output);
        returned += expected.returned;

        const QString checked = toolCheck(db.directory(), home.path());
        QVERIFY2(checked.isEmpty(), qPrintable(QString("after kill %1: %2").arg(run).arg(checked)));

        // The record table: each record holds all the values of one write.
        QMap<qint64, qint64> found;
        auto records = db.openRecordTable();
        const FieldDefs& fields = tables::recordFields();
        Field* kod = records->fieldByName("Kod");
        for (records->first(); !records->eof(); records->next()) {
            const qint64 k = qint64(kod->asFloat());
            Row row;
            for (const auto& f : records->fields()) row.push_back(f->value());
            const QStringList values = crashrecord::texts(fields, row);
            QList<qint64> allowed;
            if (expected.records.contains(k))
                allowed << expected.records[k];
            else if (expected.posting)
                allowed << *expected.posting;
            if (expected.editing && expected.editing->first == k)
                allowed << expected.editing->second;
            std::optional<qint64> token;
            for (qint64 t : allowed)
                if (crashrecord::texts(fields, crashrecord::values(t)) == values) token = t;
            QVERIFY2(token, qPrintable(QString("after kill %1: record %2 holds %3, none of the "
                                               "writes %4")
                                           .arg(run)
                                           .arg(k)
                                           .arg(values.join('|'))
                                           .arg(allowed.size())));
            found[k] = *token;
            ++verified;
        }
        for (auto it = expected.records.cbegin(); it != expected.records.cend(); ++it)
            QVERIFY2(found.contains(it.key()) || expected.deleting == it.key(),
                     qPrintable(QString("after kill %1: lost record %2").arg(run).arg(it.key())));
        if (expected.posting) {  // a cut-short post adds one record at most
            int added = 0;
            for (qint64 k : found.keys()) added += expected.records.contains(k) ? 0 : 1;
            QVERIFY(added <= 1);
        }

        // The crime table likewise.
        QSet<qint64> crimes;
        auto crimeTable = db.openCrimeTable();
        for (crimeTable->first(); !crimeTable->eof(); crimeTable->next()) {
            const qint64 t = qint64(crimeTable->fieldByName("Kod")->asFloat());
            QCOMPARE(crimeTable->fieldByName("Suc")->value(), crashrecord::crime(t)[1]);
            QVERIFY(expected.crimes.contains(t) || expected.crime == t);
            crimes.insert(t);
            ++verified;
        }
        QVERIFY((expected.crimes - crimes).isEmpty());

        expected.records = found;  // what the next run starts from
        expected.crimes = crimes;
        expected.settle();
    }
    qInfo(
        "%d kills survived (%d in the start-up or the open, %d while writing), %d writes "
        "returned before a kill, %d records verified with all their values; at the end %d "
        "records and %d crimes",
        kills, startupKills, kills - startupKills, returned, verified, int(expected.records.size()),
        int(expected.crimes.size()));
    QVERIFY(kills > 0);
    QVERIFY(kills - startupKills > 0);
    QVERIFY(!expected.records.isEmpty());
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
