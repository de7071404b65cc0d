// The database tool as its users run it: the real tovek-db program, in a home of its own whose
// configuration and data directories are those of a fresh machine.
#include "Alias.h"
#include "Cp1254.h"
#include "DemoData.h"
#include "EDatabaseError.h"
#include "SqliteShell.h"
#include "Table.h"
#include "TableDefs.h"
#include "TableFile.h"
#include "TestMain.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using toolrun::Run;

using Values = QList<QPair<QString, QVariant>>;

// Builds one record in the table's own field order from values given by name. Fields that are not
// named keep what a new Row holds, so a test lists just the values it cares about. Names are
// compared exactly, case included, and a name listed twice keeps its last value.
Row rowOf(const FieldDefs& fields, const Values& values) {
    Row row(fields.size());
    for (const auto& [name, value] : values) {
        const auto it = std::find_if(fields.begin(), fields.end(),
                                     [&](const FieldDef& f) { return f.name == name; });
        // Stops the whole test program instead of failing one test: a misspelt name in a test's
        // own record would otherwise lead to a write past the end of the row, since end() gives no
        // valid position.
        if (it == fields.end()) qFatal("no field %s", qPrintable(name));
        // The distance from the first field is the column's position, so the value lands where the
        // table file expects it whatever order the caller wrote the values in.
        row[std::size_t(it - fields.begin())] = value;
    }
    return row;
}

// Stores records through the table file's writer inside the test process, without a run of the
// tool, so that tests of one command do not depend on another. All records go in with the single
// commit() at the end.
void addRecords(const QString& file, const FieldDefs& fields, const QList<Values>& records) {
    tablefile::Writer writer(file, fields);
    for (const Values& v : records) writer.append(rowOf(fields, v));
    writer.commit();
}

// The names line as both outputs begin with it: joined by tabs it is the first line of a query,
// joined by commas the first line of an exported CSV file. Taking it from the field definitions
// keeps the expectations in step with the tables.
QString header(const FieldDefs& fields, QChar separator = QLatin1Char('\t')) {
    QStringList names;
    for (const FieldDef& f : fields) names << f.name;
    return names.join(separator);
}

// Opens a table with the engine in the test's own process, to look at files without relying on the
// tool under test. The caller owns the table; it stays open until the returned pointer goes, which
// backupThenCheck() uses to hold a file open during a copy.
std::unique_ptr<Table> openTable(const QString& directory, const char* name,
                                 const QString& filter = {}) {
    // The result of fieldsOf() is dereferenced at once, so name has to be one of the tables it
    // knows.
    auto t = std::make_unique<Table>(*tables::fieldsOf(QLatin1String(name)));
    t->setObjectName("Table1");
    t->setDatabaseName(directory);
    t->setTableName(QLatin1String(name));
    // The record table alone is filtered without regard to case. The crime table counts case,
    // which the row "crime filter counting case" relies on: 'hırsızlık' finds one crime there and
    // not the 'Hırsızlık' beside it.
    t->setCaseInsensitiveFilter(QLatin1String(name) == QLatin1String(tables::kRecordTable));
    // The filter is set before open(), so the first record a caller sees is already one that
    // passes. An empty text means no filter, and Filtered is then left alone.
    if (!filter.isEmpty()) {
        t->setFilter(filter);
        t->setFiltered(true);
    }
    t->open();
    return t;
}

// The table is a temporary here: it lives until the count has been read and is closed again before
// the function returns, so no handle on the file stays behind for the next run of the tool.
int recordCount(const QString& directory, const char* name) {
    return openTable(directory, name)->recordCount();
}

// Every stored value of a table, one line per record, with each value's type, so that two
// tables compare equal only when they hold the same records.
QStringList storedRecords(const QString& directory, const char* name) {
    // No filter is given, so all records are walked, in the engine's own order. Two tables
    // therefore compare equal only if that order is the same too.
    const std::unique_ptr<Table> t = openTable(directory, name);
    QStringList records;
    for (t->first(); !t->eof(); t->next()) {
        QStringList values;
        for (const auto& f : t->fields()) {
            // The stored value is taken, not its display text: an empty text and a null look alike
            // on screen but differ here, as "QString:" and "null". Numbers are written with 17
            // significant digits, enough to tell any two different doubles apart, so a rounding on
            // the way through a CSV file shows up.
            const QVariant v = f->value();
            if (v.isNull())
                values << "null";
            else if (v.typeId() == QMetaType::Double)
                values << "double:" + QString::number(v.toDouble(), 'g', 17);
            else
                values << QString::fromLatin1(v.typeName()) + ":" + v.toString();
        }
        records << values.join(QLatin1Char('|'));
    }
    return records;
}

// The surnames of the records that pass filter, as the engine itself walks them.
QStringList engineSurnames(const QString& directory, const QString& filter) {
    // The second opinion for queryTurkishFilter(): the same filter text is applied by a Table in
    // this process, and its surnames are compared with the lines the tool printed.
    const std::unique_ptr<Table> t = openTable(directory, tables::kRecordTable, filter);
    QStringList names;
    for (t->first(); !t->eof(); t->next()) names << t->fieldByName("Soyadi")->displayText();
    return names;
}

// The CREATE statement the file keeps for a schema item.
QString storedSql(const QString& file, const QString& name) {
    // The name goes into the statement as it stands, so it must not hold a quote. Trimming removes
    // the line end the shell puts after its answer, which matters because check() later writes
    // this text back as the definition.
    return sqliteshell::run(file,
                            {QString("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name)})
        .out.trimmed();
}

// Puts another CREATE statement in its place, leaving what the item holds as it is.
void setStoredSql(const QString& file, const QString& name, const QString& sql) {
    // Doubles each quote so that the definition survives as an SQL text constant: lower('a')
    // becomes lower(''a''). Definitions with quoted constants would otherwise end the constant
    // early.
    QString quotedSql = sql;
    quotedSql.replace("'", "''");
    // SQLite refuses to change sqlite_master until writable_schema is on, and the setting belongs
    // to one connection, so both statements go to the shell in one call. The two-argument form of
    // arg() fills both places in one pass; a percent sign followed by a digit inside the
    // definition is therefore not taken for a place to fill.
    sqliteshell::execute(
        file, QString("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '%1' WHERE "
                      "name = '%2'")
                  .arg(quotedSql, name));
}

using toolrun::readFile;
using toolrun::writeFile;

}  // namespace

// A run that succeeded: exit code 0 and nothing on the standard error.
#define EXPECT_SUCCESS(run)                                                                     \
    do {                                                                                        \
        const Run& r_ = (run);                                                                  \
        QVERIFY2(r_.exitCode == 0 && r_.err.isEmpty(),                                          \
                 qPrintable(QString("exit code %1, stderr: %2").arg(r_.exitCode).arg(r_.err))); \
    } while (0)

// A run that failed: a non-zero exit code and exactly one line on the standard error, which
// starts with "tovek-db: " and then start.
#define EXPECT_FAILURE(run, start)                                                                 \
    do {                                                                                           \
        const Run& r_ = (run);                                                                     \
        QVERIFY2(r_.exitCode > 0, qPrintable(QString("exit code %1, stdout: %2")                   \
                                                 .arg(r_.exitCode)                                 \
                                                 .arg(QString::fromUtf8(r_.out.left(500)))));      \
        QVERIFY2(r_.errorLines().size() == 1, qPrintable("stderr: " + QString::fromUtf8(r_.err))); \
        const QString expected_ = QStringLiteral("tovek-db: ") + (start);                          \
        QVERIFY2(r_.errorLines().first().startsWith(expected_),                                    \
                 qPrintable(r_.errorLines().first() + "\nexpected to start with\n" + expected_));  \
    } while (0)

// One test function for each behaviour of the tool; a function named with _data supplies the rows
// that its partner fetches. Qt Test calls init() and cleanup() around each row, not just around
// each function, so every row starts with an empty home, no alias and no table files.
class TestTovekDb : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void generalHelp();
    void commandHelp_data();
    void commandHelp();
    void usageErrors_data();
    void usageErrors();
    void initOnFreshMachine();
    void initWithDirectory_data();
    void initWithDirectory();
    void demoIsReproducibleBySeed();
    void queryFormat_data();
    void queryFormat();
    void queryTurkishFilter_data();
    void queryTurkishFilter();
    void queryErrors_data();
    void queryErrors();
    void importCsv_data();
    void importCsv();
    void exportImportRoundTrip_data();
    void exportImportRoundTrip();
    void exportCp1254_data();
    void exportCp1254();
    void importOverlongValues_data();
    void importOverlongValues();
    void exportRefusesWhatImportCannotGiveBack_data();
    void exportRefusesWhatImportCannotGiveBack();
    void exportIsForItsOwner_data();
    void exportIsForItsOwner();
    void readOnlyRegister_data();
    void readOnlyRegister();
    void backupThenCheck();
    void check_data();
    void check();
    void copyReadsBothTableFilesAtOneMoment();
    void copyOfAnEarlierRegister();
    void reportWithoutItsProgram();

private:
    Run tool(const QStringList& arguments) const;
    // The lines a query prints, or one line that tells how it failed. Tests compare this list
    // directly, so a failing run shows its exit code and error in the comparison's message.
    QStringList query(const QStringList& arguments) const;
    QString home(const QString& path) const { return m_home->filePath(path); }
    // Replaces @DB with db and @HOME with the test's home in text.
    QString expand(QString text, const QString& db = {}) const;
    QStringList expand(const QStringList& texts, const QString& db = {}) const;
    // A directory below the home with both table files, empty.
    QString makeDatabase(const QString& name) const;

    // Takes the right to write paths (folders and files) from the tool in a way that holds for
    // root too; returns why that cannot be done here, or an empty text. cleanup() gives it back.
    QString makeUnwritable(const QStringList& paths);

    // Replaced by init() for each row; the temporary folder of the row before is deleted at that
    // moment. For that to work the write protection has to be lifted first, which is why cleanup()
    // gives back what makeUnwritable() took.
    std::unique_ptr<QTemporaryDir> m_home;
    // Filled only after chattr succeeded, so that cleanup() takes the attribute off just those
    // paths that were given it.
    QStringList m_immutable;   // paths given the immutable attribute
    QStringList m_unwritable;  // paths without their write permission bits
    // Empty while the tool runs as the test's own user. readOnlyRegister() also reads it to learn
    // whether the engine in this process is bound by the same permissions as the tool.
    QStringList m_runAs;       // the command that runs the tool as another user, when set
    QByteArray m_locale;       // the tool's LC_ALL when set, else the test's own environment
};

void TestTovekDb::init() {
    // Cleared at the start of each row, so that a locale chosen by one test does not reach the
    // runs of the next.
    m_locale.clear();
    m_home = std::make_unique<QTemporaryDir>();
    // The assertion stops the row here if no temporary folder could be made; home() would
    // otherwise build paths from an empty folder name and tests would write elsewhere.
    QVERIFY(m_home->isValid());
    // The tool and the engine in this test read the configuration of this home only.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home("data")));
    // Proves that the engine took up the new variables before any test defines an alias. Without
    // this a test could change the configuration of the person who runs it.
    QVERIFY(alias::configFilePath().startsWith(m_home->path()));
}

// Runs after a row that failed or was skipped as well, so a test may leave at any assertion while
// its paths are still protected. All three lists are emptied here, so the next row starts with the
// tool run as the usual user.
void TestTovekDb::cleanup() {
    if (!m_immutable.isEmpty()) QProcess::execute("chattr", QStringList{"-i"} + m_immutable);
    // Adds the owner's write permission and nothing else. That is enough to delete the temporary
    // folder; the permission bits of group and others need not come back.
    for (const QString& path : std::as_const(m_unwritable))
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    m_immutable.clear();
    m_unwritable.clear();
    m_runAs.clear();
}

// Tries three ways in order of how little they disturb: permission bits for an ordinary user, the
// immutable attribute for root, and last a run of the tool as another user. Call it after the
// files of the test exist, since the last way hands over the home as it is at that moment.
QString TestTovekDb::makeUnwritable(const QStringList& paths) {
    // Removes the write bits of everyone and keeps the rest: a folder of mode 0755 becomes 0555, a
    // file of mode 0600 becomes 0400. The paths are noted for cleanup().
    const auto takeWriteBits = [&] {
        for (const QString& path : paths)
            QFile::setPermissions(
                path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                   QFile::WriteGroup | QFile::WriteOther));
        m_unwritable = paths;
    };
    // An ordinary user is bound by the permission bits even on files of their own, so nothing more
    // is needed and the tool goes on running as the test does.
    if (geteuid() != 0) {
        takeWriteBits();
        return {};
    }
    // Root writes whatever the permission bits say, but not into an immutable file or folder.
    if (QProcess::execute("chattr", QStringList{"+i"} + paths) == 0) {
        m_immutable = paths;
        return {};
    }
    // Else the tool runs as the user nobody, who owns the home and honours the bits.
    const QStringList asNobody{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                               "--"};
    // The change of user is tried on the harmless command true first, and the home changes hands
    // only if that worked. The tool needs to own the home because the test still has it write an
    // export and a backup there; only the given paths are to be closed to it.
    if (QProcess::execute(asNobody.first(), asNobody.mid(1) + QStringList{"true"}) != 0 ||
        QProcess::execute("chown", {"-R", "nobody:nogroup", m_home->path()}) != 0)
        return "neither chattr +i nor setpriv works here, and root writes whatever the "
               "permission bits say";
    takeWriteBits();
    // From here on tool() puts this command before the tool. It is set last, after both steps have
    // succeeded, so a returned reason never leaves the tool running as a user who cannot reach the
    // home.
    m_runAs = asNobody;
    return {};
}

