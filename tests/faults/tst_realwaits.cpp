// The waits users sit out, at their real lengths: the other tests shorten them (TestHome). A
// table file another program holds is waited for 5 s, then given up with one message; a
// confirmed exit shows its goodbye for 2001 ms from the menu and 1001 ms when the window is
// closed, and writes the settings file after it.
#include "Alias.h"
#include "Application.h"
#include "BadFiles.h"
#include "DialogAnswerer.h"
#include "Program.h"
#include "TableDefs.h"
#include "TestDatabase.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

class TestRealWaits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lockWaitIsFiveSeconds();
    void exitPause_data();
    void exitPause();
};

void TestRealWaits::initTestCase() {
    qunsetenv("TOVEK_LOCK_WAIT_MS");
    qunsetenv("TOVEK_PAUSE_MS");
}

// A confirmed exit asks the loop to end; one turn of the loop takes that back.
void TestRealWaits::cleanup() {
    program::destroyWindows();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TestRealWaits::lockWaitIsFiveSeconds() {
    const TestDatabase db;
    badfiles::Lock lock(db.recordFile(), QStringLiteral("exclusive"));
    QVERIFY(lock.held());
    QElapsedTimer clock;
    clock.start();
    const QString error = errorOf([&] { db.openRecordTable(); });
    const qint64 waited = clock.elapsed();
    QCOMPARE(error, QStringLiteral("Table1: Table file '%1' is locked by another program")
                        .arg(db.recordFile()));
    QVERIFY2(waited >= 5000 && waited < 30000, qPrintable(QString::number(waited)));
}

void TestRealWaits::exitPause_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("Çıkış in the menu") << true << 2001;
    QTest::newRow("the window closed") << false << 1001;
}

void TestRealWaits::exitPause() {
    QFETCH(bool, byMenu);
    QFETCH(int, pauseMs);
    const TestDatabase db;
    db.addSurnames({QStringLiteral("Kaya")});
    alias::define(QLatin1String(tables::kAlias), db.directory());
    QFile::remove(TForm1::settingsFilePath());
    program::createWindows();
    Form1->show();
    auto question = DialogAnswerer::pressing(QStringLiteral("Evet"));
    QElapsedTimer clock;
    clock.start();
    if (byMenu)
        Form1->k2->trigger();
    else
        Form1->close();
    const qint64 took = clock.elapsed();
    QVERIFY(question.answered());
    QVERIFY2(took >= pauseMs && took < pauseMs + 10000, qPrintable(QString::number(took)));
    QCOMPARE(Form1->StatusBar1->currentMessage(),
             QStringLiteral("Tovek2002 kullandığınız için teşekkür ederiz. İyi günler!"));
    QVERIFY(QFile::exists(TForm1::settingsFilePath()));
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestRealWaits test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_realwaits.moc"
