// tovek-db report as scripts run it: the real program writing the list and the card as PDF
// files from a register in a temporary directory, and its one-line errors.
#include "PdfInfo.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each data row of the two tests becomes one run of the program as a child process. initTestCase()
// first fills one database that the rows share; tool() then starts the program in a controlled
// environment and packs its exit code and both output streams into a Run, which the test compares
// with the row. An exitCode of -1 means that the program timed out, did not start or crashed, so
// it can match no row, as they expect 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

class TestReportCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesThePdf_data();
    void writesThePdf();
    void errors_data();
    void errors();

private:
    Run tool(const QStringList& arguments) const;

    // Stands in for the user's home in the child's environment, so that the user's own settings
    // and data stay out of the runs. Removed with the test object.
    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> m_db;
};

void TestReportCommand::initTestCase() {
    // Made here and not per row, as the rows only ask for reports. Both tests use m_db without a
    // check, which holds because Qt Test runs initTestCase() before them.
    m_db = std::make_unique<TestDatabase>();
    QList<TestDatabase::Values> records;
    // Every tenth surname is Kara, from Kara10 to Kara120, which makes 12; the other 111 are Ak.
    // The rows below depend on this count and on the card of record 20 showing Kara20, the
    // twentieth one added.
    for (int i = 1; i <= 123; ++i)
        records << TestDatabase::Values{{"Soyadi", i % 10 == 0 ? QStringLiteral("Kara%1").arg(i)
                                                               : QStringLiteral("Ak%1").arg(i)},
                                        {"Adi", QStringLiteral("Ali")}};
    m_db->addRecords(records);
}

Run TestReportCommand::tool(const QStringList& arguments) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the tool needs no display of its own
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    // The program is looked for beside the test's own executable, not on the PATH, so both have to
    // be built into one directory.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tovek-db"), arguments);
    Run run;
    // False after five minutes, and also when the program could not be started. In both cases
    // exitCode keeps its -1.
    if (!p.waitForFinished(5 * 60 * 1000)) {
        p.kill();
        // Waits for the killed process to be gone, since a QProcess must not be destroyed while
        // its program still runs.
        p.waitForFinished();
        run.err = QStringLiteral("tovek-db did not finish");
        return run;
    }
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    // After a crash exitCode() means nothing, so -1 takes its place.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

void TestReportCommand::writesThePdf_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("shown");     // texts the PDF holds
    QTest::addColumn<QStringList>("notShown");  // texts it must not hold
    QTest::newRow("list of every record")
        << QStringList{"list"} << 3 << QStringList{"Aranan Şahıslar Listesi", "Ak1", "Sayfa 3"}
        << QStringList{};
    // The 12 Kara records match and fit one page, hence no second page number. The pattern is in
    // small letters and still has to find "Kara".
    QTest::newRow("list filtered")
        << QStringList{"list", "--filter", "[Soyadi]='ka*'"} << 1
        << QStringList{"Kara10", "Kara120", "Sayfa 1"} << QStringList{"Ak1 ", "Sayfa 2"};
    QTest::newRow("list filtered, the filter ignoring case")
        << QStringList{"list", "--filter", "[Soyadi]='KA*'"} << 1
        << QStringList{"Kara10", "Kara120", "Sayfa 1"} << QStringList{"Ak1 ", "Sayfa 2"};
    // With no match the PDF still has one page with title and page number, but the column captions
    // are left out.
    QTest::newRow("list of nothing")
        << QStringList{"list", "--filter", "[Soyadi]='z*'"} << 1
        << QStringList{"Aranan Şahıslar Listesi", "Sayfa 1"} << QStringList{"SOYADI"};
    QTest::newRow("card") << QStringList{"card", "--record", "20"} << 1
                          << QStringList{"Kara20", "ÖRNEK", "Soyadı"} << QStringList{"Ak19"};
}

void TestReportCommand::writesThePdf() {
    QFETCH(QStringList, arguments);
    QFETCH(int, pages);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const Run run = tool(QStringList{"report"} + arguments +
                         QStringList{"--pdf", path, "--database", m_db->directory()});
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(run.err));
    // One page gives "wrote 1 page to ...", three give "wrote 3 pages to ...". The word and the
    // path go in through one arg() call, so a percent sign with a digit in the path is not taken
    // for a place to fill.
    QCOMPARE(
        run.out,
        QStringLiteral("wrote %1 %2 to %3\n").arg(pages).arg(pages == 1 ? "page" : "pages", path));
    const PdfInfo info = PdfInfo::of(path);
    QCOMPARE(info.pages, pages);
    QVERIFY(info.isA4());
    // Titles, captions and values alike in the one family that stands in for Tahoma and Arial.
    QCOMPARE(info.fonts, QStringList{"LiberationSans"});
    const QString text = PdfInfo::textOf(path);
    for (const QString& s : shown) QVERIFY2(text.contains(s), qPrintable(s));
    for (const QString& s : notShown) QVERIFY2(!text.contains(s), qPrintable(s));
}

void TestReportCommand::errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 1 is for requests that fail on the data, such as Kod 999 among 123 records; code 2
    // is for arguments that are wrong in themselves.
    QTest::newRow("unknown Kod") << QStringList{"card", "--record", "999"} << 1
                                 << "tovek-db: no record with Kod 999";
    QTest::newRow("bad filter") << QStringList{"list", "--filter", "[Yok]='a'"} << 1
                                << "tovek-db: Table1: Field 'Yok' not found";
    QTest::newRow("unknown report")
        << QStringList{"cards"} << 2 << "tovek-db: report: unknown report 'cards' (list or card)";
    QTest::newRow("card without Kod")
        << QStringList{"card"} << 2 << "tovek-db: report: --record KOD is required for the card";
    QTest::newRow("Kod not a number") << QStringList{"card", "--record", "x"} << 2
                                      << "tovek-db: --record: 'x' is not a whole number of at "
                                         "least 1";
    // The option itself is refused for a card, so its value need not be a filter that could be
    // read.
    QTest::newRow("filter for the card") << QStringList{"card", "--record", "1", "--filter", "x"}
                                         << 2 << "tovek-db: report: --filter is for the list";
}

void TestReportCommand::errors() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const Run run = tool(QStringList{"report"} + arguments +
                         QStringList{"--pdf", path, "--database", m_db->directory()});
    QCOMPARE(run.exitCode, exitCode);
    // The whole error stream is compared, so a second line or a warning from a library fails the
    // row as well.
    QCOMPARE(run.err, message + '\n');
    QVERIFY(!QFile::exists(path));
}

// The test draws nothing itself, so an application object without a display is enough;
// applicationDirPath() needs that much.
QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
