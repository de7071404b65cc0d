// A process that writes the settings file key by key is killed (SIGKILL) at random moments.
// After every kill the file is whole: complete lines only, the lines nobody writes as they
// were, and each key holding its old or its new value; and no temporary file is left beside it.
#include "Cp1254.h"
#include "IniFile.h"
#include "SettingsSets.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <random>

namespace {

constexpr int kKills = 300;
constexpr qint64 kMaxKillingMs = 30 * 1000;

// Lines of the file that the program never writes; they must come through every rewrite.
const QByteArray kHead = "; Tovek2002 ayarları\r\n[Yazıcı]\r\nKagit=A4\r\n\r\n";

// The files in directory other than the settings file.
QStringList others(const QString& directory) {
    QStringList files = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeOne("Tovek2002.INI");
    return files;
}

}  // namespace

class TestSettingsCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesAWholeFile();
    void twoWritersTakeTurns();
};

void TestSettingsCrash::killedWriterLeavesAWholeFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Tovek2002.INI");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cp1254::encode(QString::fromUtf8(kHead)));
    }
    IniFile ini(path);
    for (const settingssets::Key& key : settingssets::keys())
        ini.writeString(settingssets::kSection, key.name, key.values[0]);

    const QString child = QCoreApplication::applicationDirPath() + "/settings_child";
    std::mt19937 random(1254);
    int kills = 0, mixed = 0, leftFiles = 0;
    QElapsedTimer clock;
    clock.start();
    while (kills < kKills && clock.elapsed() < kMaxKillingMs) {
        QProcess p;
        p.start(child, {path});
        QVERIFY(p.waitForStarted());
        QTest::qWait(int(random() % 30));
        p.kill();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);  // killed, not ended by an error
        ++kills;

        // Besides the file, the killed writer may have left its temporary file, which the next
        // write removes.
        const QStringList left = others(dir.path());
        QVERIFY2(left.size() <= 1, qPrintable(left.join(' ')));
        leftFiles += int(left.size());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.startsWith(cp1254::encode(QString::fromUtf8(kHead))), bytes.constData());
        QVERIFY2(bytes.endsWith("\r\n"), "the last line is cut");
        // After the lines nobody writes: the section and each key once, in the order written.
        QList<QByteArray> lines =
            bytes.mid(cp1254::encode(QString::fromUtf8(kHead)).size()).split('\n');
        lines.removeLast();
        QCOMPARE(lines.size(), settingssets::keys().size() + 1);
        QCOMPARE(lines[0], QByteArray("[Form]\r"));
        QSet<int> sets;
        for (int i = 0; i < settingssets::keys().size(); ++i) {
            const settingssets::Key& key = settingssets::keys()[i];
            const QString line = cp1254::decode(lines[i + 1]);
            const int set = line == key.name + "=" + key.values[0] + "\r"   ? 0
                            : line == key.name + "=" + key.values[1] + "\r" ? 1
                                                                            : -1;
            QVERIFY2(set >= 0, qPrintable(QString("after kill %1: %2").arg(kills).arg(line)));
            QCOMPARE(ini.readString(settingssets::kSection, key.name, "?"), key.values[set]);
            sets.insert(set);
        }
        if (sets.size() > 1) ++mixed;  // killed between two keys of one rewrite
    }
    qInfo(
        "%d kills survived, %d of them between two keys of one set; %d temporary files left "
        "by a kill and removed by the next write",
        kills, mixed, leftFiles);
    QVERIFY(kills > 0);
    // The next write (the next end of the program) leaves the file alone.
    ini.writeString(settingssets::kSection, "Top", "10");
    QCOMPARE(others(dir.path()), QStringList());
}

// Two copies of the program ending at once write the same file: neither write fails (a writer
// that throws ends its process), and the file stays whole.
void TestSettingsCrash::twoWritersTakeTurns() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Tovek2002.INI");
    const QString child = QCoreApplication::applicationDirPath() + "/settings_child";
    QProcess first, second;
    first.start(child, {path});
    second.start(child, {path});
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());
    QTest::qWait(2000);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(second.state(), QProcess::Running);
    first.kill();
    second.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(second.waitForFinished());
    IniFile ini(path);
    for (const settingssets::Key& key : settingssets::keys())
        QVERIFY(QStringList({key.values[0], key.values[1]})
                    .contains(ini.readString(settingssets::kSection, key.name, "?")));
    ini.writeString(settingssets::kSection, "Top", "10");
    QCOMPARE(others(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestSettingsCrash)
#include "tst_settingscrash.moc"