// Each run of the tool that goes through here gets the row's home, the locale if one was chosen,
// and the command that changes the user if there is one. With no locale chosen LC_ALL is not
// passed at all, which differs from passing it empty.
Run TestTovekDb::tool(const QStringList& arguments) const {
    QProcessEnvironment extra;
    if (!m_locale.isEmpty()) extra.insert("LC_ALL", QString::fromLatin1(m_locale));
    return toolrun::run(m_home->path(), arguments, extra, m_runAs);
}

QStringList TestTovekDb::query(const QStringList& arguments) const {
    const Run run = tool(QStringList{"query"} + arguments);
    // Output on the standard error counts as a failure even with exit code 0, so a warning cannot
    // slip past a test that compares only the lines. Where a note is expected, as in
    // readOnlyRegister(), the test calls tool() itself.
    if (run.exitCode != 0 || !run.err.isEmpty())
        return {QString("query failed (%1): %2").arg(run.exitCode).arg(QString::fromUtf8(run.err))};
    return run.lines();
}

// The text is taken by value, so the marks are replaced in a copy and the row's own text stays.
// Data functions need the marks because they run before the home exists: "@DB/SucData.db" becomes
// a real path only once the row runs. With no db given, "@DB" disappears.
QString TestTovekDb::expand(QString text, const QString& db) const {
    return text.replace("@DB", db).replace("@HOME", m_home->path());
}

QStringList TestTovekDb::expand(const QStringList& texts, const QString& db) const {
    QStringList out;
    for (const QString& t : texts) out << expand(t, db);
    return out;
}

// Goes through the table file code directly, so tests that do not concern init need neither the
// alias nor the command. The folder is made with any missing parents, and its path is returned for
// use after --database.
QString TestTovekDb::makeDatabase(const QString& name) const {
    const QString dir = home(name);
    QDir().mkpath(dir);
    tablefile::create(dir + "/" + tables::kRecordTable, tables::recordFields());
    tablefile::create(dir + "/" + tables::kCrimeTable, tables::crimeFields());
    return dir;
}

// ---- usage

void TestTovekDb::generalHelp() {
    const Run run = tool({"--help"});
    EXPECT_SUCCESS(run);
    const QString text = QString::fromUtf8(run.out);
    QVERIFY2(text.startsWith("Usage: tovek-db COMMAND"), qPrintable(text));
    // The line break, the two blanks and the blank after the name pin each command to the start of
    // its own line in the list; the word "check" somewhere in a sentence would not satisfy this.
    for (const char* command :
         {"init", "demo", "query", "import-csv", "export-csv", "backup", "check"})
        QVERIFY2(text.contains(QString("\n  %1 ").arg(command)), command);
    QVERIFY(text.contains("--database DIR-OR-ALIAS"));
    QVERIFY(text.contains("read-only"));
}

// The usage column is what must follow "Usage: tovek-db " at the very start of the output; the
// mentions may stand anywhere in the help. The rows vary the way of asking as well: --help, -h and
// the help command.
void TestTovekDb::commandHelp_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("init") << QStringList{"init", "--help"} << "init [--dir DIR] [--redefine]"
                          << QStringList{"--dir <DIR>", "--redefine", "Tovek2002"};
    QTest::newRow("demo") << QStringList{"demo", "--help"} << "demo --records N"
                          << QStringList{"--records <N>", "--seed <S>",
                                         "--database <DIR-OR-ALIAS>"};
    QTest::newRow("query") << QStringList{"query", "-h"} << "query [--filter EXPR]"
                           << QStringList{"--filter <EXPR>", "--fields <A,B,...>",
                                          "--table <NAME>"};
    QTest::newRow("import-csv")
        << QStringList{"import-csv", "--help"} << "import-csv TABLE FILE"
        << QStringList{
               "--encoding <utf-8|cp1254>", "TABLE", "FILE", "YYYY-MM-DD", "--truncate", "--force"};
    QTest::newRow("export-csv") << QStringList{"export-csv", "--help"} << "export-csv TABLE [FILE]"
                                << QStringList{"--encoding <utf-8|cp1254>", "standard output",
                                               "--lossy"};
    // A stem rather than a word, so the text may speak of overwriting, overwritten or overwrites.
    QTest::newRow("backup") << QStringList{"backup", "--help"} << "backup DIR"
                            << QStringList{"DIR", "overwrit"};
    QTest::newRow("check") << QStringList{"check", "--help"} << "check [--repair]"
                           << QStringList{"--repair"};
    // Asking by "help check" has to give the same beginning as "check --help" in the row above.
    QTest::newRow("help COMMAND") << QStringList{"help", "check"} << "check [--repair]"
                                  << QStringList{"--repair"};
}

void TestTovekDb::commandHelp() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(QStringList, mentions);
    const Run run = tool(arguments);
    EXPECT_SUCCESS(run);
    const QString text = QString::fromUtf8(run.out);
    QVERIFY2(text.startsWith("Usage: tovek-db " + usage), qPrintable(text));
    for (const QString& m : mentions) QVERIFY2(text.contains(m), qPrintable(m + " in\n" + text));
}

// The error column holds only the beginning of the message, after the "tovek-db: " that
// EXPECT_FAILURE puts before it. A row may therefore stop before wording that it does not want to
// fix.
void TestTovekDb::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("no command") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command 'frobnicate'";
    QTest::newRow("help on an unknown command")
        << QStringList{"help", "yok"} << "unknown command 'yok'";
    QTest::newRow("unknown option")
        << QStringList{"query", "--bogus"} << "query: Unknown option 'bogus'";
    QTest::newRow("option without its value")
        << QStringList{"query", "--filter"} << "query: Missing value after '--filter'";
    QTest::newRow("demo without a count") << QStringList{"demo"} << "demo: --records N is required";
    // The wrong value has a letter beyond ASCII, so the row also shows that arguments are echoed
    // undamaged in the error message.
    QTest::newRow("count not a number") << QStringList{"demo", "--records", "çok"}
                                        << "--records: 'çok' is not a whole number of at least 1";
    QTest::newRow("no records") << QStringList{"demo", "--records", "0"}
                                << "--records: '0' is not a whole number of at least 1";
    // The seed may be 0 while the count of records starts at 1, so the two messages name different
    // lower limits. The value begins with a dash and still has to be taken as the option's value,
    // not as another option.
    QTest::newRow("seed not a number") << QStringList{"demo", "--records", "5", "--seed", "-1"}
                                       << "--seed: '-1' is not a whole number of at least 0";
    QTest::newRow("import without a file")
        << QStringList{"import-csv", "TakipData.DB"}
        << "import-csv: missing arguments; usage: tovek-db import-csv TABLE FILE";
    QTest::newRow("unknown encoding")
        << QStringList{"import-csv", "TakipData.DB", "x.csv", "--encoding", "latin1"}
        << "--encoding: unknown encoding 'latin1'";
    QTest::newRow("argument too many")
        << QStringList{"check", "fazla"} << "check: unexpected argument 'fazla'";
    QTest::newRow("redefine without a directory")
        << QStringList{"init", "--redefine"} << "init: --redefine needs --dir";
}

void TestTovekDb::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const Run run = tool(arguments);
    EXPECT_FAILURE(run, error);
    // Exit code 2 is kept for a wrong command line. Work that was understood but failed ends with
    // 1, as check() and reportWithoutItsProgram() expect, so scripts can tell the two apart.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
}

// ---- init

void TestTovekDb::initOnFreshMachine() {
    // The path is asked of the engine rather than spelt out, then checked to lie below the home.
    // Together with the alias lookup after it this establishes the fresh machine that the test is
    // about.
    const QString dir = alias::defaultDataDirectory();
    QVERIFY(dir.startsWith(m_home->path()));
    QVERIFY(alias::lookup(tables::kAlias).isEmpty());

    Run run = tool({"init"});
    EXPECT_SUCCESS(run);
    const QString records = dir + "/TakipData.DB";
    const QString crimes = dir + "/SucData.db";
    // The whole output is compared, so the order is fixed as well: the alias first, then the
    // record table, then the crime table with the number of names it starts with.
    QCOMPARE(run.lines(), QStringList({"alias Tovek2002 -> " + dir, "created " + records,
                                       QString("created %1 with %2 crime names")
                                           .arg(crimes)
                                           .arg(commonCrimeNames().size())}));
    QCOMPARE(alias::lookup(tables::kAlias), dir);
    QVERIFY(QFile::exists(alias::configFilePath()));

    // The starting crimes have no number, so each expected line is an empty first cell, the tab
    // and the name. The same list is compared again after the second init to show that the names
    // were not added twice.
    QStringList starter{"Kod\tSuc"};
    for (const QString& name : commonCrimeNames()) starter << "\t" + name;
    QCOMPARE(query({"--table", "SucData.db"}), starter);
    // An empty table still prints its line of field names, and nothing after it.
    QCOMPARE(query({}), QStringList{header(tables::recordFields())});

    // A second init keeps both files and what they hold.
    addRecords(records, tables::recordFields(), {{{"Soyadi", "Kalıcı"}, {"Adi", "Kayıt"}}});
    run = tool({"init"});
    EXPECT_SUCCESS(run);
    // The second run reports that it found everything in place instead of creating it; the queries
    // after it show that the record added in between is still there.
    QCOMPARE(run.lines(), QStringList({"alias Tovek2002 -> " + dir + " (defined already)",
                                       "kept existing " + records, "kept existing " + crimes}));
    QCOMPARE(query({"--fields", "Soyadi,Adi"}), QStringList({"Soyadi\tAdi", "Kalıcı\tKayıt"}));
    QCOMPARE(query({"--table", "SucData.db"}), starter);
}

// An empty tablesIn does double duty: the run is expected to fail, and no folder may hold table
// files afterwards. A failing row can still have an aliasAfter, since the alias defined before
// must survive the refusal.
void TestTovekDb::initWithDirectory_data() {
    QTest::addColumn<QString>("aliasBefore");  // empty: not defined
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");  // the first output line, or the error
    QTest::addColumn<QString>("aliasAfter");
    QTest::addColumn<QString>("tablesIn");  // empty: no table files were made anywhere

    QTest::newRow("--dir on a fresh machine")
        << "" << QStringList{"--dir", "@HOME/a"} << "alias Tovek2002 -> @HOME/a"
        << "@HOME/a"
        << "@HOME/a";
    // A relative folder is taken from the home and stored as a full path with the detour removed:
    // "sub/../rel" becomes @HOME/rel, although no folder named sub exists. An alias kept as typed
    // would point elsewhere from another working folder.
    QTest::newRow("relative --dir")
        << "" << QStringList{"--dir", "sub/../rel"} << "alias Tovek2002 -> @HOME/rel"
        << "@HOME/rel"
        << "@HOME/rel";
    QTest::newRow("--dir with Turkish letters") << "" << QStringList{"--dir", "@HOME/Güvenlik Şube"}
                                                << "alias Tovek2002 -> @HOME/Güvenlik Şube"
                                                << "@HOME/Güvenlik Şube"
                                                << "@HOME/Güvenlik Şube";
    // Cyrillic letters have no place in code page 1254, so the name could not be read back from
    // the configuration. The refusal comes before anything is made: no alias and no table files.
    // The row above it shows that Turkish letters and a blank are fine.
    QTest::newRow("--dir outside the configuration's code page")
        << "" << QStringList{"--dir", "@HOME/Дом"}
        << "the alias cannot name @HOME/Дом: the engine's configuration keeps directory names in "
           "code page 1254"
        << ""
        << "";
    QTest::newRow("--dir of the alias") << "@HOME/a" << QStringList{"--dir", "@HOME/a"}
                                        << "alias Tovek2002 -> @HOME/a (defined already)"
                                        << "@HOME/a"
                                        << "@HOME/a";
    // Without --dir the alias decides where the files go, so the tables appear in @HOME/a and not
    // in the default data folder.
    QTest::newRow("alias without --dir")
        << "@HOME/a" << QStringList{} << "alias Tovek2002 -> @HOME/a (defined already)"
        << "@HOME/a"
        << "@HOME/a";
    // Pointing the alias elsewhere would hide the register it names now, so it takes an explicit
    // --redefine. The refused run leaves the alias at a and makes no files in b; the next row
    // gives the option and gets both.
    QTest::newRow("--dir elsewhere than the alias")
        << "@HOME/a" << QStringList{"--dir", "@HOME/b"}
        << "alias Tovek2002 points to @HOME/a, not to @HOME/b; give --redefine to change it"
        << "@HOME/a"
        << "";
    QTest::newRow("--dir elsewhere, redefined")
        << "@HOME/a" << QStringList{"--dir", "@HOME/b", "--redefine"}
        << "alias Tovek2002 -> @HOME/b (was @HOME/a)"
        << "@HOME/b"
        << "@HOME/b";
}

