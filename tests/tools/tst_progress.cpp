// tovek-db's long commands on a terminal: a bar with the count, the rate and the time left on
// the standard error, redrawn at most five times a second and taken away at the end, leaving the
// final line on the standard output; no bar when the standard error is not a terminal or with
// --quiet. Ctrl+C typed on the terminal (and SIGTERM) in the middle of an import, a backup, a
// restore, an export or a report changes nothing: the register's records and soundness are as
// before, nothing staged is left, the exit code is 130 (143). The real tovek-db runs on a
// pseudo-terminal of the test's own, in a home of its own. Where a stage of a small register
// would be over before its first drawing, the tool is made to wait before each step of it
// (TOVEK_PROGRESS_STEP_MS).
#include "SqliteShell.h"
#include "Table.h"
#include "TableDefs.h"
#include "TableFile.h"
#include "TestMain.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A home of the test's own: its configuration in HOME/config, its data in HOME/data.
class Home {
public:
    Home() { QDir().mkpath(temporary()); }
    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }
    QString data() const { return path("data/tovek2002"); }
    // The children's temporary folder ($TMPDIR): the SQLite temporary files of a child that
    // is killed go with the home.
    QString temporary() const { return path("tmp"); }

    toolrun::Run tool(const QStringList& arguments, int stepMs = 0) const {
        return toolrun::run(m_dir.path(), arguments, stepEnvironment(stepMs));
    }

    // What makes the tool wait stepMs before each step of its stages; nothing when 0.
    static QProcessEnvironment stepEnvironment(int stepMs) {
        QProcessEnvironment env;
        if (stepMs > 0) env.insert("TOVEK_PROGRESS_STEP_MS", QString::number(stepMs));
        return env;
    }

private:
    QTemporaryDir m_dir;
};

// What the tool showed on its terminal (its standard error), what it wrote to its standard
// output (a file), its exit code (-1 when a signal ended it) and how long it ran.
struct TerminalRun {
    int exitCode = -1;
    QByteArray terminal;
    QByteArray out;
    qint64 ms = 0;
};

