// tovek-db on a full disk: each command that writes says that the disk is full, names the place,
// exits non-zero, and leaves nothing half-written behind. The small disk is a tmpfs of a few
// kilobytes mounted in a mount namespace of the tool's own (unshare), so the test needs no
// rights beyond that; where the system allows no such namespace the test is skipped.
#include "ToolRun.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Mounts a tmpfs of $SMALL_DISK_SIZE on $0, copies $SMALL_DISK_SEED into it when given, fills
// what room is left when $SMALL_DISK_FILL is set, runs the tool ("$@"), takes the filling away,
// then runs the tool again with the words of $SMALL_DISK_AFTER when given, and lists what the
// small disk holds after a "--- left" line. The tmpfs goes with the namespace.
const char* const kSmallDisk = R"(
mount -t tmpfs -o size="$SMALL_DISK_SIZE",mode=0700 tmpfs "$0" || exit 77
if [ -n "$SMALL_DISK_SEED" ]; then cp -a "$SMALL_DISK_SEED"/. "$0"/ || exit 78; fi
if [ -n "$SMALL_DISK_FILL" ]; then cat /dev/zero > "$0/.filling" 2>/dev/null; fi
"$@"; rc=$?
rm -f "$0/.filling"
if [ -n "$SMALL_DISK_AFTER" ]; then "$1" $SMALL_DISK_AFTER; fi
echo "--- left"
find "$0" -mindepth 1 -printf '%P\n' | sort
exit $rc
)";

struct DiskRun {
    int exitCode = -1;
    QStringList out;  // before the "--- left" line
    QStringList left;
    QString err;
};

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsSayTheDiskIsFull_data();
    void commandsSayTheDiskIsFull();

private:
    // Runs the tool in the home with the small disk mounted on disk.
    DiskRun onSmallDisk(const QString& disk, const QString& size, const QStringList& arguments,
                        const QString& seed = {}, const QString& after = {},
                        bool filled = false) const;

    QTemporaryDir m_home;
    QString m_register;  // 3,000 demonstration records, on the ordinary disk
    QString m_csv;       // 20,000 new people as CSV
};

DiskRun TestFullDisk::onSmallDisk(const QString& disk, const QString& size,
                                  const QStringList& arguments, const QString& seed,
                                  const QString& after, bool filled) const {
    QDir().mkpath(disk);
    QProcessEnvironment env;
    env.insert("SMALL_DISK_SIZE", size);
    env.insert("SMALL_DISK_SEED", seed);
    env.insert("SMALL_DISK_AFTER", after);
    if (filled) env.insert("SMALL_DISK_FILL", "1");
    env.insert("XDG_DATA_HOME", disk);
    env.insert("XDG_CONFIG_HOME", disk + "-config");  // no alias defined yet
    const toolrun::Run run = toolrun::run(m_home.path(), arguments, env,
                                          {"unshare", "-rm", "sh", "-c", kSmallDisk, disk});
    DiskRun result;
    result.exitCode = run.exitCode;
    result.err = QString::fromUtf8(run.err);
    const QStringList lines = run.lines();
    const qsizetype marker = lines.indexOf("--- left");
    result.out = lines.mid(0, marker);
    if (marker >= 0) result.left = lines.mid(marker + 1);
    return result;
}

void TestFullDisk::initTestCase() {
    QVERIFY(m_home.isValid());
    const DiskRun probe = onSmallDisk(m_home.filePath("probe"), "64k", {"--version"});
    if (probe.exitCode != 0)
        QSKIP(qPrintable("no small disk of the test's own can be mounted here: " + probe.err));

    m_register = m_home.filePath("register");
    const QProcessEnvironment data = [&] {
        QProcessEnvironment env;
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        return env;
    }();
    QCOMPARE(toolrun::run(m_home.path(), {"init"}, data).exitCode, 0);
    const QString made = m_home.filePath("data/tovek2002");
    QCOMPARE(
        toolrun::run(m_home.path(), {"demo", "--records", "3000", "--database", made}).exitCode, 0);
    m_csv = m_home.filePath("people.csv");
    QByteArray csv = "Adi,Soyadi,Dyeri\n";
    for (int i = 0; i < 20000; ++i)
        csv += "Ayşe,Çelikkaya " + QByteArray::number(i) + ",Eskişehir\n";
    toolrun::writeFile(m_csv, csv);
    QVERIFY(QDir().rename(made, m_register));
}

void TestFullDisk::commandsSayTheDiskIsFull_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("arguments");  // DISK stands for the small disk
    QTest::addColumn<bool>("registerOnDisk");    // the register is copied onto the disk first
    QTest::addColumn<QStringList>("left");       // what the small disk holds after
    QTest::addColumn<bool>("filled");            // no room at all is left beside the register

    // A fresh register does not fit: no table file is left, whole or not.
    QTest::newRow("init") << "16k" << QStringList{"init"} << false << QStringList{"tovek2002"}
                          << false;
    // The backup of 1.8 MB does not fit beside nothing: the target is not there at all.
    QTest::newRow("backup") << "512k" << QStringList{"backup", "DISK/yedek", "--database", "REG"}
                            << false << QStringList{} << false;
    // The register fits with a little room, the new records do not: nothing of them is stored.
    const QStringList kept{"SucData.db", "TakipData.DB"};
    QTest::newRow("demo") << "2200k"
                          << QStringList{"demo", "--records", "5000", "--database", "DISK"} << true
                          << kept << false;
    QTest::newRow("import-csv") << "2200k"
                                << QStringList{"import-csv", "TakipData.DB", "CSV", "--database",
                                               "DISK"}
                                << true << kept << false;
    // The history's own writes, with no room left at all.
    QTest::newRow("history-prune")
        << "2200k" << QStringList{"history", "--prune-before", "2100-01-01", "--database", "DISK"}
        << true << kept << true;
}

void TestFullDisk::commandsSayTheDiskIsFull() {
    QFETCH(QString, size);
    QFETCH(QStringList, arguments);
    QFETCH(bool, registerOnDisk);
    QFETCH(QStringList, left);
    QFETCH(bool, filled);

    const QString disk = m_home.filePath(QString("disk-") + QTest::currentDataTag());
    arguments.replaceInStrings(QRegularExpression("^DISK"), disk);
    arguments.replaceInStrings(QRegularExpression("^REG$"), m_register);
    arguments.replaceInStrings(QRegularExpression("^CSV$"), m_csv);
    const QString after = registerOnDisk ? "query --fields Kod --database " + disk : QString();
    const DiskRun run =
        onSmallDisk(disk, size, arguments, registerOnDisk ? m_register : QString(), after, filled);

    QVERIFY2(run.exitCode != 0 && run.exitCode != 77 && run.exitCode != 78,
             qPrintable(QString::number(run.exitCode) + ": " + run.err + run.out.join("\n")));
    QVERIFY2(run.err.contains(QRegularExpression(
                 "disk holding '?" + QRegularExpression::escape(disk) + ".* is full",
                 QRegularExpression::CaseInsensitiveOption)),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains("I/O", Qt::CaseInsensitive), qPrintable(run.err));
    QCOMPARE(run.left, left);
    // The records already there are all still there, readable.
    if (registerOnDisk) QCOMPARE(run.out.size(), 1 + 3000);
}

}  // namespace

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