void TestTovekDb::initWithDirectory() {
    QFETCH(QString, aliasBefore);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, aliasAfter);
    QFETCH(QString, tablesIn);
    // The alias is defined through the engine in this process, which reads and writes the same
    // configuration as the tool. Only the alias is made: the folder it names does not exist yet,
    // and init has to create it.
    if (!aliasBefore.isEmpty()) alias::define(tables::kAlias, expand(aliasBefore));

    const Run run = tool(QStringList{"init"} + expand(arguments));
    if (tablesIn.isEmpty()) {
        EXPECT_FAILURE(run, expand(message));
    } else {
        EXPECT_SUCCESS(run);
        // value(0) gives an empty text when nothing was printed, so a silent run fails the
        // comparison instead of reaching past the end of the list. Only the first line is
        // compared; the lines on the files are covered by initOnFreshMachine().
        QCOMPARE(run.lines().value(0), expand(message));
    }
    QCOMPARE(alias::lookup(tables::kAlias), expand(aliasAfter));
    // Looks into every folder that a row could have used, the default one included, so files made
    // in a wrong place are found too. With tablesIn empty no folder matches and both files must be
    // missing in all of them.
    for (const QString& dir : QStringList{home("a"), home("b"), home("rel"), home("Güvenlik Şube"),
                                          home("Дом"), alias::defaultDataDirectory()}) {
        const bool expected = dir == expand(tablesIn);
        QCOMPARE(QFile::exists(dir + "/TakipData.DB"), expected);
        QCOMPARE(QFile::exists(dir + "/SucData.db"), expected);
    }
}

// ---- demo and query

void TestTovekDb::demoIsReproducibleBySeed() {
    EXPECT_SUCCESS(tool({"init"}));
    const QString same = makeDatabase("same");
    const QString other = makeDatabase("other");
    // The first load finds its tables by the alias that init defined, the others by --database.
    // The equal result therefore depends on the seed and the count alone, not on the way the
    // folder was named.
    const Run run = tool({"demo", "--records", "3000", "--seed", "7"});
    EXPECT_SUCCESS(run);
    QCOMPARE(run.lines(), QStringList{"appended 3000 records to " + alias::defaultDataDirectory() +
                                      "/TakipData.DB"});
    EXPECT_SUCCESS(tool({"demo", "--records", "3000", "--seed", "7", "--database", same}));
    EXPECT_SUCCESS(tool({"demo", "--records", "3000", "--seed", "8", "--database", other}));

    const QStringList records = query({});
    // One line for the field names and 3000 for the records.
    QCOMPARE(records.size(), 3001);
    QCOMPARE(query({"--database", same}), records);
    // Guards the comparison before it: a generator that ignored its seed would pass that one and
    // fail here.
    QVERIFY(query({"--database", other}) != records);

    const QStringList names = query({"--fields", "Soyadi,Adi"});
    QCOMPARE(names.size(), 3001);
    // Skips the names line and asks that each generated record has both a surname and a first
    // name. Splitting at the tab has to give exactly two parts, so a tab inside a name would be
    // noticed as well.
    for (const QString& line : names.mid(1)) {
        const QStringList parts = line.split('\t');
        QVERIFY2(parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty(), qPrintable(line));
    }
    // The load made the search keys anew.
    EXPECT_SUCCESS(tool({"check"}));
}

void TestTovekDb::queryFormat_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    // The output and the filter's constants are the same in every locale.
    const auto row = [](const char* name, const QStringList& arguments, const QStringList& lines) {
        // Each case becomes three rows with the same expected lines. A Turkish locale writes 1,5
        // for 1.5 and pairs the letter i differently when changing case, so output or filters that
        // followed the locale would differ between the rows.
        for (const char* locale : {"tr_TR.UTF-8", "C.UTF-8", "en_US.UTF-8"})
            QTest::addRow("%s, %s", name, locale) << QByteArray(locale) << arguments << lines;
    };

    const FieldDefs& fields = tables::recordFields();
    // One expected line with all fields: the cells start empty and only the named ones are filled,
    // so a line has its full number of tabs even for a record with two values.
    const auto line = [&](const Values& values) {
        QStringList cells(qsizetype(fields.size()));
        for (const auto& [name, text] : values)
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].name == name) cells[qsizetype(i)] = text.toString();
        return cells.join('\t');
    };
    // Control characters within a value become one blank each, so that a record stays on one line:
    // the stored tab turns into one blank, the CR LF pair into two. The dates differ too: Dtarih
    // is stored as 1970-03-05 and shown as 05.03.1970, while Tahyapan comes out as it was stored.
    row("all fields", QStringList{},
        QStringList{header(fields),
                    line({{"Sno", "1.5"},
                          {"Soyadi", "Öztürk"},
                          {"Adi", "Ayşe"},
                          {"Dtarih", "05.03.1970"},
                          {"Tahyapan", "01/02/2003"},
                          {"Dusunceler", "iki sekme  satır"},
                          {"Kod", "1"},
                          {"Tckimlik1", "12345678901"}}),
                    line({{"Soyadi", "Kaya"}, {"Kod", "2"}})});
    // The columns come in the order asked for, not in the table's. A value that is missing leaves
    // its cell empty but keeps its tab, hence the three tabs at the end of the second record.
    row("named fields", QStringList{"--fields", "Kod,Soyadi,Dtarih,Sno,Tckimlik1"},
        QStringList{"Kod\tSoyadi\tDtarih\tSno\tTckimlik1",
                    "1\tÖztürk\t05.03.1970\t1.5\t12345678901", "2\tKaya\t\t\t"});
    // Names are found in any case and with a blank after the comma, but the first line shows them
    // as the table spells them.
    row("names in any case", QStringList{"--fields", "soyadi, ADI"},
        QStringList{"Soyadi\tAdi", "Öztürk\tAyşe", "Kaya\t"});
    row("filter ignoring case",
        QStringList{"--filter", "[Soyadi]='KAYA'", "--fields", "Kod,Soyadi"},
        QStringList{"Kod\tSoyadi", "2\tKaya"});
    // The filtered field is not among those printed, so the filter has to work apart from the
    // choice of columns.
    row("filter by a prefix, fields beyond the key",
        QStringList{"--filter", "[Soyadi]='öZ*'", "--fields", "Adi,Sno,Dtarih"},
        QStringList{"Adi\tSno\tDtarih", "Ayşe\t1.5\t05.03.1970"});
    row("filter on a date", QStringList{"--filter", "[Dtarih]='05.03.1970'", "--fields", "Soyadi"},
        QStringList{"Soyadi", "Öztürk"});
    // Constants stand in quotes whatever the field's type; here the text '1.5' has to match a
    // stored number, in the Turkish locale as well.
    row("filter on a number", QStringList{"--filter", "[Sno]='1.5'", "--fields", "Soyadi"},
        QStringList{"Soyadi", "Öztürk"});
    row("filter matching nothing", QStringList{"--filter", "[Soyadi]='yok*'", "--fields", "Soyadi"},
        QStringList{"Soyadi"});
    // The third crime was stored without a number and shows an empty first cell. The record table
    // is different: there a missing Kod is filled in, as the numbers 1 and 2 in the rows above
    // show.
    row("crime table", QStringList{"--table", "SucData.db"},
        QStringList{"Kod\tSuc", "1\tHırsızlık", "2.5\tYağma", "\thırsızlık"});
    row("crime table named in any case", QStringList{"--table", "sucdata.DB", "--fields", "suc"},
        QStringList{"Suc", "Hırsızlık", "Yağma", "hırsızlık"});
    // The lower-case spelling finds only the third crime. On the record table the same kind of
    // filter ignores case, as the row with 'KAYA' shows.
    row("crime filter counting case",
        QStringList{"--table", "SucData.db", "--filter", "[Suc]='hırsızlık'"},
        QStringList{"Kod\tSuc", "\thırsızlık"});
}

void TestTovekDb::queryFormat() {
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    // Set before the first run of the tool, since tool() reads it each time. The records
    // themselves are stored by this process and do not depend on it.
    m_locale = locale;
    const QString db = makeDatabase("db");
    // No Kod is given, and the expected lines hold 1 and 2: the writer numbers the records in the
    // order they are appended.
    addRecords(db + "/TakipData.DB", tables::recordFields(),
               {{{"Sno", 1.5},
                 {"Soyadi", "Öztürk"},
                 {"Adi", "Ayşe"},
                 {"Dtarih", "1970-03-05"},
                 {"Tahyapan", "01/02/2003"},
                 {"Dusunceler", "iki\tsekme\r\nsatır"},
                 {"Tckimlik1", 12345678901.0}},
                {{"Soyadi", "Kaya"}}});
    addRecords(db + "/SucData.db", tables::crimeFields(),
               {{{"Kod", 1.0}, {"Suc", "Hırsızlık"}},
                {{"Kod", 2.5}, {"Suc", "Yağma"}},
                {{"Suc", "hırsızlık"}}});
    QCOMPARE(query(QStringList{"--database", db} + arguments), lines);
}

void TestTovekDb::queryTurkishFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("surnames");
    // The names stand in the order in which queryTurkishFilter() stores them, because the results
    // are compared as lists. A surname added to the test has to be put in the same place in both.
    const QStringList dotless{"ılık", "Işık", "IŞIK", "Irmak", "ıhlamur", "Ilgaz"};
    const QStringList dotted{"ilk", "İnce", "iğde"};
    QTest::newRow("small dotless i") << "[Soyadi]='ı*'" << dotless;
    QTest::newRow("capital I") << "[Soyadi]='I*'" << dotless;
    QTest::newRow("capital dotted I") << "[Soyadi]='İ*'" << dotted;
    QTest::newRow("small i, field name in small letters") << "[soyadi]='i*'" << dotted;
    // Without the star the whole value has to match: Işık and IŞIK are found for 'ışık', while
    // ılık and ıhlamur are not.
    QTest::newRow("whole value") << "[Soyadi]='ışık'" << QStringList{"Işık", "IŞIK"};
    QTest::newRow("capital Ğ") << "[Soyadi]='UĞ*'" << QStringList{"Uğur"};
    // Filters on the field Anaadi, which only the last record has. Its value Şirin matches 'şİ*'
    // because Ş pairs with ş and İ with i, so the folding holds where no stored key helps.
    QTest::newRow("field without a search key") << "[Anaadi]='şİ*'" << QStringList{"Ilgaz"};
}

void TestTovekDb::queryTurkishFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, surnames);
    const QString db = makeDatabase("db");
    QList<Values> records;
    for (const QString s :
         {"ılık", "Işık", "IŞIK", "ilk", "İnce", "Irmak", "ıhlamur", "Uğur", "iğde", "Kaya"})
        records.append(Values{{"Soyadi", s}});
    records.append(Values{{"Soyadi", "Ilgaz"}, {"Anaadi", "Şirin"}});
    addRecords(db + "/TakipData.DB", tables::recordFields(), records);

    const QStringList lines = query({"--database", db, "--filter", filter, "--fields", "Soyadi"});
    QCOMPARE(lines.value(0), "Soyadi");
    // The written-out list comes first and the engine's answer second. A mistake that tool and
    // engine share would pass the second comparison alone.
    QCOMPARE(lines.mid(1), surnames);
    QCOMPARE(lines.mid(1), engineSurnames(db, filter));
}

// Rows with @DB run against two empty tables, so the message comes from the checks of the request
// and not from the data.
void TestTovekDb::queryErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("filter without quotes")
        << QStringList{"--database", "@DB", "--filter", "[Soyadi]=ı*"}
        << "Table1: Filter expression \"[Soyadi]=ı*\" is not valid: expected a constant in single "
           "quotes";
    QTest::newRow("filter without a closing quote")
        << QStringList{"--database", "@DB", "--filter", "[Soyadi]='ı*"}
        << "Table1: Filter expression \"[Soyadi]='ı*\" is not valid: the constant has no closing "
           "quote";
    QTest::newRow("filter on an unknown field")
        << QStringList{"--database", "@DB", "--filter", "[Yas]='3'"}
        << "Table1: Field 'Yas' not found";
    // The unknown name follows a known one. The test asks for an empty standard output, so all
    // names have to be checked before the first line is printed.
    QTest::newRow("unknown field to print")
        << QStringList{"--database", "@DB", "--fields", "Soyadi,Yas"}
        << "Table1: Field 'Yas' not found";
    QTest::newRow("unknown table")
        << QStringList{"--database", "@DB", "--table", "Yok.db"}
        << "unknown table 'Yok.db': the tables are TakipData.DB and SucData.db";
    // A text given to --database can be a folder or an alias: this one is a path and is reported
    // as a missing folder, while 'Baska' in the next row is looked up as an alias.
    QTest::newRow("missing directory") << QStringList{"--database", "@HOME/yok"}
                                       << "Table1: Database directory '@HOME/yok' does not exist";
    QTest::newRow("undefined alias")
        << QStringList{"--database", "Baska"} << "Table1: Unknown database alias 'Baska'";
    // Nothing is given, so the default alias is used, and in the row's new home nobody has defined
    // it.
    QTest::newRow("default alias undefined")
        << QStringList{} << "Table1: Unknown database alias 'Tovek2002'";
}

void TestTovekDb::queryErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const QString db = makeDatabase("db");
    const Run run = tool(QStringList{"query"} + expand(arguments, db));
    EXPECT_FAILURE(run, expand(error, db));
    QVERIFY(run.out.isEmpty());
}

// ---- CSV

