// Two copies of the program on one database, each a real window set driven as a user drives
// it (instance_child). Each copy sees its own saves at once; a save over the other copy's
// change or delete of the same record is refused with the engine's message and the record
// keeps the other copy's values; after a refusal the copy reads the table again and edits
// anew; after both end, the database tool's check passes and every saved record is there with
// its values.
#include "InstanceRecord.h"

#include "Alias.h"
#include "Table.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "TableFile.h"

#include <memory>

namespace {

const QString kChanged =
    QStringLiteral("Table1: Couldn't perform the edit because another user changed the record.");
const QString kDeleted =
    QStringLiteral("Table1: Couldn't perform the edit because another user deleted the record.");

// One copy of the program.
class Instance {
public:
    Instance() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + "/instance_child");
        m_process.waitForStarted();
        // Ready once it answers: its windows are up and it has read the table.
        const QString r = (*this)("count");
        if (!r.startsWith("ok ")) qWarning("start: %s", qPrintable(r));
    }
    ~Instance() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished();
    }

    // Sends a command; its answer comes with reply().
    void send(const QString& command) { m_process.write((command + "\n").toUtf8()); }
    QString reply() {
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(60 * 1000);
        if (!m_process.canReadLine()) return "<the program ended>";
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    QString operator()(const QString& command) {
        send(command);
        return reply();
    }
    // "add": the Kod the record got, or -1.
    qint64 add(int token) {
        const QString r = (*this)(QString("add %1").arg(token));
        if (!r.startsWith("ok ")) qWarning("add %d: %s", token, qPrintable(r));
        return r.startsWith("ok ") ? r.mid(3).toLongLong() : -1;
    }
    // Ends the program as the user would; true when it ended normally.
    bool quit() {
        send("quit");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(60 * 1000) &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

QString ok(int token) {
    return "ok " + instancerecord::textOf(token);
}

}  // namespace

class TestInstances : public QObject {
    Q_OBJECT

private slots:
    void init();
    void eachSeesItsOwnSavesAtOnce();
    void conflictingSaveIsRefused_data();
    void conflictingSaveIsRefused();
    void savesAtTheSameTimeAllLand();

private:
    // Both copies ended, the tool's check passes and the table file holds exactly expected
    // (Kod -> token), every record with all its values.
    void verifyDatabase(const QMap<qint64, int>& expected);

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_database;
};

void TestInstances::init() {
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The copies, the tool and this test read the configuration of this home only.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
    m_database = m_home->filePath("db");
    QVERIFY(QDir().mkpath(m_database));
    tablefile::create(m_database + "/" + tables::kRecordTable, tables::recordFields());
    tablefile::create(m_database + "/" + tables::kCrimeTable, tables::crimeFields());
    alias::define(QLatin1String(tables::kAlias), m_database);
}

void TestInstances::verifyDatabase(const QMap<qint64, int>& expected) {
    const toolrun::Run check =
        toolrun::run(QDir::homePath(), {"check", "--database", m_database}, {}, {}, 60000);
    QVERIFY2(check.exitCode == 0, check.out.constData());
    QVERIFY(check.err.isEmpty());

    Table t(tables::recordFields());
    t.setObjectName("Table1");
    t.setDatabaseName(m_database);
    t.setTableName(QLatin1String(tables::kRecordTable));
    t.open();
    QMap<qint64, QString> found;
    for (t.first(); !t.eof(); t.next())
        found[qint64(t.fieldByName("Kod")->asFloat())] = instancerecord::textOf(
            [&](const char* field) { return t.fieldByName(QLatin1String(field))->value(); });
    QCOMPARE(found.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(found[it.key()], instancerecord::textOf(it.value()));
}

void TestInstances::eachSeesItsOwnSavesAtOnce() {
    Instance a, b;
    const qint64 first = a.add(1);
    QVERIFY(first > 0);
    QCOMPARE(a("count"), "ok 1");
    QCOMPARE(a(QString("show %1").arg(first)), ok(1));
    QCOMPARE(b("count"), "ok 0");  // the other copy's save shows after it reads the table again
    QCOMPARE(b("refresh"), "ok 1");
    QCOMPARE(b(QString("show %1").arg(first)), ok(1));

    const qint64 second = b.add(2);
    const qint64 third = a.add(3);
    QVERIFY(second > first);
    QVERIFY(third > second);  // numbered by the table file, not by the copy
    QCOMPARE(b(QString("show %1").arg(second)), ok(2));
    QCOMPARE(a(QString("show %1").arg(third)), ok(3));
    QCOMPARE(a("count"), "ok 2");
    QCOMPARE(a("refresh"), "ok 3");
    QCOMPARE(a(QString("show %1").arg(second)), ok(2));

    QCOMPARE(b(QString("edit %1 4").arg(second)), "ok");
    QCOMPARE(b(QString("show %1").arg(second)), ok(4));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
    verifyDatabase({{first, 1}, {second, 4}, {third, 3}});
}

void TestInstances::conflictingSaveIsRefused_data() {
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("changed by the other copy, edited again at once") << false << false;
    QTest::newRow("changed by the other copy, read again and edited") << false << true;
    QTest::newRow("deleted by the other copy, tried again at once") << true << false;
    QTest::newRow("deleted by the other copy, read again") << true << true;
}

void TestInstances::conflictingSaveIsRefused() {
    QFETCH(bool, deleted);
    QFETCH(bool, readAgain);
    Instance a, b;
    const qint64 kod = a.add(1);
    const qint64 other = a.add(2);
    QCOMPARE(b("refresh"), "ok 2");
    QCOMPARE(b(QString("show %1").arg(kod)), ok(1));

    QCOMPARE(a(deleted ? QString("delete %1").arg(kod) : QString("edit %1 3").arg(kod)), "ok");
    QCOMPARE(b(QString("edit %1 4").arg(kod)), "error " + (deleted ? kDeleted : kChanged));
    // Nothing of the refused save reached the file: the other copy reads its own values.
    QCOMPARE(a("refresh"), deleted ? "ok 1" : "ok 2");
    QCOMPARE(a(QString("show %1").arg(kod)), deleted ? QString("missing") : ok(3));

    // The refusing copy shows the other copy's work, at once or read again, and edits anew.
    if (readAgain) QCOMPARE(b("refresh"), deleted ? "ok 1" : "ok 2");
    QCOMPARE(b(QString("show %1").arg(kod)), deleted ? QString("missing") : ok(3));
    QMap<qint64, int> expected = {{other, 2}};
    if (!deleted) {
        QCOMPARE(b(QString("edit %1 5").arg(kod)), "ok");
        QCOMPARE(b(QString("show %1").arg(kod)), ok(5));
        expected[kod] = 5;
    }
    QCOMPARE(b(QString("edit %1 6").arg(other)), "ok");
    expected[other] = 6;
    QCOMPARE(a("refresh"), deleted ? "ok 1" : "ok 2");
    if (!deleted) QCOMPARE(a(QString("show %1").arg(kod)), ok(5));
    QCOMPARE(a(QString("show %1").arg(other)), ok(6));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
    verifyDatabase(expected);
}

void TestInstances::savesAtTheSameTimeAllLand() {
    Instance a, b;
    QMap<qint64, int> expected;
    for (int token = 1; token <= 40; token += 2) {
        a.send(QString("add %1").arg(token));
        b.send(QString("add %1").arg(token + 1));
        for (auto [copy, t] : {std::pair{&a, token}, std::pair{&b, token + 1}}) {
            const QString r = copy->reply();
            QVERIFY2(r.startsWith("ok "), qPrintable(r));
            const qint64 kod = r.mid(3).toLongLong();
            QVERIFY2(!expected.contains(kod), qPrintable(QString("Kod %1 twice").arg(kod)));
            expected[kod] = t;
        }
    }
    QCOMPARE(a("count"), "ok 20");
    QCOMPARE(a("refresh"), "ok 40");
    QVERIFY(a.quit());
    QVERIFY(b.quit());
    verifyDatabase(expected);
}

QTEST_GUILESS_MAIN(TestInstances)
#include "tst_instances.moc"
