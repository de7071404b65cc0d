// Bad files met by the table engine and by the database tool: table files that are empty, cut
// short, no database, of another shape, read-only or locked by another program, and engine
// configurations that are malformed or name no directory. Each gives one message naming the file
// and leaves every file as it was.
#include "Alias.h"
#include "BadFiles.h"
#include "EDatabaseError.h"
#include "SqliteShell.h"
#include "Table.h"
#include "TableDefs.h"
#include "TableFile.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The lookup gives a pointer that is dereferenced unchecked, so table must be a name
// tables::fieldsOf() knows. The tests here pass only kRecordTable and kCrimeTable.
const FieldDefs& fieldsOf(const QString& table) {
    return *tables::fieldsOf(table);
}

// A register of a few pages in each table, so that a cut can fall anywhere.
class Register {
public:
    // Adds 400 numbered, distinct rows to each table. configStillNamesTheAlias() relies on this
    // number: it expects 401 lines from a query, the header and 400 records, so a change here must
    // be made there too.
    Register() {
        QStringList surnames, crimes;
        for (int i = 0; i < 400; ++i) {
            surnames << QStringLiteral("Soyadı%1 Uzunca Bir Soyadı").arg(i);
            crimes << QStringLiteral("Suç tanımı numara %1, uzun bir ad").arg(i);
        }
        m_db.addSurnames(surnames);
        m_db.addCrimes(crimes);
    }
    QString directory() const { return m_db.directory(); }
    QString path(const QString& table) const { return QDir(directory()).filePath(table); }

private:
    TestDatabase m_db;
};

// The differences between two snapshots, or an empty text when there are none.
QString differences(const badfiles::Snapshot& before, const badfiles::Snapshot& after) {
    // The first loop finds files that are gone or changed, the second only those that were not
    // there before, so no file is named twice. Names and bytes are compared; a change of
    // permissions alone does not show.
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            changed << it.key() + QLatin1String(" is gone");
        else if (after.value(it.key()) != it.value())
            changed << it.key() + QLatin1String(" changed");
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) changed << it.key() + QLatin1String(" is new");
    return changed.join(QLatin1String(", "));
}

// The message Table::open gives, or an empty text when it opened the table.
QString openMessage(const QString& database, const QString& tableName) {
    // The table lives only in this function, so it is destroyed before the caller takes its second
    // snapshot or reads the file again. The object name set below is what the tests expect in
    // front of each message, as "Table1: ".
    Table table(fieldsOf(tableName));
    table.setObjectName(QStringLiteral("Table1"));
    table.setDatabaseName(database);
    table.setTableName(tableName);
    try {
        table.open();
    } catch (const EDatabaseError& e) {
        // A failed open must leave the table closed. If it does not, the text returned no longer
        // begins with "Table1: ", so the callers' checks of the message fail and show why.
        if (table.active()) return QStringLiteral("the table is open after: ") + e.message();
        return e.message();
    }
    return QString();
}

// The result of one tool run with both streams decoded to text. The -1 stands until a run fills it
// in and differs from the 1 the tests expect of a refusal.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real tovek-db in this test's home.
Run tool(const QStringList& arguments) {
    const toolrun::Run run = toolrun::run(QDir::homePath(), arguments, {}, {}, 120000);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

// A CSV file of one record for table, outside the database directory.
QString csvFor(const QTemporaryDir& dir, const QString& table) {
    // The name is the same on each call, so one directory serves one table. The caller's
    // QTemporaryDir must outlive the run of the tool, since its end deletes the file.
    const QString path = dir.filePath(QStringLiteral("one.csv"));
    badfiles::writeBytes(path, table == QLatin1String(tables::kRecordTable)
                                   ? QByteArray("Soyadi,Adi\r\nYeni,Kayit\r\n")
                                   : QByteArray("Suc\r\nYeni suc\r\n"));
    return path;
}

// Turns a row's command into the tool's argument list. "check --repair" is one name in the rows
// but two arguments for the tool. A command that matches none of the cases gets the import's
// arguments, the only ones that use csv, so a new command needs its own case here.
QStringList toolArguments(const QString& command, const QString& table, const QString& database,
                          const QString& csv) {
    if (command == QLatin1String("query"))
        return {command, QStringLiteral("--table"), table, QStringLiteral("--database"), database};
    if (command == QLatin1String("check")) return {command, QStringLiteral("--database"), database};
    if (command == QLatin1String("check --repair"))
        return {QStringLiteral("check"), QStringLiteral("--repair"), QStringLiteral("--database"),
                database};
    if (command == QLatin1String("export-csv"))
        return {command, table, QStringLiteral("--database"), database};
    return {command, table, csv, QStringLiteral("--database"), database};
}

// Asks for the effective user, since that is the one whose rights count when a file is opened.
bool isRoot() {
    return geteuid() == 0;
}

}  // namespace