void TestTovekDb::importCsv_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");         // empty when the import succeeds
    QTest::addColumn<QString>("fields");        // the fields the records are queried by
    QTest::addColumn<QStringList>("imported");  // the new records as query shows them

    const QString rec = tables::kRecordTable;
    const QString crime = tables::kCrimeTable;
    const QString names = "Soyadi,Adi,Dtarih,Sno";
    const QStringList none;

    // The quoted comma belongs to the value, and the two empty cells at the end of the second
    // record are stored as missing. The date is written year first in the file and shown day first
    // by the query.
    QTest::newRow("good file") << rec
                               << QByteArray(
                                      "Soyadi,Adi,Dtarih,Sno\r\n"
                                      "Yılmaz,Ali,1980-01-02,12\r\n"
                                      "Kaya,\"Ayşe, Fatma\",,\r\n")
                               << none << "" << names
                               << QStringList{"Yılmaz\tAli\t02.01.1980\t12",
                                              "Kaya\tAyşe, Fatma\t\t"};
    // Values follow the header's names, in any case and order, not the table's order. The exponent
    // form is accepted too: -2e3 comes back as -2000.
    QTest::newRow("columns in another order, LF line ends")
        << rec << QByteArray("sno,ADI,soyadi\n1.5,Ali,Yılmaz\n-2e3,Veli,Demir\n") << none << ""
        << names << QStringList{"Yılmaz\tAli\t\t1.5", "Demir\tVeli\t\t-2000"};
    // A doubled quote inside quotes stands for one, so "De""mir" is De"mir, and a line end inside
    // quotes belongs to the value. A pair of quotes with nothing between them is an empty value,
    // as the second record shows.
    QTest::newRow("quotes and line ends inside values")
        << rec
        << QByteArray(
               "Soyadi,Dusunceler\r\n\"De\"\"mir\",\"iki\r\nsatır, \"\"not\"\"\"\r\nSon,\"\"\r\n")
        << none << ""
        << "Soyadi,Dusunceler" << QStringList{"De\"mir\tiki  satır, \"not\"", "Son\t"};
    // Empty lines are passed over rather than read as records with too few values, and the end of
    // the file ends the last record.
    QTest::newRow("no line end after the last record, empty lines between")
        << rec << QByteArray("Soyadi\n\nBir\r\n\r\nİki") << none << ""
        << "Soyadi" << QStringList{"Bir", "İki"};
    QTest::newRow("byte order mark")
        << rec << QByteArray("\xEF\xBB\xBFSoyadi,Adi\r\nÇelik,Ümit\r\n") << none << ""
        << "Soyadi,Adi" << QStringList{"Çelik\tÜmit"};
    QTest::newRow("code page 1254 file")
        << rec << QByteArray("Soyadi,Adi\r\n") + cp1254::encode("Şahin,Gülçiçek İğde\r\n")
        << QStringList{"--encoding", "cp1254"} << ""
        << "Soyadi,Adi" << QStringList{"Şahin\tGülçiçek İğde"};
    // The record without a number gets the one after the highest so far: 100 was given, so it
    // becomes 101, not 3 after the two records stored before.
    QTest::newRow("record numbers given")
        << rec << QByteArray("Kod,Soyadi\n100,Yüz\n,Sonraki\n") << none << ""
        << "Kod,Soyadi" << QStringList{"100\tYüz", "101\tSonraki"};
    // A file with a header and no records is a success that imports 0 records, unlike the file
    // with no header further down.
    QTest::newRow("header only") << rec << QByteArray("Soyadi,Adi\r\n") << none << ""
                                 << "Soyadi" << QStringList{};
    QTest::newRow("tab and line ends inside a remark")
        << rec << QByteArray("Soyadi,Dusunceler\nA,\"bir\tiki\r\nüç\"\n") << none << ""
        << "Soyadi,Dusunceler" << QStringList{"A\tbir iki  üç"};
    QTest::newRow("crime table") << crime << QByteArray("Suc,Kod\nDolandırıcılık,7\nRüşvet,\n")
                                 << none << ""
                                 << "Kod,Suc" << QStringList{"7\tDolandırıcılık", "\tRüşvet"};

    QTest::newRow("empty file") << rec << QByteArray() << none
                                << "@FILE: the file is empty; its first line must name the fields"
                                << "" << none;
    QTest::newRow("unknown column") << rec << QByteArray("Soyadi,Yas\nA,3\n") << none
                                    << "@FILE:1: the header names the unknown field 'Yas'"
                                    << "" << none;
    // The names are compared without regard to case, so SOYADI is the same column as Soyadi, and
    // the message uses the table's spelling.
    QTest::newRow("column named twice") << rec << QByteArray("Soyadi,Adi,SOYADI\n") << none
                                        << "@FILE:1: the header names the field 'Soyadi' twice"
                                        << "" << none;
    QTest::newRow("column without a name") << rec << QByteArray("Soyadi,,Adi\n") << none
                                           << "@FILE:1: column 2 of the header names no field"
                                           << "" << none;
    QTest::newRow("too few values")
        << rec << QByteArray("Soyadi,Adi\nA,B\nC\n") << none
        << "@FILE:3: the record has 1 value but the header names 2 fields"
        << "" << none;
    // The comma at the end of the line opens a third, empty value. It is counted and refused, not
    // dropped.
    QTest::newRow("too many values")
        << rec << QByteArray("Soyadi,Adi\nA,B,\n") << none
        << "@FILE:2: the record has 3 values but the header names 2 fields"
        << "" << none;
    QTest::newRow("bad date") << rec << QByteArray("Soyadi,Dtarih\nA,2001-01-01\nB,31.02.2001\n")
                              << none << "@FILE:3: field 'Dtarih': '31.02.2001' is not a valid date"
                              << "" << none;
    QTest::newRow("day that does not exist")
        << rec << QByteArray("Dtarih,Soyadi\n2001-02-29,A\n") << none
        << "@FILE:2: field 'Dtarih': '2001-02-29' is not a valid date"
        << "" << none;
    // The value is quoted, otherwise its comma would split it into two and the row would test the
    // count of values. A decimal comma is refused in every case, since numbers have one form with
    // a point.
    QTest::newRow("bad number")
        << rec << QByteArray("Soyadi,Sno\nA,\"1,5\"\n") << none
        << "@FILE:2: field 'Sno': '1,5' is not a valid floating point value for field 'Sno'"
        << "" << none;
    QTest::newRow("bad number on the crime table")
        << crime << QByteArray("Kod,Suc\nbir,Hırsızlık\n") << none
        << "@FILE:2: field 'Kod': 'bir' is not a valid floating point value for field 'Kod'"
        << "" << none;
    QTest::newRow("bad record number")
        << rec << QByteArray("Kod\n-3\n") << none
        << "@FILE:2: field 'Kod': '-3' is not a valid record number for field 'Kod'"
        << "" << none;
    QTest::newRow("record number given twice")
        << rec << QByteArray("Kod,Soyadi\n5,A\n6,B\n5,C\n") << none
        << "@FILE:4: field 'Kod': record number 5 is given twice (also on "
           "line 2)"
        << "" << none;
    QTest::newRow("record number given twice, out of order")
        << rec << QByteArray("Kod,Soyadi\n3,A\n1,B\n2,C\n7,D\n5,E\n6,F\n4,G\n8,H\n2,I\n") << none
        << "@FILE:10: field 'Kod': record number 2 is given twice (also on line 4)"
        << "" << none;
    QTest::newRow("record number given twice, first in a record of several lines")
        << rec << QByteArray("Kod,Dusunceler\n9,x\n1,\"a\nb\"\n2,y\n1,z\n") << none
        << "@FILE:6: field 'Kod': record number 1 is given twice (also on line 3)"
        << "" << none;
    // The counterpart to the refusals above: numbers out of order are fine as long as each comes
    // once. The query shows them in order of number, not of the file.
    QTest::newRow("record numbers out of order, each once")
        << rec << QByteArray("Kod,Soyadi\n13,A\n11,B\n12,C\n15,D\n14,E\n") << none << ""
        << "Kod,Soyadi" << QStringList{"11\tB", "12\tC", "13\tA", "14\tE", "15\tD"};
    // The register already has a record 2, the second of the two stored by importCsv(). Just the
    // place is fixed here, and the good record 50 before it must not be stored either.
    QTest::newRow("record number of a stored record")
        << rec << QByteArray("Kod,Soyadi\n50,A\n2,B\n") << none << "@FILE:3: "
        << "" << none;
    QTest::newRow("line after a value of several lines")
        << rec << QByteArray("Soyadi,Dusunceler,Dtarih\nA,\"1\n2\r\n3\",\nB,x,1999-13-01\n") << none
        << "@FILE:5: field 'Dtarih': '1999-13-01' is not a valid date"
        << "" << none;
    // The quote is never closed and swallows the rest of the file. The error names the line where
    // it was opened, which is where the mistake is, not the last line.
    QTest::newRow("broken last line")
        << rec << QByteArray("Soyadi,Dusunceler\nA,x\nB,\"açık\nC,y\n") << none
        << "@FILE:3: field 'Dusunceler': the quoted value has no closing quote"
        << "" << none;
    QTest::newRow("text after a closing quote")
        << rec << QByteArray("Soyadi\n\"A\"B\n") << none
        << "@FILE:2: field 'Soyadi': text follows the closing quote"
        << "" << none;
    QTest::newRow("quote inside a value")
        << rec << QByteArray("Soyadi,Adi\nA,5\"B\n") << none
        << "@FILE:2: field 'Adi': a quote inside a value that is not quoted"
        << "" << none;
    // In code page 1254 the letter Ş is the single byte 0xDE. In UTF-8 that byte announces a
    // second one, and the plain letter e after it cannot be that, so the value is recognised as
    // invalid.
    QTest::newRow("invalid UTF-8")
        << rec << QByteArray("Soyadi,Adi\nA,B\nC,") + cp1254::encode("Şener") + "\n"
        << none
        << "@FILE:3: field 'Adi': not valid UTF-8; use --encoding cp1254 for files from "
           "older programs"
        << "" << none;
    QTest::newRow("UTF-8 cut short at the end")
        << rec << QByteArray("Soyadi\nA\xC5") << none << "@FILE:2: field 'Soyadi': not valid UTF-8"
        << "" << none;
    QTest::newRow("no header line") << rec << QByteArray("Yılmaz,Ali\nKaya,Veli\n") << none
                                    << "@FILE:1: the header names the unknown field 'Yılmaz'"
                                    << "" << none;
    QTest::newRow("header ending in a comma") << rec << QByteArray("Soyadi,Adi,\nA,B,\n") << none
                                              << "@FILE:1: column 3 of the header names no field"
                                              << "" << none;
    QTest::newRow("quote left open in the header")
        << rec << QByteArray("Soyadi,\"Adi\nA,B\n") << none
        << "@FILE:1: header: the quoted value has no closing quote"
        << "" << none;
    // The last line has no line end and too few values, as a file whose copying broke off would.
    // Accepting it would store a record without its date.
    QTest::newRow("last record cut short")
        << rec << QByteArray("Soyadi,Adi,Dtarih\nA,B,2001-01-01\nC,D") << none
        << "@FILE:3: the record has 2 values but the header names 3 fields"
        << "" << none;
    QTest::newRow("quote left open on the last line")
        << rec << QByteArray("Soyadi,Adi\nA,B\nC,\"D") << none
        << "@FILE:3: field 'Adi': the quoted value has no closing quote"
        << "" << none;
    QTest::newRow("date before the year one")
        << rec << QByteArray("Soyadi,Dtarih\nA,-2001-02-28\n") << none
        << "@FILE:2: field 'Dtarih': '-2001-02-28' is not a valid date"
        << "" << none;
    // The form the query prints is not a form the import reads, so dates have to be written year
    // first. The day and the month could not be told apart otherwise in 02.01.1980.
    QTest::newRow("date in the short format")
        << rec << QByteArray("Soyadi,Dtarih\nA,02.01.1980\n") << none
        << "@FILE:2: field 'Dtarih': '02.01.1980' is not a valid date"
        << "" << none;
    QTest::newRow("date with a time")
        << rec << QByteArray("Soyadi,Dtarih\nA,1980-01-02T10:00\n") << none
        << "@FILE:2: field 'Dtarih': '1980-01-02T10:00' is not a valid date"
        << "" << none;
    QTest::newRow("number beyond the range of a float")
        << rec << QByteArray("Soyadi,Sno\nA,1e999\n") << none
        << "@FILE:2: field 'Sno': '1e999' is not a valid floating point value for field 'Sno'"
        << "" << none;
    QTest::newRow("number with a blank inside")
        << rec << QByteArray("Soyadi,Tckimlik1\nA,123 456\n") << none
        << "@FILE:2: field 'Tckimlik1': '123 456' is not a valid floating point value"
        << "" << none;
    QTest::newRow("UTF-8 file read as code page 1254")
        << rec << QByteArray("Soyadi,Adi\nAli,Veli\nŞahin,Gül\n")
        << QStringList{"--encoding", "cp1254"}
        << "@FILE:3: the file looks like UTF-8: it is valid UTF-8 and holds letters beyond ASCII, "
           "such as 'Ş'; leave out --encoding cp1254, or give --force to read it as code page 1254"
        << "" << none;
    QTest::newRow("UTF-8 file without Turkish letters read as code page 1254")
        << rec << QByteArray("Soyadi,Adi\r\nJosé,Ali\r\n") << QStringList{"--encoding", "cp1254"}
        << "@FILE:2: the file looks like UTF-8: it is valid UTF-8 and holds letters beyond ASCII, "
           "such as 'é'"
        << "" << none;
    // Shows what --force lets through: é is the bytes C3 A9 in UTF-8, which code page 1254 reads
    // as Ã and ©, and ü, the bytes C3 BC, becomes Ã and ¼.
    QTest::newRow("UTF-8 file read as code page 1254 with --force")
        << rec << QByteArray("Soyadi,Adi\r\nJosé,Gül\r\n")
        << QStringList{"--encoding", "cp1254", "--force"} << ""
        << "Soyadi,Adi" << QStringList{"JosÃ©\tGÃ¼l"};
    QTest::newRow("UTF-8 value in a code page 1254 file")
        << rec << QByteArray("Soyadi,Adi\n") + cp1254::encode("Şahin,Ali\n") + "Gül,Veli\n"
        << QStringList{"--encoding", "cp1254"}
        << "@FILE:3: field 'Soyadi': the value is UTF-8 text, not code page 1254; leave out "
           "--encoding cp1254"
        << "" << none;
    QTest::newRow("byte that code page 1254 leaves undefined")
        << rec << QByteArray("Soyadi,Adi\nA,B\x8D\n") << QStringList{"--encoding", "cp1254"}
        << "@FILE:2: field 'Adi': the byte 0x8D is no character of code page 1254"
        << "" << none;
    QTest::newRow("byte order mark read as code page 1254")
        << rec << QByteArray("\xEF\xBB\xBFSoyadi\nA\n") << QStringList{"--encoding", "cp1254"}
        << "@FILE:1: header: the file begins with the byte order mark of UTF-8; leave out "
           "--encoding cp1254"
        << "" << none;
    // The mark is accepted at the very beginning of a file, as an earlier row shows, but not
    // within it, as happens when files are joined. The literal is split because a hex escape takes
    // in all hex digits that follow, and B is one.
    QTest::newRow("byte order mark inside the file")
        << rec
        << QByteArray(
               "Soyadi\nA\n\xEF\xBB\xBF"
               "B\n")
        << none << "@FILE:3: field 'Soyadi': the control character U+FEFF is not allowed in a value"
        << "" << none;
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The 16 bytes are the two of the mark, twelve for the six letters and two for the line end.
    QTest::newRow("UTF-16 file") << rec << QByteArray("\xFF\xFES\0o\0y\0a\0d\0i\0\n\0", 16) << none
                                 << "@FILE:1: header: not valid UTF-8"
                                 << "" << none;
    // The 17 bytes are 11 for the header line and 6 for the second one, with the zero byte counted
    // between B and C.
    QTest::newRow("zero byte in a value")
        << rec << QByteArray("Soyadi,Adi\nA,B\0C\n", 17) << none
        << "@FILE:2: field 'Adi': the control character U+0000 is not allowed in a value"
        << "" << none;
    QTest::newRow("escape in a quoted remark")
        << rec << QByteArray("Soyadi,Dusunceler\nA,\"satır\r\n\x1B[2J\"\n") << none
        << "@FILE:2: field 'Dusunceler': the control character U+001B is not allowed in a value"
        << "" << none;
    // C2 85 is valid UTF-8 for U+0085, so the encoding test passes and only the test for control
    // characters can refuse it.
    QTest::newRow("control character of UTF-8's second block")
        << rec << QByteArray("Soyadi\nA\xC2\x85\n") << none
        << "@FILE:2: field 'Soyadi': the control character U+0085 is not allowed in a value"
        << "" << none;
    QTest::newRow("control character in code page 1254")
        << rec << QByteArray("Soyadi\nA\x7F\n") << QStringList{"--encoding", "cp1254"}
        << "@FILE:2: field 'Soyadi': the control character U+007F is not allowed in a value"
        << "" << none;
    // The literal is split after the escape for the same reason as above: A is a hex digit and
    // would become part of it.
    QTest::newRow("control character in the header")
        << rec
        << QByteArray(
               "Soyadi,\x01"
               "Adi\nA,B\n")
        << none << "@FILE:1: header: the control character U+0001 is not allowed in a value"
        << "" << none;
    QTest::newRow("unknown table")
        << "Yok.db" << QByteArray("Soyadi\nA\n") << none
        << "unknown table 'Yok.db': the tables are TakipData.DB and SucData.db"
        << "" << none;

    // Files larger than the piece the import reads at a time (1 MiB): what lies at the edge of a
    // piece, or beyond the first, is read as in a small file.
    const qsizetype piece = 1 << 20;
    // Complete records of 10 bytes after a header of 12, until size is reached. The result can be
    // up to 9 bytes longer than asked, so callers leave 15 bytes free before the edge they aim at.
    const auto filledTo = [](qsizetype size) {
        QByteArray bytes = "Soyadi,Adi\r\n";
        while (bytes.size() < size) bytes += "Kara,Ali\r\n";
        return bytes;
    };
    // The number of the line that holds offset: the line ends before it, plus one. A CR LF counts
    // once because only the LF is counted, and line ends inside quoted values count as well.
    const auto lineAt = [](const QByteArray& bytes, qsizetype offset) {
        return QString::number(bytes.left(offset).count('\n') + 1);
    };
    QByteArray letterAtEdge = filledTo(piece - 15);
    // Fills up to one byte before the edge, so that the first byte of Ş is the last of the first
    // piece and its second byte the first of the next. The padding is 13 letters here, so the
    // surname has 18 characters and stays within its size of 20.
    letterAtEdge += QByteArray(piece - 1 - letterAtEdge.size(), 'Y') + "Şahin,Ali\r\n";
    letterAtEdge += filledTo(piece);
    QTest::newRow("UTF-8 file read as code page 1254, its first letter cut by a piece's edge")
        << rec << letterAtEdge << QStringList{"--encoding", "cp1254"}
        << "@FILE:" + lineAt(letterAtEdge, piece - 1) +
               ": the file looks like UTF-8: it is valid UTF-8 and holds letters beyond ASCII, "
               "such as 'Ş'; leave out --encoding cp1254"
        << "" << none;
    QByteArray faultFarDown = filledTo(piece - 15);
    // The 12 letters after the quote put the CR at the last byte of the first piece and the LF at
    // the first of the second. Counted as two line ends, the pair would shift the line number of
    // the later error by one.
    faultFarDown += "\"" + QByteArray(piece - 2 - faultFarDown.size(), 'Z') + "\r\nÇok\",Ali\r\n";
    // Leaves out the first 12 bytes, the header line, so that only records are added in the middle
    // of the file.
    faultFarDown += filledTo(piece + piece / 2).mid(12);
    // The offset at which the faulty record is about to be added, from which the expected line
    // number is counted. The surname added next has 21 letters, one more than fits.
    const qsizetype tooLong = faultFarDown.size();
    faultFarDown += "Yirmibirkarakterlisoy,Ali\r\nKara,Ali\r\n";
    QTest::newRow("a fault beyond the first piece, after a line end cut by a piece's edge")
        << rec << faultFarDown << none
        << "@FILE:" + lineAt(faultFarDown, tooLong) +
               ": field 'Soyadi': the value has 21 characters, more than the field's size of 20"
        << "" << none;
}

