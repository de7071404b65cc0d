// What the database tool refuses to store and how it numbers records: a record number that
// leaves no room for new ones, numbers a float does not hold as written, direction controls in
// texts, and the numbering of tables whose Kod is not the file's own row id. The real tovek-db
// program, in a home of its own.
#include "SqliteShell.h"
#include "TestDatabase.h"
#include "ToolRun.h"

#include "TableDefs.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using toolrun::Run;

}  // namespace

class TestImportChecks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void refusedValues_data();
    void refusedValues();
    void numberingOfOtherShapes_data();
    void numberingOfOtherShapes();
    void exhaustedNumbering();

private:
    Run tool(const QStringList& arguments) const;
    QString home(const QString& path) const { return m_home->filePath(path); }
    // A directory below the home with both table files, empty.
    QString makeDatabase(const QString& name) const;
    QString writeCsv(const QByteArray& content) const;

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestImportChecks::init() {
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

Run TestImportChecks::tool(const QStringList& arguments) const {
    return toolrun::run(m_home->path(), arguments, {}, {}, 60 * 1000);
}

QString TestImportChecks::makeDatabase(const QString& name) const {
    const QString dir = home(name);
    QDir().mkpath(dir);
    tablefile::create(dir + "/" + tables::kRecordTable, tables::recordFields());
    tablefile::create(dir + "/" + tables::kCrimeTable, tables::crimeFields());
    return dir;
}

QString TestImportChecks::writeCsv(const QByteArray& content) const {
    const QString path = home("input.csv");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return path;
}

// Each refusal names the line, the field and the value, and nothing is stored.
void TestImportChecks::refusedValues_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("record number that leaves no room for new ones")
        << QByteArray("Kod,Soyadi\n5,Bir\n9223372036854775807,Son\n")
        << "@FILE:3: field 'Kod': '9223372036854775807' is not a valid record number for field "
           "'Kod': record numbers run from 1 to 999999999999999, which leaves room for the "
           "numbers of new records";
    QTest::newRow("float of twenty digits")
        << QByteArray("Soyadi,Tckimlikno\nBir,12345678901234567890\n")
        << "@FILE:2: field 'Tckimlikno': '12345678901234567890' is not a valid floating point "
           "value for field 'Tckimlikno': a float holds at most 15 significant digits";
    QTest::newRow("float of sixteen digits with a fraction")
        << QByteArray("Sno\n1234567890.123456\n")
        << "@FILE:2: field 'Sno': '1234567890.123456' is not a valid floating point value for "
           "field 'Sno': a float holds at most 15 significant digits";
    QTest::newRow("float too close to zero")
        << QByteArray("Sno\n1e-400\n")
        << "@FILE:2: field 'Sno': '1e-400' is not a valid floating point value for field 'Sno'";
    QTest::newRow("float below the normal floats")
        << QByteArray("Sno\n1e-310\n")
        << "@FILE:2: field 'Sno': '1e-310' is not a valid floating point value for field 'Sno'";
    QTest::newRow("surname with a right-to-left override")
        << QByteArray("Soyadi,Adi\nKaya,Ali\nAli\xE2\x80\xAEveli,Can\n")
        << "@FILE:3: field 'Soyadi': The text for field 'Soyadi' holds the direction control "
           "character U+202E, which shows it in another order than it is stored";
    QTest::newRow("name with a first-strong isolate")
        << QByteArray(
               "Soyadi,Adi\nKaya,\xE2\x81\xA8"
               "Can\n")
        << "@FILE:2: field 'Adi': The text for field 'Adi' holds the direction control "
           "character U+2068, which shows it in another order than it is stored";
}

void TestImportChecks::refusedValues() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString db = makeDatabase("db");
    const QString file = writeCsv(content);
    const Run run = tool({"import-csv", tables::kRecordTable, file, "--database", db});
    QVERIFY2(run.exitCode > 0, run.out.constData());
    const QString expected = "tovek-db: " + QString(error).replace("@FILE", file);
    QVERIFY2(QString::fromUtf8(run.err).startsWith(expected),
             qPrintable(QString::fromUtf8(run.err) + "\nexpected to start with\n" + expected));
    QCOMPARE(sqliteshell::output(db + "/" + tables::kRecordTable, "SELECT count(*) FROM TakipData"),
             "0\n");
}

// A table whose Kod is not the file's row id is numbered one above the largest by the demo, the
// import and the program alike, never left empty.
void TestImportChecks::numberingOfOtherShapes_data() {
    QTest::addColumn<QString>("kodType");
    QTest::newRow("INTEGER") << "INTEGER";
    QTest::newRow("INT PRIMARY KEY") << "INT PRIMARY KEY";
    QTest::newRow("INTEGER PRIMARY KEY") << "INTEGER PRIMARY KEY";
}

void TestImportChecks::numberingOfOtherShapes() {
    QFETCH(QString, kodType);
    const QString db = home("db");
    QDir().mkpath(db);
    const QString records = db + "/" + tables::kRecordTable;
    QCOMPARE(sqliteshell::output(records, recordTableSql(kodType)), QString());
    tablefile::create(db + "/" + tables::kCrimeTable, tables::crimeFields());
    QCOMPARE(tool({"demo", "--records", "2", "--database", db}).exitCode, 0);
    const Run imported = tool({"import-csv", tables::kRecordTable,
                               writeCsv("Soyadi,Kod\nÜç,\nYüz,100\nSonraki,\n"), "--database", db});
    QVERIFY2(imported.exitCode == 0, imported.err.constData());
    QCOMPARE(tool({"demo", "--records", "1", "--database", db}).exitCode, 0);
    QCOMPARE(sqliteshell::output(records,
                                 "SELECT group_concat(Kod, ',') FROM (SELECT Kod FROM TakipData "
                                 "ORDER BY rowid)"),
             "1,2,3,100,101,102\n");
}

// A register given the largest record number by another tool: the demo and the import say that
// the numbers are used up, not that the disk is full.
void TestImportChecks::exhaustedNumbering() {
    const QString db = makeDatabase("db");
    const QString records = db + "/" + tables::kRecordTable;
    QCOMPARE(sqliteshell::output(records,
                                 "INSERT INTO TakipData (Kod, Soyadi) VALUES "
                                 "(9223372036854775807, 'Son')"),
             QString());
    const QString message = QString(
        "has no record numbers left: a record has been given the "
        "largest one, 9223372036854775807");
    const Run demo = tool({"demo", "--records", "1", "--database", db});
    QVERIFY(demo.exitCode > 0);
    QVERIFY2(QString::fromUtf8(demo.err).contains(message), demo.err.constData());
    const Run imported =
        tool({"import-csv", tables::kRecordTable, writeCsv("Soyadi\nYeni\n"), "--database", db});
    QVERIFY(imported.exitCode > 0);
    QVERIFY2(QString::fromUtf8(imported.err).contains(message), imported.err.constData());
    QCOMPARE(sqliteshell::output(records, "SELECT count(*) FROM TakipData"), "1\n");
}

QTEST_GUILESS_MAIN(TestImportChecks)
#include "tst_importchecks.moc"