// Runs the tool with its standard error on a pseudo-terminal 100 columns wide, waiting stepMs
// before each step of its stages. Once the terminal shows interruptAt, the tool is interrupted:
// Ctrl+C typed on the terminal for SIGINT, the signal sent to it otherwise.
TerminalRun onTerminal(const Home& home, const QStringList& arguments, int stepMs = 0,
                       const QByteArray& interruptAt = {}, int signal = SIGINT) {
    // Everything the child needs is made before the fork.
    const std::string program =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/tovek-db").toStdString();
    std::vector<std::string> args{program};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path("config"));
    environment.insert("XDG_DATA_HOME", home.path("data"));
    environment.insert("TERM", "xterm");
    environment.insert("TMPDIR", home.temporary());
    environment.insert(Home::stepEnvironment(stepMs));
    std::vector<std::string> env;
    for (const QString& e : environment.toStringList()) env.push_back(e.toStdString());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string outPath = QFile::encodeName(home.path("stdout.txt")).toStdString();
    const std::string directory = QFile::encodeName(home.path()).toStdString();

    TerminalRun run;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 100;
    int terminal = -1;
    QElapsedTimer time;
    time.start();
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) return run;
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::chdir(directory.c_str()) != 0)
            _exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    bool interrupted = false;
    for (;;) {
        pollfd p{terminal, POLLIN, 0};
        if (::poll(&p, 1, 100) < 0 && errno != EINTR) break;
        if (time.elapsed() > 5 * 60 * 1000) ::kill(pid, SIGKILL);
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO: the tool closed the terminal
        run.terminal.append(buffer, n);
        if (!interrupted && !interruptAt.isEmpty() && run.terminal.contains(interruptAt)) {
            interrupted = true;
            if (signal != SIGINT || ::write(terminal, "\x03", 1) != 1) ::kill(pid, signal);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.ms = time.elapsed();
    ::close(terminal);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = toolrun::readFile(home.path("stdout.txt"));
    return run;
}

// One drawing of the bar: the stage, the bar, the count, the rate and the time left.
const QRegularExpression kBar(
    R"(\r(\w+) \[[#.]{10,}\] (\d+(?:\.\d)?) / (\d+(?:\.\d)?) (records|MB)  (\d+(?:\.\d)?)(?: MB)?/s  (\d+:\d\d) left\x1b\[K)");

// A CSV file of n records with a surname and a name each.
void writeCsv(const QString& path, int n) {
    QByteArray bytes = "Soyadi,Adi\r\n";
    for (int i = 0; i < n; ++i) bytes += "Soyad" + QByteArray::number(i) + ",Ad\r\n";
    toolrun::writeFile(path, bytes);
}

void setUp(const Home& home, const QString& what);

// Makes a home for a command: "register" makes one of 20000 records, "small register" one of
// 1000; "backup" backs the register of 20000 up into HOME/yedek; "csv" writes HOME/kayit.csv with
// 1000 records into an empty register.
void make(const Home& home, const QString& what) {
    if (what == "backup") {
        setUp(home, "register");
        QCOMPARE(home.tool({"backup", home.path("yedek")}).exitCode, 0);
        return;
    }
    QCOMPARE(home.tool({"init"}).exitCode, 0);
    if (what == "csv") return writeCsv(home.path("kayit.csv"), 1000);
    if (what == "empty") return;
    QCOMPARE(home.tool({"demo", "--records", what == "small register" ? "1000" : "20000"}).exitCode,
             0);
}

// Sets a home up for a command as make() does. Each kind is made once, in a home kept until the
// test ends, and copied from there: copying a register takes a fraction of making it.
void setUp(const Home& home, const QString& what) {
    static std::map<QString, std::unique_ptr<Home>> made;
    std::unique_ptr<Home>& from = made[what];
    if (!from) {
        from = std::make_unique<Home>();
        make(*from, what);
    }
    QCOMPARE(home.tool({"init"}).exitCode, 0);
    // The register's files and the backup (no absolute path inside), and the CSV file.
    QProcess cp;
    cp.start("sh", {"-c",
                    "cp -a \"$1\"/. \"$2\"/ && "
                    "for f in kayit.csv yedek; do [ ! -e \"$3/$f\" ] || "
                    "cp -a \"$3/$f\" \"$4/\"; done",
                    "sh", from->data(), home.data(), from->path(), home.path()});
    QVERIFY(cp.waitForFinished(120 * 1000));
    QCOMPARE(cp.exitCode(), 0);
}

// Whether out, trimmed, is the final line: pattern with HOME standing for the home's path.
bool isFinalLine(const QByteArray& out, QString pattern, const Home& home) {
    pattern.replace("HOME", QRegularExpression::escape(home.path()));
    return QRegularExpression(pattern).match(QString::fromUtf8(out).trimmed()).hasMatch();
}

int countOf(const QString& directory) {
    Table table(tables::recordFields());
    table.setDatabaseName(directory);
    table.setTableName(QLatin1String(tables::kRecordTable));
    table.open();
    return table.recordCount();
}

// What SQLite's own check says of the record table.
QByteArray integrityOf(const QString& directory) {
    return sqliteshell::run(QDir(directory).filePath(tables::kRecordTable),
                            {"PRAGMA integrity_check"})
        .out.trimmed()
        .toUtf8();
}

QStringList entriesOf(const QString& directory) {
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

void checkRow();

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void commands_data();
    void barOnATerminal_data() { commands_data(); }
    void barOnATerminal();
    void onlyTheFinalLineElsewhere_data() {
        commands_data();
        checkRow();
    }
    void checkDrawsItsBar();
    void onlyTheFinalLineElsewhere();
    void interruptedImportChangesNothing_data();
    void interruptedImportChangesNothing();
    void interruptedBackupLeavesNothing_data();
    void interruptedBackupLeavesNothing();
    void interruptedWritesNoFile_data();
    void interruptedWritesNoFile();
    void interruptedExportToTheOutputSaysSo();
    void backupWhileAnotherProgramSaves();
};

// The tool's waits before each step: one of a record, so that a stage of 1000 records lasts a
// second; one of a batch (1024 pages of a copy, 256 records of a report), so that the copy of
// the register of 20000 records (its first table in four batches, the last not counted) or a
// report of 1000 records lasts long enough to be drawn, and to be interrupted in its middle
// whatever the load of the machine.
constexpr int kRecordStepMs = 1;
constexpr int kBatchStepMs = 250;
constexpr int kInterruptedBatchStepMs = 1000;

void TestProgress::commands_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("finalLine");  // a pattern; HOME stands for the home
    QTest::addColumn<int>("stepMs");         // the tool's wait before each step

    struct Command {
        const char* name;
        QString setup;
        QStringList arguments;
        QString finalLine;
        int stepMs;
    };
    const Command commands[] = {
        {"demo",
         "empty",
         {"demo", "--records", "1000"},
         "^appended 1000 records to HOME/data/tovek2002/TakipData.DB$",
         kRecordStepMs},
        {"import-csv",
         "csv",
         {"import-csv", "TakipData.DB", "kayit.csv"},
         "^imported 1000 records into HOME/data/tovek2002/TakipData.DB$",
         kRecordStepMs},
        {"export-csv",
         "small register",
         {"export-csv", "TakipData.DB", "kayit.csv"},
         "^exported 1000 records from HOME/data/tovek2002/TakipData.DB to kayit.csv$",
         kRecordStepMs},
        {"export-xlsx",
         "small register",
         {"export-xlsx", "TakipData.DB", "kayit.xlsx"},
         "^exported 1000 records of TakipData.DB to HOME/kayit.xlsx$",
         kRecordStepMs},
        {"backup",
         "register",
         {"backup", "yedek"},
         "^copied HOME/data/tovek2002/TakipData.DB to HOME/yedek/TakipData.DB\ncopied "
         ".*SucData.db$",
         kBatchStepMs},
        {"restore",
         "backup",
         {"restore", "yedek"},
         "^kept the register as it was in .*\nrestored .*\nrestored .*$",
         kBatchStepMs},
        {"report",
         "small register",
         {"report", "list", "--pdf", "liste.pdf"},
         "^wrote \\d+ pages to liste.pdf$",
         kBatchStepMs},
    };
    // Run in parts side by side, each part has its share of the rows.
    for (int i = 0; i < int(std::size(commands)); ++i)
        if (const Command& c = commands[i]; testmain::part().has(i))
            QTest::newRow(c.name) << c.setup << c.arguments << c.finalLine << c.stepMs;
}