// One function for both outcomes: a row with an error expects a refused file and unchanged tables,
// any other row the new records after the stored ones.
void TestTovekDb::importCsv() {
    QFETCH(QString, table);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QFETCH(QString, fields);
    QFETCH(QStringList, imported);

    const QString db = makeDatabase("db");
    // Stored records make two things visible: that a failed import leaves them alone, and that new
    // records are added to them rather than replacing them. They also occupy the numbers 1 and 2.
    addRecords(db + "/TakipData.DB", tables::recordFields(),
               {{{"Soyadi", "Mevcut1"}}, {{"Soyadi", "Mevcut2"}}});
    addRecords(db + "/SucData.db", tables::crimeFields(), {{{"Suc", "Mevcut"}}});
    const QString file = home("input.csv");
    writeFile(file, content);
    // Both tables are recorded before the run and compared after a failure, so an import that
    // touched the wrong table is noticed too.
    const QStringList records = storedRecords(db, tables::kRecordTable);
    const QStringList crimes = storedRecords(db, tables::kCrimeTable);

    const Run run = tool(QStringList{"import-csv", table, file, "--database", db} + options);
    if (!error.isEmpty()) {
        // The file's path is known only now, so its mark is filled in here and not in the data
        // function.
        EXPECT_FAILURE(run, QString(error).replace("@FILE", file));
        QCOMPARE(storedRecords(db, tables::kRecordTable), records);
        QCOMPARE(storedRecords(db, tables::kCrimeTable), crimes);
        return;
    }
    EXPECT_SUCCESS(run);
    QCOMPARE(
        run.lines(),
        QStringList{QString("imported %1 records into %2/%3").arg(imported.size()).arg(db, table)});
    // The number of records stored before, which the query prints first. For the record table the
    // new ones begin after one line of names and two records, that is at index 3.
    const int stored = table == tables::kRecordTable ? 2 : 1;
    const QStringList lines = query({"--database", db, "--table", table, "--fields", fields});
    QCOMPARE(lines.value(0), QString(fields).replace(',', '\t'));
    QCOMPARE(lines.mid(1 + stored), imported);
}

// A file written in one locale reads back in every other: numbers and dates have one form.
void TestTovekDb::exportImportRoundTrip_data() {
    QTest::addColumn<QByteArray>("exportLocale");
    QTest::addColumn<QByteArray>("importLocale");
    // The rows are held in an array rather than added one by one, so that the loop can leave out
    // those that belong to another part of the test run.
    const struct {
        const char* name;
        QByteArray exportLocale, importLocale;
    } rows[] = {{"Turkish", "tr_TR.UTF-8", "tr_TR.UTF-8"},
                {"C", "C.UTF-8", "C.UTF-8"},
                {"Turkish to C", "tr_TR.UTF-8", "C.UTF-8"},
                {"C to Turkish", "C.UTF-8", "tr_TR.UTF-8"}};
    // Run in parts side by side, each part has its share of the rows.
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (testmain::part().has(i))
            QTest::newRow(rows[i].name) << rows[i].exportLocale << rows[i].importLocale;
}

void TestTovekDb::exportImportRoundTrip() {
    QFETCH(QByteArray, exportLocale);
    QFETCH(QByteArray, importLocale);
    m_locale = exportLocale;
    const QString from = makeDatabase("from");
    // The generated records give the trip ordinary data in quantity; the hand-made ones after them
    // add the values that are hard to write in CSV.
    EXPECT_SUCCESS(tool({"demo", "--records", "2000", "--seed", "3", "--database", from}));
    // The number 5000 is given to leave a gap after the 2000 generated records; the record after
    // it has none and is expected as 5001. The values cover quotes, commas, blanks at both ends,
    // each kind of line end, letters outside the 16-bit range and numbers that need an exponent.
    addRecords(from + "/TakipData.DB", tables::recordFields(),
               {{{"Kod", 5000},
                 {"Soyadi", "Virgül, Tırnak"},
                 {"Adi", "\"Alıntı\""},
                 {"Babaadi", "  boşluklu  "},
                 {"Anaadi", QString("ş").repeated(20)},
                 {"Mah", QString("🙂").repeated(20)},
                 {"Dyeri", "Yer \uFFFD"},
                 {"Il", "ÇĞİÖŞÜ"},
                 {"Dusunceler", "satır1\r\nsatır2\nsatır3\r"},
                 {"Sno", 0.1},
                 {"Tckimlikno", -2.5e20},
                 {"Tckimlik1", 98765432109.0},
                 {"Dtarih", "1899-12-30"}},
                {{"Soyadi", "Son"}, {"Sno", -1e-7}, {"Renk", "\"\""}}});
    addRecords(from + "/SucData.db", tables::crimeFields(),
               {{{"Kod", 1.25}, {"Suc", "Sahte \"resmi\" belge, ikinci"}}, {{"Suc", "Yağma"}}});

    // How the hand-made records look in the files: quoted where needed, CR LF at the ends.
    const auto line = [](const Values& values) {
        // Takes the cells as they stand in the file, already quoted, and joins them by commas.
        // Writing the quotes out by hand keeps the expectation independent of the export's own
        // quoting.
        const FieldDefs& fields = tables::recordFields();
        QStringList cells(qsizetype(fields.size()));
        for (const auto& [name, text] : values)
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].name == name) cells[qsizetype(i)] = text.toString();
        return cells.join(',') + "\r\n";
    };
    // How each file has to end. The value of Renk is two quotes: each is doubled and the whole put
    // in quotes, which makes six. Blanks at the ends of a value need no quotes, and numbers keep a
    // point and an exponent with a sign, such as -2.5e+20.
    const QHash<QString, QByteArray> tails{
        {tables::kRecordTable,
         (line({{"Sno", "0.1"},
                {"Soyadi", "\"Virgül, Tırnak\""},
                {"Adi", "\"\"\"Alıntı\"\"\""},
                {"Babaadi", "  boşluklu  "},
                {"Anaadi", QString("ş").repeated(20)},
                {"Dtarih", "1899-12-30"},
                {"Dyeri", "Yer \uFFFD"},
                {"Mah", QString("🙂").repeated(20)},
                {"Il", "ÇĞİÖŞÜ"},
                {"Dusunceler", "\"satır1\r\nsatır2\nsatır3\r\""},
                {"Kod", "5000"},
                {"Tckimlikno", "-2.5e+20"},
                {"Tckimlik1", "98765432109"}}) +
          line({{"Sno", "-1e-07"}, {"Soyadi", "Son"}, {"Renk", "\"\"\"\"\"\""}, {"Kod", "5001"}}))
             .toUtf8()},
        {tables::kCrimeTable,
         QByteArray("1.25,\"Sahte \"\"resmi\"\" belge, ikinci\"\r\n,Yağma\r\n")}};

    const QString to = makeDatabase("to");
    for (const char* table : {tables::kRecordTable, tables::kCrimeTable}) {
        // Set again for each table, because the pass before ended with the locale of the import.
        m_locale = exportLocale;
        const QString file = home(QString("%1.csv").arg(table));
        const Run exported = tool({"export-csv", table, file, "--database", from});
        EXPECT_SUCCESS(exported);
        const int count = recordCount(from, table);
        QCOMPARE(
            exported.lines(),
            QStringList{
                QString("exported %1 records from %2/%3 to %4").arg(count).arg(from, table, file)});
        const QByteArray csv = readFile(file);
        QVERIFY(csv.startsWith(header(*tables::fieldsOf(table), ',').toUtf8() + "\r\n"));
        QVERIFY2(csv.endsWith(tails.value(table)), csv.right(600).constData());

        // The standard output gets the same bytes.
        const Run toStdout = tool({"export-csv", table, "--database", from});
        EXPECT_SUCCESS(toStdout);
        // Output to a file and to the standard output must not differ, so the line ends are CR LF
        // in both and no message may be mixed in with the data.
        QCOMPARE(toStdout.out, csv);

        m_locale = importLocale;
        const Run imported = tool({"import-csv", table, file, "--database", to});
        EXPECT_SUCCESS(imported);
        // Compares values with their types, so a number that came back rounded or a missing value
        // that came back as an empty text would fail.
        QCOMPARE(storedRecords(to, table), storedRecords(from, table));
        // The copy is exported in the import's locale and has to give the same bytes as the first
        // export, which shows that the locale leaves no trace in the file.
        QCOMPARE(tool({"export-csv", table, "--database", to}).out, csv);
    }
}

