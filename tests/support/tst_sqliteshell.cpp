// The sqlite3 shell as the tests run it on a table file: it waits for a lock another program
// holds for a moment instead of giving up, and tells how it ended.
#include "SqliteShell.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSqliteShell : public QObject {
    Q_OBJECT

private slots:
    void init();
    void waitsForAnotherProgramsLock();
    void howItEnded_data();
    void howItEnded();

private:
    QString file() const { return m_dir->filePath("Kayit.db"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSqliteShell::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QCOMPARE(sqliteshell::output(file(), "CREATE TABLE Kayit (Ad TEXT)"), QString());
}

// Another shell takes the write lock and keeps it for a second; a write meanwhile waits and
// then goes in after the other's.
void TestSqliteShell::waitsForAnotherProgramsLock() {
    QProcess holder;
    sqliteshell::start(holder, file());
    QVERIFY(holder.waitForStarted());
    holder.write("BEGIN IMMEDIATE; INSERT INTO Kayit VALUES ('Önce'); SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));
    holder.write(".system sleep 1\nCOMMIT;\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForBytesWritten());
    QCOMPARE(sqliteshell::output(file(), "INSERT INTO Kayit VALUES ('Sonra')"), QString());
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(sqliteshell::output(file(), "SELECT Ad FROM Kayit ORDER BY rowid"), "Önce\nSonra\n");
}

void TestSqliteShell::howItEnded_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("commands in turn")
        << QStringList{"INSERT INTO Kayit VALUES ('Işık')", "SELECT Ad, length(Ad) FROM Kayit"} << 0
        << false << "Işık|4\n"
        << "";
    QTest::newRow("a failed statement") << QStringList{"SELECT Ad FROM Yok"} << 1 << false << ""
                                        << "no such table: Yok";
    QTest::newRow("killed") << QStringList{".system kill -9 $PPID", "SELECT 1"} << -1 << true << ""
                            << "";
}

void TestSqliteShell::howItEnded() {
    QFETCH(QStringList, commands);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const sqliteshell::Run run = sqliteshell::run(file(), commands);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.crashed, crashed);
    QCOMPARE(run.out, out);
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
}

TOVEK_TEST_GUILESS_MAIN(TestSqliteShell)
#include "tst_sqliteshell.moc"
