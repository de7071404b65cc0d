// Opening table files that are missing, foreign, damaged, read-only or locked; aliases; check
// and backup.
#include "SqliteShell.h"
#include "TestDatabase.h"

#include "Alias.h"
#include "EDatabaseError.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

#include <unistd.h>

namespace {

// Tries one open and turns the outcome into a string, so success and failure are compared the same
// way: an empty result means the table opened. The defaults fit the record table; a test of the
// crime table must pass both its file name and its field list, because the open checks the file
// against the fields.
QString openError(const QString& databaseName, const QString& file = tables::kRecordTable,
                  const FieldDefs& fields = tables::recordFields()) {
    Table t(fields);
    // The engine puts the object name in front of its messages, which is why the expected texts
    // begin with "Table1: ".
    t.setObjectName("Table1");
    t.setDatabaseName(databaseName);
    t.setTableName(file);
    try {
        t.open();
    } catch (const EDatabaseError& e) {
        // A failed open must leave the table inactive. This text equals no expected message, so a
        // table left half open fails the test even when the error itself is right.
        if (t.active()) return "opened after an error";
        return e.message();
    }
    return QString();
}

// Appends records with the given surnames through a Writer, as the tool's import and demo do.
void writeSurnames(const QString& file, const QStringList& surnames) {
    const FieldDefs& fields = tables::recordFields();
    tablefile::Writer writer(file, fields);
    for (const QString& name : surnames) {
        // One slot for each field, with only the surname at index 1 filled. Kod stays unset, so
        // the record gets its number when it is written.
        Row row(fields.size());
        row[1] = name;
        writer.append(row);
    }
    // Without this call the writer discards the appended rows when it is destroyed, as
    // writerIsAllOrNothing checks.
    writer.commit();
}

}  // namespace

// Qt Test runs initTestCase first and then each other slot as a test, with a slot ending in _data
// supplying the rows for the test of the same name. Every test works on its own database folder,
// but the alias configuration file is shared by the whole run.
class TestTableFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aliases();
    void badFiles_data();
    void badFiles();
    void otherShapes_data();
    void otherShapes();
    void readOnlyFile();
    void lockedFile();
    void fileNameCase();
    void createNeverOverwrites();
    void checkAndRepair();
    void backupWhileOpen();
    void writerIsAllOrNothing();
    void foldedKeyIsUsedByTheFilter();
    void recordNumbersOfOtherShapes_data();
    void recordNumbersOfOtherShapes();
    void exhaustedNumbering();
};

void TestTableFile::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);  // the engine configuration goes to a test folder
    // Must come after test mode is switched on, or the path would be that of the user's real
    // configuration. A file left by an earlier run could still define Tovek2002 and break the
    // first check in aliases().
    QFile::remove(alias::configFilePath());
}

// Takes one alias through its states in order: undefined, pointing to a folder that does not
// exist, then usable. Each define() replaces the previous value, so the steps depend on their
// order.
void TestTableFile::aliases() {
    TestDatabase db;
    QCOMPARE(
        openError("Tovek2002"),
        QString(
            "Table1: Unknown database alias 'Tovek2002': it is not defined in '%1' (run \"tovek-db "
            "init\" to define it)")
            .arg(alias::configFilePath()));
    alias::define("Tovek2002", db.directory() + "/yok");
    QCOMPARE(openError("Tovek2002"),
             QString("Table1: Directory '%1/yok' of database alias 'Tovek2002' does not exist")
                 .arg(db.directory()));
    alias::define("Tovek2002", db.directory());
    QCOMPARE(alias::lookup("tovek2002"), db.directory());  // aliases ignore case
    QCOMPARE(openError("Tovek2002"), QString());
    // A path given as the database name is used directly as a folder, so the error speaks of a
    // directory and not of an unknown alias.
    QCOMPARE(openError("/yok/boyle/bir/yer"),
             "Table1: Database directory '/yok/boyle/bir/yer' does not exist");

    // A relative directory is read from the configuration's folder, wherever the program runs.
    const QString configFolder = QFileInfo(alias::configFilePath()).absolutePath();
    alias::define("Tovek2002", QDir(configFolder).relativeFilePath(db.directory()));
    const QString current = QDir::currentPath();
    // From the root folder, a relative path resolved against the current directory would lead
    // elsewhere and the open would fail.
    QDir::setCurrent(QDir::rootPath());
    QCOMPARE(openError("Tovek2002"), QString());
    QDir::setCurrent(current);

    // A configuration edited by hand in UTF-8 names a folder with Turkish letters.
    const QString turkish = db.directory() + "/Şahıs Kayıtları";
    QVERIFY(QDir().mkpath(turkish));
    for (const char* table : {tables::kRecordTable, tables::kCrimeTable})
        QVERIFY(QFile::copy(QDir(db.directory()).filePath(table), QDir(turkish).filePath(table)));
    {
        // Written as raw bytes with CRLF line ends, not through define(), to test the reading
        // alone. The block closes the file, and so flushes it, before the lookup reads it.
        QFile config(alias::configFilePath());
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[Aliases]\r\nTovek2002=" + turkish.toUtf8() + "\r\n");
    }
    QCOMPARE(alias::lookup("Tovek2002"), turkish);
    QCOMPARE(openError("Tovek2002"), QString());

    // A configuration that is no regular file is named, never waited for.
    QFile::remove(alias::configFilePath());
    // Opening a FIFO for reading blocks until something opens it for writing, so code that did not
    // check the file type first would hang here. The old file is removed beforehand because mkfifo
    // fails on an existing path.
    QCOMPARE(::mkfifo(QFile::encodeName(alias::configFilePath()).constData(), 0600), 0);
    QCOMPARE(openError("Tovek2002"),
             QString("Table1: Cannot read the file '%1': it is not a regular file")
                 .arg(alias::configFilePath()));
    QFile::remove(alias::configFilePath());
}