// The failing rows differ in how a character is stored in memory: Ǆ is one 16-bit unit, the
// smiling face two. The message has to show both whole.
void TestTovekDb::exportCp1254_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");  // empty when the export succeeds
    QTest::newRow("Turkish letters") << "Şükrü Öğüt İı"
                                     << "";
    // The euro sign has a place in code page 1254, so it must pass although it is no letter.
    QTest::newRow("euro sign") << "€ 100"
                               << "";
    QTest::newRow("letter outside the code page")
        << "Ǆemal"
        << "record 2 (Kod 2), field 'Adi': 'Ǆemal' holds a character that code page 1254 cannot "
           "encode; nothing was exported (--lossy replaces such values)";
    QTest::newRow("character outside the 16-bit range")
        << "Ali 🙂"
        << "record 2 (Kod 2), field 'Adi': 'Ali 🙂' holds a character that code page 1254 cannot "
           "encode; nothing was exported (--lossy replaces such values)";
}

void TestTovekDb::exportCp1254() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    const QString db = makeDatabase("db");
    addRecords(db + "/TakipData.DB", tables::recordFields(),
               {{{"Soyadi", "Birinci"}}, {{"Soyadi", "İkinci"}, {"Adi", name}}});
    const QString file = home("out.csv");
    // An older file stands at the target, so the test can see that a refused export leaves it as
    // it was, and that a successful one replaces it.
    writeFile(file, "eski");

    const Run toFile =
        tool({"export-csv", "TakipData.DB", file, "--encoding", "cp1254", "--database", db});
    const Run toStdout =
        tool({"export-csv", "TakipData.DB", "--encoding", "cp1254", "--database", db});
    if (!error.isEmpty()) {
        EXPECT_FAILURE(toFile, error);
        QCOMPARE(readFile(file), QByteArray("eski"));
        EXPECT_FAILURE(toStdout, error);
        // The first record could be encoded, and still nothing may reach the standard output: the
        // values have to be checked before writing begins, or a program reading the output would
        // take part of the register for all of it.
        QVERIFY(toStdout.out.isEmpty());
        return;
    }
    EXPECT_SUCCESS(toFile);
    EXPECT_SUCCESS(toStdout);
    const Run utf8 = tool({"export-csv", "TakipData.DB", "--database", db});
    EXPECT_SUCCESS(utf8);
    // The two encodings must hold the same text, so the UTF-8 export converted by the test has to
    // equal the file byte by byte.
    QCOMPARE(readFile(file), cp1254::encode(QString::fromUtf8(utf8.out)));
    QCOMPARE(toStdout.out, readFile(file));

    const QString copy = makeDatabase("copy");
    EXPECT_SUCCESS(
        tool({"import-csv", "TakipData.DB", file, "--encoding", "cp1254", "--database", copy}));
    QCOMPARE(storedRecords(copy, tables::kRecordTable), storedRecords(db, tables::kRecordTable));
}

// ---- values longer than their field

void TestTovekDb::importOverlongValues_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");         // empty when the import succeeds
    QTest::addColumn<QStringList>("report");    // the lines after "imported N records …"
    QTest::addColumn<QStringList>("imported");  // Soyadi, Adi and Dusunceler of the new records

    const QByteArray header("Soyadi,Adi,Dusunceler\n");
    // Large enough to span several of the pieces in which the import reads a file, so that the
    // length has to be counted over all of them.
    const QByteArray big(5'000'000, 'x');
    const QString sh = QStringLiteral("ş");
    const QString smile = QStringLiteral("🙂");
    QTest::newRow("value of 5 MB")
        << header + "A,B,C\nD," + big + ",E\n"
        << QStringList{}
        << "@FILE:3: field 'Adi': the value has 5000000 characters, more than the field's size "
           "of 20 (--truncate cuts such values)"
        << QStringList{} << QStringList{};
    // Twenty ş are 40 bytes and twenty faces are 80, yet each value is 20 characters and fits
    // without being cut.
    QTest::newRow("letters of several bytes count once")
        << header + (sh.repeated(20) + "," + smile.repeated(20) + ",\n").toUtf8() << QStringList{}
        << "" << QStringList{} << QStringList{sh.repeated(20) + "\t" + smile.repeated(20) + "\t"};
    QTest::newRow("one letter too many")
        << header + (sh.repeated(21) + ",,\n").toUtf8() << QStringList{}
        << "@FILE:2: field 'Soyadi': the value has 21 characters, more than the field's size of 20"
        << QStringList{} << QStringList{};
    // Of the first record 25 letters are cut to 20 and 60 to 50; of the second, 21 and 5000000 are
    // both cut to 20. That makes two cuts for Soyadi and one each for the other fields, reported
    // in the order of the columns.
    QTest::newRow("cut and counted with --truncate")
        << header + QByteArray(25, 'a') + ",B," + QByteArray(60, 'c') + "\n" +
               (sh.repeated(21) + ",").toUtf8() + big + ",kısa\n"
        << QStringList{"--truncate"} << ""
        << QStringList{"cut 2 values of field 'Soyadi' to its size of 20",
                       "cut 1 value of field 'Adi' to its size of 20",
                       "cut 1 value of field 'Dusunceler' to its size of 50"}
        << QStringList{QString(20, 'a') + "\tB\t" + QString(50, 'c'),
                       sh.repeated(20) + "\t" + QString(20, 'x') + "\tkısa"};
}

void TestTovekDb::importOverlongValues() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QFETCH(QStringList, report);
    QFETCH(QStringList, imported);
    const QString db = makeDatabase("db");
    const QString file = home("input.csv");
    writeFile(file, content);

    const Run run =
        tool(QStringList{"import-csv", "TakipData.DB", file, "--database", db} + options);
    if (!error.isEmpty()) {
        EXPECT_FAILURE(run, QString(error).replace("@FILE", file));
        // The first row has a good record before the faulty one; a count of 0 shows that it was
        // not kept.
        QCOMPARE(recordCount(db, tables::kRecordTable), 0);
        return;
    }
    EXPECT_SUCCESS(run);
    QCOMPARE(run.lines(),
             QStringList{
                 QString("imported %1 records into %2/TakipData.DB").arg(imported.size()).arg(db)} +
                 report);
    QCOMPARE(query({"--database", db, "--fields", "Soyadi,Adi,Dusunceler"}).mid(1), imported);
}

// ---- what export-csv writes, import-csv gives back

// Values that the program cannot store, written by another tool: export refuses them, naming
// the record and the field, or with --lossy writes the nearest value that imports.
void TestTovekDb::exportRefusesWhatImportCannotGiveBack_data() {
    // Each row gives one value as SQL, the reason the export names, and what is left of the value
    // after --lossy. The lossy column is compared with a query's output, so dates appear day first
    // in it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sqlValue");  // as the sqlite3 shell writes it
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("lossy");  // the field as query shows it after --lossy and import

    QTest::newRow("zero byte in a text") << "Adi"
                                         << "'a' || char(0) || 'b'"
                                         << "the text holds a control character (U+0000)"
                                         << "a\uFFFDb";
    QTest::newRow("escape in a text") << "Adi"
                                      << "'a' || char(27) || '[2J'"
                                      << "the text holds a control character (U+001B)"
                                      << "a\uFFFD[2J";
    QTest::newRow("invalid UTF-8") << "Adi"
                                   << "CAST(x'41FF42' AS TEXT)"
                                   << "the text is not valid UTF-8"
                                   << "A\uFFFDB";
    // The bytes are A, FF, 00 and C: the invalid byte and the zero byte are replaced one by one,
    // so the length of the text stays recognisable.
    QTest::newRow("binary data in a text field") << "Adi"
                                                 << "x'41FF0043'"
                                                 << "the text is not valid UTF-8"
                                                 << "A\uFFFD\uFFFDC";
    QTest::newRow("binary data in a number field") << "Sno"
                                                   << "x'0102'"
                                                   << "the value is binary data (2 bytes)"
                                                   << "";
    // Thirteen pairs are 26 characters; cut to 20 they leave ten whole pairs. Cutting by 16-bit
    // units would end in the middle of the text, since each face takes two.
    QTest::newRow("text longer than its field")
        << "Adi" << QString("'%1'").arg(QString("ü🙂").repeated(13))
        << "the text has 26 characters, more than the field's size of 20"
        << QString("ü🙂").repeated(10);
    QTest::newRow("text in a number field") << "Sno"
                                            << "'on iki'"
                                            << "'on iki' is not a number the field can hold"
                                            << "";
    // SQLite reads a constant beyond the range of a double as infinity, which is how such a value
    // gets into the file. No number stands near it, so --lossy leaves the field empty.
    QTest::newRow("infinite number") << "Sno"
                                     << "9e999"
                                     << "'inf' is not a number the field can hold"
                                     << "";
    QTest::newRow("impossible date") << "Dtarih"
                                     << "'2020-02-30'"
                                     << "'2020-02-30' is not a valid date"
                                     << "";
    // The day is valid and only the time is too much, so --lossy keeps the date; the impossible
    // date in the row above leaves nothing to keep.
    QTest::newRow("date with a time") << "Dtarih"
                                      << "'2020-02-03 10:30:00'"
                                      << "'2020-02-03 10:30:00' is not a valid date"
                                      << "03.02.2020";
}

void TestTovekDb::exportRefusesWhatImportCannotGiveBack() {
    QFETCH(QString, field);
    QFETCH(QString, sqlValue);
    QFETCH(QString, fault);
    QFETCH(QString, lossy);
    const QString db = makeDatabase("db");
    addRecords(db + "/TakipData.DB", tables::recordFields(),
               {{{"Soyadi", "Birinci"}, {"Adi", "Ali"}, {"Sno", 1.5}, {"Dtarih", "1980-01-02"}}});
    // The shell writes past the tool's own checks, as another program would. The record gets
    // number 2 and is the second of the table, which is why the message names both as 2.
    sqliteshell::execute(db + "/TakipData.DB",
                         QString("INSERT INTO TakipData (Kod, Soyadi, %1) VALUES (2, 'İkinci', %2)")
                             .arg(field, sqlValue));
    const QString file = home("out.csv");
    const QString refusal =
        QString(
            "record 2 (Kod 2), field '%1': %2; nothing was exported (--lossy replaces such "
            "values)")
            .arg(field, fault);
    EXPECT_FAILURE(tool({"export-csv", "TakipData.DB", file, "--database", db}), refusal);
    // The target did not exist before, and a refused export must not leave an empty or partial
    // file there.
    QVERIFY(!QFile::exists(file));
    const Run toStdout = tool({"export-csv", "TakipData.DB", "--database", db});
    EXPECT_FAILURE(toStdout, refusal);
    QVERIFY(toStdout.out.isEmpty());

    const Run replaced = tool({"export-csv", "TakipData.DB", file, "--lossy", "--database", db});
    EXPECT_SUCCESS(replaced);
    // The report repeats the first fault in full and then counts the replaced values by field, so
    // that the user learns what the file no longer holds.
    QCOMPARE(replaced.lines(),
             QStringList({QString("exported 2 records from %1/TakipData.DB to %2").arg(db, file),
                          QString("replaced 1 value that cannot be exported as stored (first "
                                  "record 2 (Kod 2), field '%1': %2): 1 in '%1'")
                              .arg(field, fault)}));
    const QString copy = makeDatabase("copy");
    EXPECT_SUCCESS(tool({"import-csv", "TakipData.DB", file, "--database", copy}));
    // The sound record next to the faulty one has to come through --lossy unchanged, with types
    // and all.
    QCOMPARE(storedRecords(copy, tables::kRecordTable).value(0),
             storedRecords(db, tables::kRecordTable).value(0));
    QCOMPARE(query({"--database", copy, "--fields", "Kod,Soyadi," + field}).value(2),
             "2\tİkinci\t" + lossy);
}