class TestBadFiles : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void tableOpen_data();
    void tableOpen();
    void toolOnBadTable_data();
    void toolOnBadTable();
    void readOnlyTable();
    void brokenTriggerOfAnotherTool_data();
    void brokenTriggerOfAnotherTool();
    void postRefused_data();
    void postRefused();
    void openWhileLockedExclusively_data();
    void openWhileLockedExclusively();
    void engineConfig_data();
    void engineConfig();
    void configStillNamesTheAlias_data();
    void configStillNamesTheAlias();
};

void TestBadFiles::cleanupTestCase() {
    qInfo("bad files tried: %d", badfiles::tried());
}

void TestBadFiles::tableOpen_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tableName");
    // One row for each pair of table and kind. A kind added to tableFileKinds() is tested here and
    // in toolOnBadTable() without a change to either.
    for (const char* table : {tables::kRecordTable, tables::kCrimeTable})
        for (const QString& kind : badfiles::tableFileKinds())
            QTest::addRow("%s %s", table, qPrintable(kind)) << kind << QString::fromLatin1(table);
}

// One message that names the file, and every file of the directory as it was.
void TestBadFiles::tableOpen() {
    QFETCH(QString, kind);
    QFETCH(QString, tableName);
    const Register r;
    badfiles::makeTableFile(kind, r.path(tableName), fieldsOf(tableName));
    // Taken after the file was made bad. A snapshot from before that would show the damage itself
    // as a change.
    const badfiles::Snapshot before = badfiles::snapshot(r.directory());
    const QString message = openMessage(r.directory(), tableName);
    QVERIFY2(!message.isEmpty(), "the bad table opened");
    QVERIFY2(message.startsWith(QLatin1String("Table1: ")), qPrintable(message));
    // For a table of another shape the text looked for is a field's name, not the path, which is
    // why named() is asked and not r.path().
    QVERIFY2(message.contains(badfiles::named(kind, r.path(tableName), fieldsOf(tableName))),
             qPrintable(message));
    QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message));
    const QString changed = differences(before, badfiles::snapshot(r.directory()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

void TestBadFiles::toolOnBadTable_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("command");
    // Run in parts side by side, each part has its share of the rows.
    int index = 0;
    // The index rises for each combination, also for those this part leaves out, because index++
    // is evaluated before has() decides. A combination thus has the same number in each part, as
    // long as the loops keep their order.
    for (const char* command : {"query", "check", "check --repair", "export-csv", "import-csv"})
        for (const char* table : {tables::kRecordTable, tables::kCrimeTable})
            for (const QString& kind : badfiles::tableFileKinds())
                if (testmain::part().has(index++))
                    QTest::addRow("%s %s %s", command, table, qPrintable(kind))
                        << kind << QString::fromLatin1(table) << QString::fromLatin1(command);
}

// The tool fails, names the file, and neither changes nor "repairs" it.
void TestBadFiles::toolOnBadTable() {
    QFETCH(QString, kind);
    QFETCH(QString, tableName);
    QFETCH(QString, command);
    const Register r;
    const QTemporaryDir elsewhere;
    // The CSV file is sound and lies outside the register's directory, so an import can only fail
    // because of the table, and the file does not appear in the snapshots.
    const QString csv = csvFor(elsewhere, tableName);
    badfiles::makeTableFile(kind, r.path(tableName), fieldsOf(tableName));
    const badfiles::Snapshot before = badfiles::snapshot(r.directory());
    const QString named = badfiles::named(kind, r.path(tableName), fieldsOf(tableName));
    const Run run = tool(toolArguments(command, tableName, r.directory(), csv));
    // Exactly 1 is asked for, not just any failure, so a crash or a refused command line with
    // another code does not pass as a reported bad table.
    QVERIFY2(run.exitCode == 1, qPrintable(QString::number(run.exitCode) + run.err));
    if (command.startsWith(QLatin1String("check"))) {
        // One report line per problem; the sound table is reported sound.
        QVERIFY2(run.out.contains(named), qPrintable(run.out));
        // A check looks at both tables of the directory. Only one was made bad, so the report must
        // name that one and still call the other one ok.
        const QString other = tableName == QLatin1String(tables::kRecordTable)
                                  ? QLatin1String(tables::kCrimeTable)
                                  : QLatin1String(tables::kRecordTable);
        QVERIFY2(run.out.contains(other + QLatin1String(": ok")), qPrintable(run.out));
    } else {
        // Nothing may reach standard output, so an export cannot leave part of a table there
        // before it fails. The single line break below means one message line on the error stream.
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QVERIFY2(run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
    }
    const QString changed = differences(before, badfiles::snapshot(r.directory()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

// A file the user may not write is refused, not opened for reading only.
void TestBadFiles::readOnlyTable() {
    if (isRoot())
        QSKIP("permission bits do not stop root from writing, so this runs as a user only");
    const Register r;
    const QString path = r.path(QLatin1String(tables::kRecordTable));
    badfiles::count();
    // Takes the write permission from the table file alone; the directory stays writable, so a
    // file created beside the table would be possible and would show in the comparison.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const badfiles::Snapshot before = badfiles::snapshot(r.directory());
    const QString message = openMessage(r.directory(), QLatin1String(tables::kRecordTable));
    QCOMPARE(message, QStringLiteral("Table1: Table file '%1' is read-only").arg(path));
    // No --table is given, and the message must still name the record table's file.
    const Run run = tool({QStringLiteral("query"), QStringLiteral("--database"), r.directory()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(path), qPrintable(run.err));
    const QString changed = differences(before, badfiles::snapshot(r.directory()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

void TestBadFiles::brokenTriggerOfAnotherTool_data() {
    QTest::addColumn<bool>("adding");  // else deleting
    QTest::newRow("a new record") << true;
    QTest::newRow("a deleted record") << false;
}

// Another tool left a trigger whose body names a table that is not there: SQLite refuses the
// writes it fires on. The register still opens and reads, in the program and in the tool; the
// write fails with SQLite's reason and loses nothing, and goes through once the trigger is gone.
void TestBadFiles::brokenTriggerOfAnotherTool() {
    QFETCH(bool, adding);
    const Register r;
    const QString path = r.path(QLatin1String(tables::kRecordTable));
    sqliteshell::execute(path,
                         QStringLiteral("CREATE TRIGGER \"Foreign\" AFTER %1 ON TakipData "
                                        "BEGIN INSERT INTO nothere VALUES (1); END")
                             .arg(adding ? QStringLiteral("INSERT") : QStringLiteral("DELETE")));
    const Run run = tool({QStringLiteral("query"), QStringLiteral("--fields"),
                          QStringLiteral("Kod"), QStringLiteral("--database"), r.directory()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.count(QLatin1Char('\n')), 401);  // the header and every record

    Table table(tables::recordFields());
    table.setObjectName(QStringLiteral("Table1"));
    table.setDatabaseName(r.directory());
    table.setTableName(QLatin1String(tables::kRecordTable));
    table.open();
    QCOMPARE(table.recordCount(), 400);
    table.last();
    const QString last = table.fieldByName(QStringLiteral("Soyadi"))->text();
    const auto write = [&] {
        if (adding) {
            table.post();
        } else {
            table.last();
            table.deleteRecord();
        }
    };
    if (adding) {
        table.append();
        table.fieldByName(QStringLiteral("Soyadi"))->setText(QStringLiteral("Yazılacak"));
    }
    try {
        write();
        QFAIL("wrote through a trigger SQLite refuses");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.message().startsWith(QLatin1String("Table1: ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1String("no such table: main.nothere")),
                 qPrintable(e.message()));
    }
    QCOMPARE(table.recordCount(), 400);
    if (adding) {
        QCOMPARE(table.state(), Table::State::Insert);
        QCOMPARE(table.fieldByName(QStringLiteral("Soyadi"))->text(), QStringLiteral("Yazılacak"));
    } else {
        QVERIFY(surnamesOf(table).contains(last));
    }

    sqliteshell::execute(path, QStringLiteral("DROP TRIGGER \"Foreign\""));
    write();
    QCOMPARE(table.recordCount(), adding ? 401 : 399);
    QCOMPARE(surnamesOf(table).contains(QStringLiteral("Yazılacak")), adding);
    QCOMPARE(surnamesOf(table).contains(last), adding);
}

void TestBadFiles::postRefused_data() {
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("locked");  // else the file may not grow
    QTest::addColumn<QString>("message");
    // The path is known only once the test has made its register, so the rows carry "@FILE" and
    // postRefused() puts the path in. The rows without room ask only for the path, leaving the
    // wording open.
    const QString locked =
        QStringLiteral("Table1: Table file '@FILE' is locked by another program");
    QTest::newRow("a new record, locked") << true << true << locked;
    QTest::newRow("a changed record, locked") << false << true << locked;
    QTest::newRow("a new record, no room") << true << false << "@FILE";
    QTest::newRow("a changed record, no room") << false << false << "@FILE";
}

// While another program writes, or while the file may not grow, a post fails after a bounded
// wait and the record stays in the table's edit buffer; once the cause is gone, the same post
// goes through and the file is sound.
void TestBadFiles::postRefused() {
    QFETCH(bool, adding);
    QFETCH(bool, locked);
    QFETCH(QString, message);
    const Register r;
    const QString path = r.path(QLatin1String(tables::kRecordTable));
    message.replace(QLatin1String("@FILE"), path);
    // The table is opened and the change begun before the lock or the limit exists, so the post is
    // the only step that meets them.
    Table table(tables::recordFields());
    table.setObjectName(QStringLiteral("Table1"));
    table.setDatabaseName(r.directory());
    table.setTableName(QLatin1String(tables::kRecordTable));
    table.open();
    // Kept to tell an added record from a changed one at the end: from 400 records, adding must
    // give 401 and changing must leave 400.
    const int count = table.recordCount();
    adding ? table.append() : table.edit();
    table.fieldByName(QStringLiteral("Soyadi"))->setText(QStringLiteral("Yazılacak"));
    {
        // Only one of the two is made. Both end with this block, also when a check returns early,
        // so the second post below meets neither the lock nor the limit.
        std::unique_ptr<badfiles::Lock> lock;
        std::unique_ptr<badfiles::FileSizeLimit> limit;
        if (locked) {
            lock = std::make_unique<badfiles::Lock>(path, QStringLiteral("write"));
            // Without this check a helper that failed to take the lock would show up only as a
            // post that wrongly went through.
            QVERIFY(lock->held());
        } else {
            badfiles::count();
            // With one byte allowed, any write further into a file is refused. The limit holds for
            // all files of this process, so it must not start before the register has been filled.
            limit = std::make_unique<badfiles::FileSizeLimit>(1);
        }
        try {
            table.post();
            QFAIL("posted a record the file could not take");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().startsWith(QLatin1String("Table1: ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
    // The refusal must leave the state and the typed text alone. The second post below relies on
    // that, as nothing is typed again.
    QCOMPARE(table.state(), adding ? Table::State::Insert : Table::State::Edit);
    QCOMPARE(table.fieldByName(QStringLiteral("Soyadi"))->text(), QStringLiteral("Yazılacak"));
    table.post();
    QCOMPARE(table.state(), Table::State::Browse);
    // The table is closed so that the check looks at the file by itself, and opened again so that
    // the count and the surname come from what was stored, not from the edit buffer.
    table.close();
    QCOMPARE(tablefile::check(path, tables::recordFields()), QStringList());
    table.open();
    QCOMPARE(table.recordCount(), adding ? count + 1 : count);
    QVERIFY(surnamesOf(table).contains(QStringLiteral("Yazılacak")));
}

void TestBadFiles::openWhileLockedExclusively_data() {
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("command");
    // "open" stands for the engine called within this process; the other names are commands run
    // through the tool.
    for (const char* table : {tables::kRecordTable, tables::kCrimeTable})
        for (const char* command : {"open", "query", "check", "export-csv", "import-csv"})
            QTest::addRow("%s %s", table, command)
                << QString::fromLatin1(table) << QString::fromLatin1(command);
}

// A file another program holds exclusively cannot be read: a bounded wait, then one message.
void TestBadFiles::openWhileLockedExclusively() {
    QFETCH(QString, tableName);
    QFETCH(QString, command);
    const Register r;
    const QTemporaryDir elsewhere;
    const QString csv = csvFor(elsewhere, tableName);
    const QString path = r.path(tableName);
    // Read before the helper starts, since the helper itself creates and drops a table inside its
    // transaction. The bytes are compared only after release(), when that transaction has been
    // rolled back.
    const QByteArray bytes = badfiles::readBytes(path);
    badfiles::Lock lock(path, QStringLiteral("exclusive"));
    QVERIFY(lock.held());
    const QString locked = QStringLiteral("Table file '%1' is locked by another program").arg(path);
    if (command == QLatin1String("open")) {
        QCOMPARE(openMessage(r.directory(), tableName), QLatin1String("Table1: ") + locked);
    } else {
        const Run run = tool(toolArguments(command, tableName, r.directory(), csv));
        QCOMPARE(run.exitCode, 1);
        // A check reports a bad table on standard output as part of its findings, while the other
        // commands put their message on the error stream.
        QVERIFY2((command == QLatin1String("check") ? run.out : run.err).contains(locked),
                 qPrintable(run.out + run.err));
    }
    lock.release();
    QVERIFY(badfiles::readBytes(path) == bytes);
    // The same file must open once the lock is gone, which shows that the lock alone was the cause
    // of the refusal.
    QVERIFY(openMessage(r.directory(), tableName).isEmpty());
}

void TestBadFiles::engineConfig_data() {
    QTest::addColumn<QByteArray>("config");  // "@DIR" stands for the register's directory
    QTest::addColumn<QString>("named");      // what the message names; "@CONFIG" the file
    // Three times the limit of 1048576 bytes that the size row below names, so each row that uses
    // this line is over that limit.
    const QByteArray longLine(3 * 1024 * 1024, 'x');
    // The length is passed because the text holds a NUL byte, at which a plain C string would end.
    // It counts all bytes, the line breaks included.
    QTest::newRow("garbage") << QByteArray("\x01\xFF[[=\x00\x7F]]\r\n\xC3\x28===\r\n", 18)
                             << "@CONFIG";
    QTest::newRow("no [Aliases] section") << QByteArray("Tovek2002=@DIR\r\n") << "@CONFIG";
    QTest::newRow("the alias in another section")
        << QByteArray("[Takma Adlar]\r\nTovek2002=@DIR\r\n") << "@CONFIG";
    QTest::newRow("a line without '='")
        << QByteArray("[Aliases]\r\nTovek2002 @DIR\r\n") << "@CONFIG";
    QTest::newRow("a very long line") << "[Aliases]\r\n" + longLine + "\r\n"
                                      << "@CONFIG";
    QTest::newRow("a very long line without end") << "[Aliases]\r\n" + longLine << "@CONFIG";
    // The alias stands on a proper line near the start, yet the message must be about the size: a
    // file that is too large is refused as a whole and not read up to the limit.
    QTest::newRow("a file over the size limit") << "[Aliases]\r\nTovek2002=@DIR\r\n" + longLine
                                                << "@CONFIG': it is larger than 1048576 bytes";
    // At 512 KiB the file stays under the size limit, so the directory itself is what fails. The
    // message must hold at least its first 2047 characters, the slash and 2046 letters.
    QTest::newRow("a very long directory")
        << "[Aliases]\r\nTovek2002=/" + QByteArray(512 * 1024, 'x')
        << "/" + QString(2046, QLatin1Char('x'));
    // Byte 0x81 cannot begin a UTF-8 character, so the line is read as cp1254. That page has no
    // character for 0x81, which becomes U+FFFD, while 0xC3, 0x28 and 0xFF become U+00C3, "(" and
    // U+00FF.
    QTest::newRow("bytes that are no UTF-8 or cp1254")
        << QByteArray("[Aliases]\r\nTovek2002=/yok/\x81\xC3\x28\xFF\r\n")
        << QStringLiteral("/yok/\uFFFD\u00C3(\u00FF");
    QTest::newRow("a directory that does not exist")
        << QByteArray("[Aliases]\r\nTovek2002=@DIR/yok\r\n") << "@DIR/yok";
    QTest::newRow("a path that is a file")
        << QByteArray("[Aliases]\r\nTovek2002=@DIR/TakipData.DB\r\n")
        << "Directory '@DIR/TakipData.DB' of database alias 'Tovek2002' is not a directory";
    // An empty text is the sign for engineConfig() to make a directory at the configuration's path
    // instead of writing a file, so no row can stand for an empty file.
    QTest::newRow("the configuration is a directory") << QByteArray() << "@CONFIG";
}

// The engine and the tool give one message naming the configuration or the directory, and
// neither writes the configuration.
void TestBadFiles::engineConfig() {
    QFETCH(QByteArray, config);
    QFETCH(QString, named);
    const Register r;
    const QString file = alias::configFilePath();
    // The rows share one path, and a row that failed returned before its own clean-up. What it
    // left may be a directory or a file, and each of these two calls removes only one of them.
    QDir(file).removeRecursively();
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (config.isEmpty())
        QDir().mkpath(file);
    else
        badfiles::writeBytes(file, config.replace("@DIR", QFile::encodeName(r.directory())));
    badfiles::count();
    // Filled in with the same directory as the configuration, so that the expected text and the
    // file agree. Rows without a placeholder stay as they are.
    named.replace(QLatin1String("@DIR"), r.directory()).replace(QLatin1String("@CONFIG"), file);
    const badfiles::Snapshot before = badfiles::snapshot(QFileInfo(file).absolutePath());

    // The alias is given in place of a directory, which makes the engine look it up in the
    // configuration.
    const QString message =
        openMessage(QLatin1String(tables::kAlias), QLatin1String(tables::kRecordTable));
    // Only the start of a message is printed on failure, because some rows put a path of half a
    // megabyte into it.
    QVERIFY2(message.startsWith(QLatin1String("Table1: ")), qPrintable(message.left(300)));
    QVERIFY2(message.contains(named), qPrintable(message.left(300)));
    QVERIFY(!message.contains(QLatin1Char('\n')));
    // Without --database the tool has to go by the configuration as well, so it must meet the same
    // fault and name the same thing.
    const Run run = tool({QStringLiteral("query")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err.left(300)));
    QVERIFY2(run.err.contains(named), qPrintable(run.err.left(300)));

    const QString changed = differences(before, badfiles::snapshot(QFileInfo(file).absolutePath()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QDir(file).removeRecursively();
    QFile::remove(file);
}

// The row with the NUL byte gives its length, since the text goes on after the NUL: 11 bytes for
// the section line, 14 up to the end of "@DIR", then the NUL, "/yok" and the line break make 32.
void TestBadFiles::configStillNamesTheAlias_data() {
    QTest::addColumn<QByteArray>("config");  // "@DIR" stands for the register's directory
    // Used three times in its row: 3 * 307200 is 921600 bytes, which leaves room below 1048576 for
    // the other lines and the directory's path.
    const QByteArray junk(300 * 1024, '#');  // the whole file just within the size limit
    QTest::newRow("a large file of lines before the alias")
        << "[Aliases]\r\n" + junk + "\r\n" + junk + "=" + junk + "\r\nTovek2002=@DIR\r\n";
    // A value ends at a NUL byte, as the profile functions' C strings do.
    QTest::newRow("a NUL byte after the directory")
        << QByteArray("[Aliases]\r\nTovek2002=@DIR\0/yok\r\n", 32);
    QTest::newRow("undecodable bytes in other lines")
        << QByteArray("\x81\xFF\r\n[Aliases]\r\n\xC3\x28=\x9D\r\nTovek2002=@DIR\r\n");
}

// Lines the engine does not understand do not hide an alias among them.
void TestBadFiles::configStillNamesTheAlias() {
    QFETCH(QByteArray, config);
    const Register r;
    const QString file = alias::configFilePath();
    QDir(file).removeRecursively();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // replace() changes config itself, so the comparison near the end is with the bytes really
    // written, the directory included.
    badfiles::writeBytes(file, config.replace("@DIR", QFile::encodeName(r.directory())));
    badfiles::count();
    QCOMPARE(openMessage(QLatin1String(tables::kAlias), QLatin1String(tables::kRecordTable)),
             QString());
    // One column without line breaks in its values gives one line for each record, which makes the
    // count of line breaks below a count of records.
    const Run run =
        tool({QStringLiteral("query"), QStringLiteral("--fields"), QStringLiteral("Soyadi")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out.count(QLatin1Char('\n')), 401);  // a header and the records
    // Reading the alias must not rewrite the file, not even to tidy the lines that were not
    // understood.
    QVERIFY(badfiles::readBytes(file) == config);
    QFile::remove(file);
}

TOVEK_TEST_GUILESS_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
