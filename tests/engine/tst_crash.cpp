// A process that writes records is killed at random moments; after every kill the table opens,
// passes its check, and holds every write that had returned, with its values.
#include "TestDatabase.h"

#include "TableDefs.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <random>

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNothing();
};

void TestCrash::killedWriterLosesNothing() {
    TestDatabase db;
    const QString child = QCoreApplication::applicationDirPath() + "/crash_child";
    std::mt19937 random(20021);
    QMap<QString, QPair<QString, QString>> expected;  // Kod -> surname, name
    QSet<QString> mayBeGone;                          // deletes the kill may have cut short
    int kills = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess p;
        p.start(child, {db.directory(), QString::number(round)});
        QVERIFY(p.waitForStarted());
        QTest::qWait(int(30 + random() % 200));
        p.kill();  // SIGKILL
        QVERIFY(p.waitForFinished());
        ++kills;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() < 2) continue;  // a line cut by the kill has no value yet
            const QString kod = QString::fromUtf8(parts[1]);
            if (parts[0] == "posted" && parts.size() == 3)
                expected[kod] = {QString::fromUtf8(parts[2]), QString()};
            if (parts[0] == "edited" && parts.size() == 3)
                expected[kod].second = QString::fromUtf8(parts[2]);
            if (parts[0] == "editing" && expected.contains(kod)) expected[kod].second.clear();
            if (parts[0] == "deleting") mayBeGone.insert(kod);
            if (parts[0] == "deleted") {
                expected.remove(kod);
                mayBeGone.remove(kod);
            }
        }
        QCOMPARE(tablefile::check(db.recordFile(), tables::recordFields()), QStringList());
        auto t = db.openRecordTable();
        QMap<QString, QPair<QString, QString>> found;
        for (t->first(); !t->eof(); t->next())
            found[t->fieldByName("Kod")->text()] = {t->fieldByName("Soyadi")->text(),
                                                    t->fieldByName("Adi")->text()};
        // Each write that returned is there; a write the kill interrupted may or may not be.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (mayBeGone.contains(it.key()) && !found.contains(it.key())) continue;
            QVERIFY2(found.contains(it.key()), qPrintable("lost record " + it.key()));
            QCOMPARE(found[it.key()].first, it.value().first);
            if (!it.value().second.isEmpty()) QCOMPARE(found[it.key()].second, it.value().second);
        }
        expected = found;  // what the next round starts from
        mayBeGone.clear();
    }
    QVERIFY(kills == 25);
    QVERIFY(expected.size() > 0);
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