// A check ends too soon for a rate on a register a test makes in a few seconds: only the bar.
// Its part comes after the commands'.
void checkRow() {
    if (testmain::part().has(7))
        QTest::newRow("check") << "register" << QStringList{"check"}
                               << "^TakipData.DB: ok\nSucData.db: ok$" << kBatchStepMs;
}

// The bar is drawn a few times, at most five a second, and taken away; the standard output
// holds the final line alone.
void TestProgress::barOnATerminal() {
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QString, finalLine);
    QFETCH(int, stepMs);
    Home home;
    setUp(home, setup);
    const TerminalRun run = onTerminal(home, arguments, stepMs);
    QCOMPARE(run.exitCode, 0);

    const QString terminal = QString::fromUtf8(run.terminal);
    qsizetype bars = 0;
    for (auto m = kBar.globalMatch(terminal); m.hasNext(); ++bars) {
        const QRegularExpressionMatch bar = m.next();
        QVERIFY2(bar.captured(2).toDouble() <= bar.captured(3).toDouble(),
                 qPrintable(bar.captured(0)));
        QVERIFY(bar.captured(5).toDouble() > 0);
    }
    QVERIFY2(bars >= 1, qPrintable(terminal.toHtmlEscaped()));
    // Every drawing begins with a carriage return, and so does the taking away.
    const qsizetype drawings = terminal.count('\r');
    QVERIFY2(drawings <= run.ms / 200 + 8,
             qPrintable(QString("%1 drawings in %2 ms").arg(drawings).arg(run.ms)));
    QVERIFY2(terminal.endsWith("\r\x1b[K"), qPrintable(terminal.right(80).toHtmlEscaped()));

    QVERIFY2(isFinalLine(run.out, finalLine, home), run.out.constData());
}

// Not on a terminal, and on a terminal with --quiet, the standard error stays empty and the
// standard output holds the final line alone.
void TestProgress::onlyTheFinalLineElsewhere() {
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QString, finalLine);
    QFETCH(int, stepMs);

    Home piped;
    setUp(piped, setup);
    const toolrun::Run run = piped.tool(arguments, stepMs);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY2(isFinalLine(run.out, finalLine, piped), run.out.constData());

    Home quiet;
    setUp(quiet, setup);
    const TerminalRun onTerminalQuietly =
        onTerminal(quiet, arguments + QStringList{"--quiet"}, stepMs);
    QCOMPARE(onTerminalQuietly.exitCode, 0);
    QCOMPARE(onTerminalQuietly.terminal, QByteArray());
    QVERIFY2(isFinalLine(onTerminalQuietly.out, finalLine, quiet),
             onTerminalQuietly.out.constData());
}