// The export holds the register's personal data: for its owner alone, whatever the umask lets
// others have, and never more than the umask allows.
void TestTovekDb::exportIsForItsOwner_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("replacing");  // a file readable by all is in the export's place
    QTest::addColumn<int>("mode");
    // The file is made for reading and writing by its owner, less what the umask forbids: 0600
    // with 022 stays 0600, and with 0277, which takes the owner's write bit as well, it becomes
    // 0400.
    QTest::newRow("new file") << 022 << false << 0600;
    QTest::newRow("replacing a file others may read") << 022 << true << 0600;
    QTest::newRow("umask stricter than the owner's rights") << 0277 << false << 0400;
}

void TestTovekDb::exportIsForItsOwner() {
    QFETCH(int, mask);
    QFETCH(bool, replacing);
    QFETCH(int, mode);
    const QString db = makeDatabase("db");
    addRecords(db + "/TakipData.DB", tables::recordFields(), {{{"Soyadi", "Kişisel"}}});
    const QString file = home("out.csv");
    if (replacing) {
        writeFile(file, "eski");
        // The mode is set by hand because the one writeFile() produces would depend on the umask
        // of whoever runs the test.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
    }
    // The tool inherits the umask of this process, so it is changed just for the run. It is put
    // back before the checks, as a failing check returns at once and would leave it changed for
    // the tests that follow.
    const mode_t old = ::umask(mode_t(mask));
    const Run run = tool({"export-csv", "TakipData.DB", file, "--database", db});
    ::umask(old);
    EXPECT_SUCCESS(run);
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
    // Keeps the permission bits and drops those that tell the kind of file.
    QCOMPARE(int(info.st_mode & 07777), mode);
}

// ---- a register that cannot be written

void TestTovekDb::readOnlyRegister_data() {
    // The cases differ for SQLite: it makes its journal files beside the table file, so a folder
    // that cannot be written hinders it even when the file itself could be.
    QTest::addColumn<QString>("what");  // what cannot be written
    QTest::newRow("folder") << "folder";
    QTest::newRow("table files") << "files";
    QTest::newRow("folder and table files") << "both";
}

void TestTovekDb::readOnlyRegister() {
    QFETCH(QString, what);
    const QString db = makeDatabase("db");
    EXPECT_SUCCESS(tool({"demo", "--records", "300", "--database", db}));
    // The records and the export are taken while everything can still be written; they are what
    // the read-only runs have to reproduce.
    const QStringList records = query({"--database", db});
    const Run exported = tool({"export-csv", "TakipData.DB", "--database", db});
    EXPECT_SUCCESS(exported);
    QStringList paths;
    // Two separate conditions instead of three cases: "both" passes each of them and protects the
    // folder and the two files.
    if (what != "files") paths << db;
    if (what != "folder") paths << db + "/TakipData.DB" << db + "/SucData.db";
    // Where the system offers no way to keep the tool from writing, the row is skipped with the
    // reason, since a pass would prove nothing.
    if (const QString why = makeUnwritable(paths); !why.isEmpty()) QSKIP(qPrintable(why));

    // The commands that only read work, and say once that they read a read-only register.
    const QString note = "tovek-db: note: " + db +
                         "/TakipData.DB cannot be written here, so the register is "
                         "opened read-only";
#define EXPECT_READ_ONLY(run)                                                                   \
    do {                                                                                        \
        const Run& r_ = (run);                                                                  \
        QVERIFY2(r_.exitCode == 0 && r_.errorLines() == QStringList{note},                      \
                 qPrintable(QString("exit code %1, stderr: %2").arg(r_.exitCode).arg(r_.err))); \
    } while (0)
    const Run queried = tool({"query", "--database", db});
    EXPECT_READ_ONLY(queried);
    QCOMPARE(queried.lines(), records);
    const QString file = home("out.csv");
    EXPECT_READ_ONLY(tool({"export-csv", "TakipData.DB", file, "--database", db}));
    QCOMPARE(readFile(file), exported.out);
    const Run checked = tool({"check", "--database", db});
    EXPECT_READ_ONLY(checked);
    QCOMPARE(checked.lines(), QStringList({"TakipData.DB: ok", "SucData.db: ok"}));
    const QString backup = home("yedek");
    EXPECT_READ_ONLY(tool({"backup", backup, "--database", db}));
    const Run history = tool({"history", "--record", "1", "--database", db});
    EXPECT_READ_ONLY(history);
    // The first line holds the column names; all others have to be entries of the kind "added".
    // The next check is needed because a history of that first line alone would satisfy this one,
    // as 0 equals 1 less 1.
    QCOMPARE(history.lines().filter("\tadded\t").size(), history.lines().size() - 1);
    QVERIFY(history.lines().size() > 1);
#undef EXPECT_READ_ONLY
    // EXPECT_SUCCESS asks for an empty standard error, so the backup of a read-only register has
    // to be writable itself and must not bring the note.
    EXPECT_SUCCESS(tool({"check", "--database", backup}));
    QCOMPARE(query({"--database", backup}), records);

    // What writes is refused as before, and the program does not start on it.
    const Run demo = tool({"demo", "--records", "1", "--database", db});
    QVERIFY2(demo.exitCode > 0, demo.out.constData());
    // So is the history's removal, saying why where the files themselves are read-only.
    const Run pruned = tool({"history", "--prune-before", "2000-01-01", "--database", db});
    QVERIFY2(pruned.exitCode > 0, pruned.out.constData());
    // With only the folder protected, the file itself is writable and the error has another cause,
    // so its wording is left open.
    if (what != "folder")
        QVERIFY2(pruned.err.contains("TakipData.DB' is read-only"), pruned.err.constData());
    // The refused commands must have left the records as they were. Only the output is compared,
    // since the note on the standard error is there again.
    QCOMPARE(tool({"query", "--database", db}).lines(), records);
    // The engine in this process refuses to open a register that it cannot write. That is checked
    // only when the tool ran as the test's own user; in the other case the test is root, whom the
    // permission bits do not stop.
    if (m_runAs.isEmpty())
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, openTable(db, tables::kRecordTable));
}

// ---- backup and check

void TestTovekDb::backupThenCheck() {
    EXPECT_SUCCESS(tool({"init"}));
    EXPECT_SUCCESS(tool({"demo", "--records", "500"}));
    const QString dir = alias::defaultDataDirectory();
    // Neither yedek nor 2024 exists, so the backup has to make the folders on the way.
    const QString target = home("yedek/2024");

    {
        // The program has the table open, and has read from it, while the copy is made.
        const std::unique_ptr<Table> open = openTable(dir, tables::kRecordTable);
        // Going to the last record makes the engine read from the file, so the copy runs beside a
        // connection that is in real use and not merely open.
        open->last();
        const Run run = tool({"backup", target});
        EXPECT_SUCCESS(run);
        QCOMPARE(run.lines(),
                 QStringList({"copied " + dir + "/TakipData.DB to " + target + "/TakipData.DB",
                              "copied " + dir + "/SucData.db to " + target + "/SucData.db"}));
    }
    const Run checked = tool({"check", "--database", target});
    EXPECT_SUCCESS(checked);
    QCOMPARE(checked.lines(), QStringList({"TakipData.DB: ok", "SucData.db: ok"}));
    QCOMPARE(storedRecords(target, tables::kRecordTable), storedRecords(dir, tables::kRecordTable));
    QCOMPARE(storedRecords(target, tables::kCrimeTable), storedRecords(dir, tables::kCrimeTable));

    // A backup never overwrites, and copies nothing when one of the files is in the way.
    const QByteArray before = readFile(target + "/TakipData.DB");
    EXPECT_FAILURE(tool({"backup", target}),
                   target + "/TakipData.DB exists already; a backup never overwrites a file");
    QCOMPARE(readFile(target + "/TakipData.DB"), before);
    const QString partial = home("partial");
    QVERIFY(QDir().mkpath(partial));
    // The file in the way is the second to be copied. The record table must be missing afterwards,
    // so all targets have to be looked at before the first copy.
    writeFile(partial + "/SucData.db", "başka");
    EXPECT_FAILURE(tool({"backup", partial}), partial + "/SucData.db exists already");
    QVERIFY(!QFile::exists(partial + "/TakipData.DB"));
    QCOMPARE(readFile(partial + "/SucData.db"), QByteArray("başka"));
}

void TestTovekDb::check_data() {
    // The damage column is a key that check() turns into a change of the files. The exit code is 0
    // when both tables are sound at the end of the run, so a successful repair gives 0 as well.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");  // the output; a line ending in "..." is a beginning
    QTest::addColumn<QString>("error");

    QTest::newRow("sound tables") << "" << QStringList{} << 0
                                  << QStringList{"TakipData.DB: ok", "SucData.db: ok"} << "";
    QTest::newRow("missing search key")
        << "drop key" << QStringList{} << 1
        << QStringList{"@DB/TakipData.DB: the folded key of field 'Soyadi' is missing (run \"tovek-db check "
                       "--repair\")",
                       "SucData.db: ok"}
        << "1 problem found";
    // The repair is reported on a line of its own and the table is then found in order, so the
    // result tells what was done and how things stand after it.
    QTest::newRow("missing search key, repaired")
        << "drop key" << QStringList{"--repair"} << 0
        << QStringList{"TakipData.DB: made 1 missing search keys", "TakipData.DB: ok",
                       "SucData.db: ok"}
        << "";
    // Entries that the index's own definition, changed for a moment behind the engine's back,
    // made other than the table's: the file's pages are sound, the index disagrees.
    const QString disagrees =
        "@DB/TakipData.DB: the index 'TakipData_Soyadi_key' does not agree with its table "
        "'TakipData' (%1 entries for %2 records): some entries are missing or stale";
    // The number of entries agrees, 1000 for 1000 records: one entry merely has the wrong key. A
    // comparison of the two counts would miss this, so the entries themselves have to be looked
    // at.
    QTest::newRow("stale search key entry")
        << "stale entry" << QStringList{} << 1
        << QStringList{disagrees.arg(1000).arg(1000), "SucData.db: ok"} << "1 problem found";
    // One record was added without its entry, so the counts differ, 1000 for 1001.
    QTest::newRow("missing search key entry")
        << "missing entry" << QStringList{} << 1
        << QStringList{disagrees.arg(1000).arg(1001), "SucData.db: ok"} << "1 problem found";
    // A table and indexes another tool added, which a tally of entries does not cover: the
    // integrity check weighs those.
    QTest::newRow("another tool's table without row ids")
        << "table without row ids" << QStringList{} << 0
        << QStringList{"TakipData.DB: ok", "SucData.db: ok"} << "";
    QTest::newRow("another tool's indexes")
        << "foreign indexes" << QStringList{} << 0
        << QStringList{"TakipData.DB: ok", "SucData.db: ok"} << "";
    // The damaged table does not end the check: the second table is still looked at and reported.
    QTest::newRow("truncated record table")
        << "truncate" << QStringList{} << 1
        << QStringList{"TakipData.DB: Table file '@DB/TakipData.DB' is damaged ...",
                       "SucData.db: ok"}
        << "1 problem found";
    // A file cut in half cannot be mended by --repair, so the same message comes twice, from the
    // repair and from the check after it. It still counts as one problem.
    QTest::newRow("truncated record table, repair tried")
        << "truncate" << QStringList{"--repair"} << 1
        << QStringList{"TakipData.DB: Table file '@DB/TakipData.DB' is damaged ...",
                       "TakipData.DB: Table file '@DB/TakipData.DB' is damaged ...",
                       "SucData.db: ok"}
        << "1 problem found";
    // The kept record count edited, or a trigger that keeps it dropped, by another program.
    QTest::newRow("wrong record count")
        << "wrong count" << QStringList{} << 1
        << QStringList{"@DB/TakipData.DB: the record count says 7 records, the table holds 1000 "
                       "(run \"tovek-db check --repair\")",
                       "SucData.db: ok"}
        << "1 problem found";
    QTest::newRow("wrong record count, repaired")
        << "wrong count" << QStringList{"--repair"} << 0
        << QStringList{"TakipData.DB: counted the records anew", "TakipData.DB: ok",
                       "SucData.db: ok"}
        << "";
    QTest::newRow("dropped count trigger")
        << "drop count trigger" << QStringList{} << 1
        << QStringList{"@DB/TakipData.DB: the record count's trigger 'TakipData_Count_deleted' is "
                       "missing (run \"tovek-db check --repair\")",
                       "SucData.db: ok"}
        << "1 problem found";
    QTest::newRow("dropped count trigger, repaired")
        << "drop count trigger" << QStringList{"--repair"} << 0
        << QStringList{"TakipData.DB: counted the records anew", "TakipData.DB: ok",
                       "SucData.db: ok"}
        << "";
    QTest::newRow("missing crime table")
        << "remove crimes" << QStringList{} << 1
        << QStringList{"TakipData.DB: ok", "SucData.db: Table file '@DB/SucData.db' does not exist"}
        << "1 problem found";
    // The warning on who may read the file is printed first and does not count as a problem; only
    // the file that is no table does.
    QTest::newRow("foreign file as the crime table")
        << "foreign crimes" << QStringList{} << 1
        << QStringList{"warning: @DB/SucData.db can be read by other users of this computer "
                       "(chmod go-rwx)",
                       "TakipData.DB: ok", "SucData.db: '@DB/SucData.db' is not a table file ..."}
        << "1 problem found";
}