void TestTableFile::badFiles_data() {
    QTest::addColumn<QByteArray>("content");  // "-" for no file at all
    QTest::addColumn<QString>("message");     // %1 stands for the file's path
    QTest::newRow("missing") << QByteArray("-") << "Table1: Table file '%1' does not exist";
    // SQLite accepts a file of zero bytes as an empty database, so this one is refused for the
    // table it lacks and not for its format.
    QTest::newRow("empty")
        << QByteArray()
        << "Table1: '%1' is not a table file of this program: it holds no table 'TakipData'";
    QTest::newRow("text") << QByteArray("Soyadi;Adi\nKaya;Ali\n")
                          << "Table1: '%1' is not a table file (file is not a database)";
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    // A SQLite header takes 100 bytes; these 28 begin like one, so the file counts as damaged and
    // not as foreign.
    QTest::newRow("truncated")
        << QByteArray("SQLite format 3\0\x10\0\x01\x01\0@  \0\0\0\0", 28)
        << "Table1: Table file '%1' is damaged (database disk image is malformed)";
}

void TestTableFile::badFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(tables::kRecordTable);
    if (content != "-") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(openError(dir.path()), message.arg(path));
    if (content != "-") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);  // nothing was written to it
    }
}

// The rows show what the open compares: the table name, the presence of each expected field and
// its kind of type. Declared lengths and extra columns do not matter, so the last row expects no
// error.
void TestTableFile::otherShapes_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("another table")
        << "CREATE TABLE Baska (x)"
        << "Table1: '%1' is not a table file of this program: it holds no table 'SucData'";
    QTest::newRow("missing field") << "CREATE TABLE SucData (Kod FLOAT)"
                                   << "Table1: Field 'Suc' not found";
    QTest::newRow("text where a float belongs")
        << "CREATE TABLE SucData (Kod VARCHAR(5), Suc VARCHAR(40))"
        << "Table1: Type mismatch for field 'Kod', expecting: Float actual: String";
    QTest::newRow("date where text belongs")
        << "CREATE TABLE SucData (Kod FLOAT, Suc DATE)"
        << "Table1: Type mismatch for field 'Suc', expecting: String actual: Date";
    QTest::newRow("money is a float, any text length")
        << "CREATE TABLE SucData (Kod MONEY, Suc VARCHAR(2), Extra INT)"
        << "";
}

void TestTableFile::otherShapes() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(tables::kCrimeTable);
    sqliteshell::execute(path, sql);
    QCOMPARE(openError(dir.path(), tables::kCrimeTable, tables::crimeFields()), message.arg(path));
}

void TestTableFile::readOnlyFile() {
    if (geteuid() == 0) QSKIP("root may write any file");
    TestDatabase db;
    QFile::setPermissions(db.recordFile(), QFile::ReadOwner);
    QCOMPARE(openError(db.directory()),
             QString("Table1: Table file '%1' is read-only").arg(db.recordFile()));
}