// The check shows how much of the files it has checked, and takes the bar away before the
// lines of its findings.
void TestProgress::checkDrawsItsBar() {
    Home home;
    setUp(home, "register");
    const TerminalRun run = onTerminal(home, {"check"}, kBatchStepMs);
    QCOMPARE(run.exitCode, 0);
    const QString terminal = QString::fromUtf8(run.terminal);
    QVERIFY2(QRegularExpression("\rchecking \\[[#.]+\\] [0-9.]+ / [0-9.]+ MB")
                 .match(terminal)
                 .hasMatch(),
             qPrintable(terminal.toHtmlEscaped()));
    QVERIFY2(terminal.endsWith("\r\x1b[K"), qPrintable(terminal.right(80).toHtmlEscaped()));
    QCOMPARE(run.out, QByteArray("TakipData.DB: ok\nSucData.db: ok\n"));
}

void TestProgress::interruptedImportChangesNothing_data() {
    QTest::addColumn<QByteArray>("stage");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("Ctrl+C while checking")
        << QByteArray("\rchecking ") << SIGINT << 130
        << QByteArray("tovek-db: interrupted (SIGINT); nothing was changed\r\n");
    QTest::newRow("Ctrl+C while importing")
        << QByteArray("\rimporting [") << SIGINT << 130
        << QByteArray("tovek-db: interrupted (SIGINT); nothing was changed\r\n");
    QTest::newRow("SIGTERM while importing")
        << QByteArray("\rimporting [") << SIGTERM << 143
        << QByteArray("tovek-db: interrupted (SIGTERM); nothing was changed\r\n");
}

// The register holds the records it held before, is sound, and nothing of the import is left
// beside it; the next import imports the whole file.
void TestProgress::interruptedImportChangesNothing() {
    QFETCH(QByteArray, stage);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    Home home;
    setUp(home, "csv");
    QCOMPARE(home.tool({"demo", "--records", "5"}).exitCode, 0);
    const QStringList before = entriesOf(home.data());

    const TerminalRun run =
        onTerminal(home, {"import-csv", "TakipData.DB", "kayit.csv"}, kRecordStepMs, stage, signal);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.terminal.endsWith("\r\x1b[K" + message) ||
                 run.terminal.endsWith("\r\x1b[K^C" + message),
             qPrintable(QString::fromUtf8(run.terminal.right(120)).toHtmlEscaped()));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(countOf(home.data()), 5);
    QCOMPARE(integrityOf(home.data()), QByteArray("ok"));
    QCOMPARE(entriesOf(home.data()), before);

    QCOMPARE(home.tool({"import-csv", "TakipData.DB", "kayit.csv"}).exitCode, 0);
    QCOMPARE(countOf(home.data()), 1005);
    QCOMPARE(integrityOf(home.data()), QByteArray("ok"));
    QCOMPARE(entriesOf(home.data()), before);
}

void TestProgress::interruptedBackupLeavesNothing_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
}

// Neither the backup's folder nor its staging folder beside it is left; the next backup is whole.
void TestProgress::interruptedBackupLeavesNothing() {
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    Home home;
    setUp(home, "register");
    const TerminalRun run =
        onTerminal(home, {"backup", "yedek"}, kInterruptedBatchStepMs, "\rcopying [", signal);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.terminal.contains("tovek-db: interrupted ("),
             qPrintable(QString::fromUtf8(run.terminal.right(120)).toHtmlEscaped()));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(entriesOf(home.path()).filter("yedek"), QStringList());

    QCOMPARE(home.tool({"backup", "yedek"}).exitCode, 0);
    QCOMPARE(entriesOf(home.path("yedek")), QStringList({"SucData.db", "TakipData.DB"}));
    QCOMPARE(countOf(home.path("yedek")), 20000);
    QCOMPARE(integrityOf(home.path("yedek")), QByteArray("ok"));
}