void TestTovekDb::check() {
    QFETCH(QString, damage);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);

    const QString db = makeDatabase("db");
    EXPECT_SUCCESS(tool({"demo", "--records", "1000", "--database", db}));
    const QString records = db + "/TakipData.DB";
    if (damage == "drop key") {
        sqliteshell::execute(records, "DROP INDEX TakipData_Soyadi_key");
    } else if (damage == "stale entry" || damage == "missing entry") {
        // While the index is defined over another expression, or over no record, a change
        // writes its entry so; then the definition is put back.
        const QString index = "TakipData_Soyadi_key";
        // The definition is fetched before it is changed, so that exactly the same text can be put
        // back and the index looks untouched.
        const QString sql = storedSql(records, index);
        QString other = sql;
        if (damage == "stale entry")
            other.replace(QRegularExpression("\\(lower\\(.*\\), \"Soyadi\"\\)$"),
                          "(lower(\"Soyadi\"), \"Soyadi\")");
        else
            other += " WHERE Kod < 0";
        // The replacement finds its place by a pattern. Were the index defined in another way,
        // nothing would be replaced and the row would go on with an undamaged file; this stops it.
        QVERIFY(other != sql);
        setStoredSql(records, index, other);
        // The update writes an entry for record 5 with a key folded by the plain lower(), which
        // leaves letters beyond ASCII as they are. The insert writes no entry at all, because the
        // new record's Kod is positive and the index then covers only those below 0.
        sqliteshell::execute(records, damage == "stale entry"
                                          ? "UPDATE TakipData SET Soyadi = 'IŞIK' WHERE Kod = 5"
                                          : "INSERT INTO TakipData (Soyadi) VALUES ('Yeni')");
        // With the definition back in place the entry written in between stays as it is. From now
        // on the index claims what it does not hold.
        setStoredSql(records, index, sql);
    } else if (damage == "table without row ids") {
        sqliteshell::execute(
            records,
            "CREATE TABLE Notlar (k TEXT PRIMARY KEY, v) WITHOUT ROWID; CREATE INDEX "
            "Notlar_v ON Notlar (v); INSERT INTO Notlar VALUES ('a', 'b')");
    } else if (damage == "foreign indexes") {
        sqliteshell::execute(
            records,
            "CREATE INDEX Yakin ON TakipData (Adi) WHERE Adi LIKE 'A%'; CREATE INDEX Uzun ON "
            "TakipData (length(Dyeri))");
    } else if (damage == "wrong count") {
        sqliteshell::execute(records, "UPDATE TakipData_Count SET Records = 7");
    } else if (damage == "drop count trigger") {
        // Deletes then go uncounted: the kept number is wrong as well.
        sqliteshell::execute(
            records, "DROP TRIGGER TakipData_Count_deleted; DELETE FROM TakipData WHERE Kod < 4");
    } else if (damage == "truncate") {
        QFile f(records);
        // Makes sure that the file spans many pages before it is halved, so that the cut takes
        // stored records with it.
        QVERIFY(f.size() > 100000);
        QVERIFY(f.resize(f.size() / 2));
    } else if (damage == "remove crimes") {
        QVERIFY(QFile::remove(db + "/SucData.db"));
    } else if (damage == "foreign crimes") {
        QVERIFY(QFile::remove(db + "/SucData.db"));
        writeFile(db + "/SucData.db", QByteArray("Kod,Suc\r\n").repeated(1000));
    }

    const Run run = tool(QStringList{"check", "--database", db} + options);
    if (exitCode == 0) {
        EXPECT_SUCCESS(run);
    } else {
        EXPECT_FAILURE(run, error);
        QCOMPARE(run.exitCode, exitCode);
    }
    const QStringList out = run.lines();
    // The number of lines is compared before the loop, which takes one index for both lists.
    QCOMPARE(out.size(), lines.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        QString expected = expand(lines[i], db);
        const bool beginning = expected.endsWith("...");
        // The three dots only mark that the line goes on; they are removed before the comparison.
        // Messages that end in the words of the SQLite library are thus fixed only up to that
        // point.
        if (beginning) expected.chop(3);
        QVERIFY2(beginning ? out[i].startsWith(expected) : out[i] == expected,
                 qPrintable(out[i] + "\nexpected\n" + expected));
    }
    // What a repair reports is not taken at its word: a second check without --repair has to find
    // both tables in order.
    if (options.contains("--repair") && exitCode == 0)
        EXPECT_SUCCESS(tool({"check", "--database", db}));
}

// The report command alone needs the report program beside the tool; a tool copied without it
// names what is missing, writes nothing, and goes on doing everything else.
void TestTovekDb::reportWithoutItsProgram() {
    const QString db = makeDatabase("db");
    addRecords(db + "/TakipData.DB", tables::recordFields(), {{{"Soyadi", "Kara"}}});
    QVERIFY(QDir().mkpath(home("bin")));
    const QString alone = home("bin/tovek-db");
    // The copy stands alone in its folder, so a search beside the program finds no tovek-db-report
    // there. QFile::copy() takes over the permissions, so the copy can be run.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/tovek-db", alone));
    // tool() has no parameter for the program, so this starts the copy itself and gives it the
    // same home by the same variables. The result has the form of the other runs, so the EXPECT
    // macros work on it.
    const auto run = [&](const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home("config"));
        env.insert("XDG_DATA_HOME", home("data"));
        env.insert("HOME", m_home->path());
        p.setProcessEnvironment(env);
        p.start(alone, arguments);
        Run result;
        if (!p.waitForFinished(60 * 1000)) return result;
        result.out = p.readAllStandardOutput();
        result.err = p.readAllStandardError();
        // A crash is turned into -1. EXPECT_FAILURE asks for a code above 0, so a tool that
        // crashed does not pass for one that refused properly.
        result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return result;
    };
    const QString pdf = home("list.pdf");
    const Run report = run({"report", "list", "--pdf", pdf, "--database", db});
    EXPECT_FAILURE(report,
                   "report: the report program tovek-db-report is not installed beside " + alone);
    // Code 1, not 2: the command line was right and only the means to carry it out are missing.
    QCOMPARE(report.exitCode, 1);
    QVERIFY(!QFile::exists(pdf));
    // A wrong command line is still refused as such, and the help shown, by the tool itself.
    QCOMPARE(run({"report", "list", "--pdf", pdf, "--bogus"}).exitCode, 2);
    const Run help = run({"report", "--help"});
    EXPECT_SUCCESS(help);
    QVERIFY(help.lines().value(0).startsWith("Usage: tovek-db report list|card"));
    // An ordinary command on the same copy has to work, so the missing program may be looked for
    // only when a report is wanted.
    const Run query = run({"query", "--fields", "Soyadi", "--database", db});
    EXPECT_SUCCESS(query);
    QCOMPARE(query.lines(), QStringList({"Soyadi", "Kara"}));
}

// A clerk who saves a record and then its crime, again and again while the copy reads: the copy
// holds a crime for each record it holds, but for the last record's at most.
void TestTovekDb::copyReadsBothTableFilesAtOneMoment() {
    const QString from = makeDatabase("kaynak");
    // The number of records gives the copies something to read while the clerk goes on saving.
    // Only the exit code is looked at here.
    QCOMPARE(tool({"demo", "--records", "20000", "--database", from}).exitCode, 0);
    // Shared between the two threads: this one sets stop and reads saves, the clerk does the
    // reverse. Both are atomic because no lock guards them.
    std::atomic<bool> stop = false;
    std::atomic<int> saves = 0;
    std::thread clerk([&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(from + "/" + tables::kRecordTable).constData(), &db);
        // A copy may hold the files for a while. With this the clerk waits up to ten seconds for
        // them; without it the first busy file would end the loop and the saves with it.
        sqlite3_busy_timeout(db, 10000);
        const QByteArray crimes = QFile::encodeName(from + "/" + tables::kCrimeTable);
        sqlite3_exec(db, ("ATTACH '" + crimes + "' AS suc").constData(), nullptr, nullptr, nullptr);
        // The two inserts are separate transactions, the record always before its crime, so there
        // is a moment when a record stands without its crime. The count goes up only after both.
        // Any error ends the loop.
        while (!stop && sqlite3_exec(db,
                                     "INSERT INTO TakipData(Soyadi) VALUES('Yeni'); INSERT INTO "
                                     "suc.SucData(Kod, Suc) VALUES(1, 'Yeni')",
                                     nullptr, nullptr, nullptr) == SQLITE_OK)
            ++saves;
        sqlite3_close(db);
    });
    // A failing check returns from the function at once, and a std::thread destroyed while it
    // still runs ends the whole program. The guard is declared after the thread and so runs before
    // its destructor.
    const auto join = qScopeGuard([&] {
        stop = true;
        clerk.join();
    });
    // Waits for the first full pair, so that every copy holds at least one of the clerk's records
    // and the counts below are not all zero.
    QTRY_VERIFY(saves > 0);
    // A few copies, each of which may fall between a record and its crime.
    const QStringList copies{"kopya1", "kopya2", "kopya3"};
    for (const QString& copy : copies) QCOMPARE(tool({"copy", from, home(copy)}).exitCode, 0);
    // Read after the last copy, so it is more than any copy can hold if the clerk really went on
    // saving meanwhile.
    const int during = saves;
    stop = true;
    // Counts directly with SQLite, opening the copy for reading only so that looking at it cannot
    // change it. An error gives -1, which the checks below catch: it is not above 0 for the
    // records, and as a count of crimes it makes the difference at least 2.
    const auto count = [&](const QString& copy, const char* file, const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(home(copy + "/") + file).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    };
    for (const QString& copy : copies) {
        const qint64 records = count(copy, tables::kRecordTable,
                                     "SELECT count(*) FROM TakipData WHERE Soyadi = 'Yeni'");
        const qint64 crimes =
            count(copy, tables::kCrimeTable, "SELECT count(*) FROM SucData WHERE Suc = 'Yeni'");
        // The upper limit shows that saving went on after the copy had read. A clerk who had
        // stopped early would make the comparison of the two counts worthless.
        QVERIFY2(records > 0 && records < during, qPrintable(QString::number(records)));
        // The record is saved first, so at a single moment there are as many crimes as records or
        // one fewer. Files read one after the other could give more crimes than records, or a
        // larger gap.
        QVERIFY2(
            records - crimes == 0 || records - crimes == 1,
            qPrintable(
                QStringLiteral("%1: %2 records, %3 crimes").arg(copy).arg(records).arg(crimes)));
    }
}

// A register of an earlier version, whose files keep no count of their records, is brought up
// to date and copied whole; the copy used to wait for its own hold on the files and fail.
void TestTovekDb::copyOfAnEarlierRegister() {
    // The tables are made in today's form and then stripped of what keeps their record count,
    // which gives the files of an earlier register without storing any with the test.
    const QString from = makeDatabase("eski");
    addRecords(from + "/TakipData.DB", tables::recordFields(),
               {{{"Soyadi", "Kara"}}, {{"Soyadi", "Ak"}}});
    for (const char* table : {"TakipData", "SucData"}) {
        const QString file =
            from + "/" +
            (table == QLatin1String("SucData") ? tables::kCrimeTable : tables::kRecordTable);
        // Lets SQLite write the statements from its own list of items, so no trigger is named
        // here. The order puts the triggers, for which the comparison gives 0, before the table,
        // for which it gives 1; the text has the form DROP trigger "..."; DROP table "...".
        const QString made = sqliteshell::output(
            file, QString("SELECT group_concat('DROP ' || type || ' \"' || name || '\"', '; ') "
                          "FROM (SELECT type, name FROM sqlite_master WHERE tbl_name = '%1_Count' "
                          "OR (type = 'trigger' AND name LIKE '%1_Count%') ORDER BY type = "
                          "'table')")
                      .arg(table));
        // Makes sure that something was found. With the items renamed the answer would be empty,
        // nothing would be dropped, and the test would pass on an up-to-date register.
        QVERIFY2(made.contains("DROP table") && made.contains("DROP trigger"), qPrintable(made));
        sqliteshell::execute(file, made);
    }
    const Run run = tool({"copy", from, home("kopya")});
    EXPECT_SUCCESS(run);
    QVERIFY2(run.out.contains("copied 2 records of TakipData.DB"), run.out.constData());
    // Looks into the copy itself: the message counts the records, this shows that they are the
    // right ones and in their order.
    QCOMPARE(query({"--fields", "Soyadi", "--database", home("kopya")}),
             QStringList({"Soyadi", "Kara", "Ak"}));
}

// Supplies the program's main() for this class. The generated moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
TOVEK_TEST_GUILESS_MAIN(TestTovekDb)
#include "tst_tovekdb.moc"