void TestTableFile::lockedFile() {
    TestDatabase db;
    // Another program holds the file in exclusive locking mode while it runs.
    QProcess holder;
    sqliteshell::start(holder, db.recordFile());
    QVERIFY(holder.waitForStarted());
    // The SELECT runs only after BEGIN EXCLUSIVE has finished, so its output tells the test that
    // the lock is held. Opening the table before that output arrives would be a race.
    holder.write("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(openError(db.directory()),
             QString("Table1: Table file '%1' is locked by another program").arg(db.recordFile()));
    holder.write(".quit\n");
    holder.closeWriteChannel();
    // The lock is surely gone only once the process has ended, so the second open has to wait for
    // it.
    QVERIFY(holder.waitForFinished());
    QCOMPARE(openError(db.directory()), QString());
}

void TestTableFile::fileNameCase() {
    TestDatabase db;
    // The open looks for TakipData.DB, so on a file system that distinguishes case this passes
    // only if the name is matched without regard to case.
    QVERIFY(QFile::rename(db.recordFile(), db.directory() + "/takipdata.db"));
    QCOMPARE(openError(db.directory()), QString());
}

void TestTableFile::createNeverOverwrites() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    try {
        tablefile::create(db.recordFile(), tables::recordFields());
        QFAIL("created over an existing file");
    } catch (const EDatabaseError& e) {
        // There is no "Table1: " here because the function is called directly, without a Table.
        // The count below shows that the existing record survived.
        QCOMPARE(e.message(), QString("Table file '%1' exists already").arg(db.recordFile()));
    }
    QCOMPARE(db.openRecordTable()->recordCount(), 1);
}

void TestTableFile::checkAndRepair() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Işık"});
    QCOMPARE(tablefile::check(db.recordFile(), tables::recordFields()), QStringList());
    sqliteshell::execute(db.recordFile(), "DROP INDEX TakipData_Soyadi_key");
    const QStringList problems = tablefile::check(db.recordFile(), tables::recordFields());
    // Exactly one problem: the dropped key is reported and the other keys are not.
    QCOMPARE(problems.size(), 1);
    QVERIFY(problems.first().contains("Soyadi"));
    {
        auto t = db.openRecordTable();  // without its key the filter still works, by scanning
        // The pattern starts with a dotless ı, which is the Turkish lower case of I, so it matches
        // "Işık" and leaves out "Kaya".
        t->setFilter("[Soyadi]='ı*'");
        t->setFiltered(true);
        QCOMPARE(surnamesOf(*t), QStringList({"Işık"}));
    }
    // The result is the number of keys rebuilt: one was dropped, so one is made.
    QCOMPARE(tablefile::repairKeys(db.recordFile(), tables::recordFields()), 1);
    QCOMPARE(tablefile::check(db.recordFile(), tables::recordFields()), QStringList());
    // A missing file comes back as an entry in the list, headed by the file name, and not as an
    // exception.
    QCOMPARE(
        tablefile::check(db.directory() + "/yok.DB", tables::recordFields()),
        QStringList(QString("yok.DB: Table file '%1/yok.DB' does not exist").arg(db.directory())));
}

void TestTableFile::backupWhileOpen() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    auto t = db.openRecordTable();
    t->edit();
    t->fieldByName("Adi")->setText("Ali");
    t->post();
    QTemporaryDir target;
    const QString copy = target.filePath(tables::kRecordTable);
    // The table is still open here, and the edit posted just before must be in the copy.
    tablefile::backup(db.recordFile(), copy);
    QCOMPARE(tablefile::check(copy, tables::recordFields()), QStringList());
    // The target now exists, and a backup refuses to replace it.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, tablefile::backup(db.recordFile(), copy));
    Table c(tables::recordFields());
    c.setDatabaseName(target.path());
    c.setTableName(tables::kRecordTable);
    c.open();
    QCOMPARE(c.fieldByName("Adi")->text(), "Ali");
}