void TestProgress::interruptedWritesNoFile_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("stage");
    QTest::addColumn<int>("stepMs");
    QTest::newRow("export-csv") << "register"
                                << QStringList{"export-csv", "TakipData.DB", "kayit.csv"}
                                << QByteArray("\rexporting [") << kRecordStepMs;
    QTest::newRow("export-xlsx") << "register"
                                 << QStringList{"export-xlsx", "TakipData.DB", "kayit.xlsx"}
                                 << QByteArray("\rexporting [") << kRecordStepMs;
    QTest::newRow("report") << "register" << QStringList{"report", "list", "--pdf", "liste.pdf"}
                            << QByteArray("\rcomposing [") << kBatchStepMs;
    QTest::newRow("restore") << "backup" << QStringList{"restore", "yedek"}
                             << QByteArray("\rcopying [") << kInterruptedBatchStepMs;
}

// Ctrl+C in the middle of a command that writes a file or restores a backup: no file of it, whole
// or staged, is left in the home or beside the register, and the register is as it was.
void TestProgress::interruptedWritesNoFile() {
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, stage);
    QFETCH(int, stepMs);
    Home home;
    setUp(home, setup);
    QCOMPARE(home.tool({"demo", "--records", "7"}).exitCode, 0);
    QStringList inHome = entriesOf(home.path()) << "stdout.txt";  // and what the run writes
    inHome.sort();
    const QStringList besideTheRegister = entriesOf(home.data());
    const int records = countOf(home.data());

    const TerminalRun run = onTerminal(home, arguments, stepMs, stage);
    QCOMPARE(run.exitCode, 130);
    QVERIFY2(run.terminal.endsWith("tovek-db: interrupted (SIGINT); nothing was changed\r\n"),
             qPrintable(QString::fromUtf8(run.terminal.right(120)).toHtmlEscaped()));
    QCOMPARE(run.out, QByteArray());
    QStringList nowInHome = entriesOf(home.path());
    nowInHome.sort();
    QCOMPARE(nowInHome, inHome);
    QCOMPARE(entriesOf(home.data()), besideTheRegister);
    QCOMPARE(countOf(home.data()), records);
    QCOMPARE(integrityOf(home.data()), QByteArray("ok"));
}

// An export to the standard output cannot take back what it wrote: interrupted once the bar shows
// some of it done, it says that the output is incomplete when it has written some, and only then.
void TestProgress::interruptedExportToTheOutputSaysSo() {
    Home home;
    setUp(home, "register");
    const TerminalRun run = onTerminal(home, {"export-csv", "TakipData.DB", "--lossy"},
                                       kRecordStepMs, "\rexporting [#");
    QCOMPARE(run.exitCode, 130);
    const QByteArray said = run.out.isEmpty()
                                ? "tovek-db: interrupted (SIGINT); nothing was changed\r\n"
                                : "tovek-db: interrupted (SIGINT); nothing was changed, but the "
                                  "output is incomplete\r\n";
    QVERIFY2(run.terminal.endsWith(said),
             qPrintable(QString::fromUtf8(run.terminal.right(120)).toHtmlEscaped()));
    QVERIFY(run.out.count('\n') < 20001);  // the header and fewer than all records
    QCOMPARE(countOf(home.data()), 20000);
}

// The copy goes in steps, for the bar; a save by another program between two steps starts it
// over. Another program saving record after record all the while keeps the backup neither from
// ending nor from being whole. Each step waits, so that saves come between them.
void TestProgress::backupWhileAnotherProgramSaves() {
    Home home;
    setUp(home, "register");
    // A loop of saves piped into the sqlite3 shell, until both are stopped.
    QProcess saves, saver;
    saves.setStandardOutputProcess(&saver);
    saves.start("bash", {"-c",
                         "while :; do echo \"INSERT INTO TakipData(Soyadi) "
                         "VALUES('Kaydeden');\"; done"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", home.temporary());
    saver.setProcessEnvironment(env);
    sqliteshell::start(saver, QDir(home.data()).filePath(tables::kRecordTable), {}, 10000);
    QVERIFY(saves.waitForStarted() && saver.waitForStarted());
    QTest::qWait(500);
    const toolrun::Run run = toolrun::run(home.path(), {"backup", "yedek"},
                                          Home::stepEnvironment(kBatchStepMs), {}, 60 * 1000);
    saves.kill();
    saver.kill();
    saves.waitForFinished();
    saver.waitForFinished();
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(integrityOf(home.path("yedek")), QByteArray("ok"));
    QVERIFY(countOf(home.path("yedek")) > 20000);
}

TOVEK_TEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