void TestTableFile::writerIsAllOrNothing() {
    TestDatabase db;
    {
        tablefile::Writer w(db.recordFile(), tables::recordFields());
        Row row(tables::recordFields().size());
        row[1] = "Kaya";
        w.append(row);
        w.append(row);
    }  // not committed
    // The block has destroyed the writer without a commit, so neither of the two appended rows may
    // be there.
    QCOMPARE(db.openRecordTable()->recordCount(), 0);
    {
        tablefile::Writer w(db.recordFile(), tables::recordFields(), false);
        Row row(tables::recordFields().size());
        row[1] = "Kaya";
        w.append(row);
        w.commit();
    }
    QCOMPARE(db.openRecordTable()->recordCount(), 1);
    QCOMPARE(tablefile::check(db.recordFile(), tables::recordFields()),
             QStringList());  // keys rebuilt
}

void TestTableFile::foldedKeyIsUsedByTheFilter() {
    TestDatabase db;
    // A record written by another SQLite tool gets its key too: the key uses built-in functions
    // only.
    sqliteshell::execute(db.recordFile(), "INSERT INTO TakipData (Soyadi) VALUES ('IŞIK')");
    auto t = db.openRecordTable();
    t->setFilter("[Soyadi]='ışı*'");
    t->setFiltered(true);
    QCOMPARE(surnamesOf(*t), QStringList({"IŞIK"}));
}

// A Kod that is no row id is numbered one above the largest by the program and by every writer
// alike; one that is the row id by the file.
void TestTableFile::recordNumbersOfOtherShapes_data() {
    QTest::addColumn<QString>("kodType");
    // SQLite makes a column the row id only when its type is exactly INTEGER and it is the primary
    // key. The first two shapes therefore have a Kod separate from the row id, and the last two
    // have one that is the row id.
    QTest::newRow("INTEGER") << "INTEGER";
    QTest::newRow("INT PRIMARY KEY") << "INT PRIMARY KEY";
    QTest::newRow("INTEGER PRIMARY KEY") << "INTEGER PRIMARY KEY";
    QTest::newRow("as made by the engine") << "INTEGER PRIMARY KEY AUTOINCREMENT";
}

void TestTableFile::recordNumbersOfOtherShapes() {
    QFETCH(QString, kodType);
    QTemporaryDir dir;
    const QString file = dir.filePath(tables::kRecordTable);
    sqliteshell::execute(file, recordTableSql(kodType));
    // The numbering passes from one writer to the table and on to another writer: 1 and 2 here, 3
    // by the post below, 4 by the last call. Each must carry on from what the one before it
    // stored.
    writeSurnames(file, {"Bir", "İki"});
    {
        Table t(tables::recordFields());
        t.setObjectName("Table1");
        t.setDatabaseName(dir.path());
        t.setTableName(tables::kRecordTable);
        t.open();
        t.append();
        t.fieldByName("Soyadi")->setText("Üç");
        t.post();
        // The number must be readable from the current record right after the post, without
        // reopening the table.
        QCOMPARE(t.fieldByName("Kod")->value(), QVariant(qint64(3)));
    }
    writeSurnames(file, {"Dört"});
    QCOMPARE(sqliteshell::run(file, {"SELECT Kod, Soyadi FROM TakipData ORDER BY rowid"}).out,
             "1|Bir\n2|İki\n3|Üç\n4|Dört\n");
}

// A record given the largest number leaves none for new records: the refusal says so instead of
// calling the disk full.
void TestTableFile::exhaustedNumbering() {
    // The number inserted below is 2^63 - 1, the largest row id SQLite can hold. With
    // AUTOINCREMENT, SQLite then answers the next insert with its "full" error, the same code it
    // uses for a full disk.
    TestDatabase db;
    sqliteshell::execute(db.recordFile(),
                         "INSERT INTO TakipData (Kod, Soyadi) VALUES (9223372036854775807, 'Son')");
    const QString message =
        QString(
            "Table file '%1' has no record numbers left: a record has been given the largest "
            "one, 9223372036854775807")
            .arg(db.recordFile());
    auto t = db.openRecordTable();
    t->append();
    t->fieldByName("Soyadi")->setText("Yeni");
    QCOMPARE(errorOf([&] { t->post(); }), "Table1: " + message);
    t->cancel();
    // A writer gives the same refusal as the table, but headed by the file name, since it has no
    // object name.
    QCOMPARE(errorOf([&] { writeSurnames(db.recordFile(), {"Yeni"}); }),
             "TakipData.DB: " + message);
    // Only the record inserted through the shell remains; neither refused record was stored.
    QCOMPARE(t->recordCount(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
