// The record count a table file keeps: right after every writer's changes (the engine's, the
// bulk writer's, another program's through the sqlite3 shell, rolled back or failed ones), read
// instead of counted, and counted where the file keeps none or keeps it incompletely.
#include "FieldDef.h"
#include "SqliteShell.h"
#include "SqliteStore.h"
#include "Store.h"
#include "TableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const FieldDefs& countFields() {
    static const FieldDefs fields = {
        {QStringLiteral("Kod"), FieldKind::AutoInc, 0, {}, {}, 0, false},
        {QStringLiteral("Ad"), FieldKind::String, 12, {}, {}, 0, true},
    };
    return fields;
}

// A table file of three records, written by the engine.
class File {
public:
    File() {
        tablefile::create(path(), countFields());
        auto store = open();
        for (const char* ad : {"Ali", "Veli", "Can"}) {
            Row row{QVariant(), QString::fromLatin1(ad)};
            store->insertRow(row);
        }
    }
    QString path() const { return m_dir.filePath("Store.db"); }
    std::unique_ptr<Store> open() const { return tablefile::open(path(), countFields(), "Table1"); }
    // What the sqlite3 shell prints for statements on the file, or its error.
    QString sql(const QString& statements) const {
        return sqliteshell::output(path(), statements).trimmed();
    }
    QString kept() const { return sql("SELECT Records FROM Store_Count"); }

private:
    QTemporaryDir m_dir;
};

const char* const kDropCount =
    "DROP TRIGGER Store_Count_added; DROP TRIGGER Store_Count_deleted; DROP TABLE Store_Count";

// A file from before the count, as another program left it.
void olderFile(const File& file) {
    QCOMPARE(file.sql(kDropCount), QString());
    QCOMPARE(file.sql("INSERT INTO Store (Ad) VALUES ('x')"), QString());
    QCOMPARE(tablefile::check(file.path(), countFields()), QStringList());
}

QString countParts(const File& file) {
    return file.sql("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Store_Count%'");
}

}  // namespace

class TestRecordCount : public QObject {
    Q_OBJECT

private slots:
    void engineKeepsTheCount();
    void everyProgramKeepsTheCount_data();
    void everyProgramKeepsTheCount();
    void keptCountIsReadNotCounted();
    void bulkWriterKeepsTheCount_data();
    void bulkWriterKeepsTheCount();
    void olderFileGetsTheCountOnAWritableOpen();
    void olderFileIsCountedOnAReadOnlyOpen();
};

void TestRecordCount::engineKeepsTheCount() {
    File file;
    QCOMPARE(file.kept(), QString("3"));
    auto store = file.open();
    QCOMPARE(store->count(), 3);
    store->deleteRow(2);
    for (const char* ad : {"Ece", "Ece"}) {
        Row row{QVariant(), QString::fromLatin1(ad)};
        store->insertRow(row);
    }
    QCOMPARE(store->count(), 4);
    QCOMPARE(file.kept(), QString("4"));
    QCOMPARE(file.open()->count(), 4);
}

// Another program's changes on the file, with what the file then holds.
void TestRecordCount::everyProgramKeepsTheCount_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("records");
    QTest::newRow("inserts") << "INSERT INTO Store (Ad) VALUES ('x'), ('y')" << 5;
    QTest::newRow("insert of a select") << "INSERT INTO Store (Ad) SELECT Ad FROM Store" << 6;
    QTest::newRow("delete") << "DELETE FROM Store WHERE Kod = 1" << 2;
    QTest::newRow("delete of all") << "DELETE FROM Store" << 0;
    QTest::newRow("rolled back")
        << "BEGIN; INSERT INTO Store (Ad) VALUES ('x'); DELETE FROM Store; ROLLBACK" << 3;
    // The second row's number is taken: the statement, and its first row, are undone.
    QTest::newRow("failed statement")
        << "INSERT INTO Store (Kod, Ad) VALUES (9, 'x'), (1, 'y')" << 3;
    // Changes while a trigger is gone go uncounted: the count is not read until it is made anew.
    QTest::newRow("trigger dropped")
        << "DROP TRIGGER Store_Count_added; INSERT INTO Store (Ad) VALUES ('x')" << 4;
}

void TestRecordCount::everyProgramKeepsTheCount() {
    QFETCH(QString, sql);
    QFETCH(int, records);
    File file;
    auto open = file.open();  // open while the other program writes
    file.sql(sql);
    QCOMPARE(file.sql("SELECT count(*) FROM Store"), QString::number(records));
    QCOMPARE(open->count(), records);
    QCOMPARE(file.open()->count(), records);
    QCOMPARE(file.kept(), QString::number(records));  // made anew by the writable open
    QCOMPARE(tablefile::check(file.path(), countFields()), QStringList());
}

// The kept number is what the open reads: a wrong one, which only an edit of the count itself
// makes, shows; check names it and the repair counts again.
void TestRecordCount::keptCountIsReadNotCounted() {
    File file;
    QCOMPARE(file.sql("UPDATE Store_Count SET Records = 7"), QString());
    QCOMPARE(file.open()->count(), 7);
    QCOMPARE(tablefile::check(file.path(), countFields()),
             QStringList{file.path() +
                         ": the record count says 7 records, the table holds 3 (run \"tovek-db "
                         "check --repair\")"});
    QVERIFY(tablefile::repairCount(file.path()));
    QVERIFY(!tablefile::repairCount(file.path()));
    QCOMPARE(file.open()->count(), 3);
    QCOMPARE(tablefile::check(file.path(), countFields()), QStringList());

    // A count table of other rows is not taken for the count.
    QCOMPARE(file.sql("INSERT INTO Store_Count VALUES (3)"), QString());
    QCOMPARE(tablefile::check(file.path(), countFields()),
             QStringList{file.path() +
                         ": the record count's table 'Store_Count' holds no single count (run "
                         "\"tovek-db check --repair\")"});
    QCOMPARE(file.open()->count(), 3);
    QCOMPARE(file.kept(), QString("3"));
}

void TestRecordCount::bulkWriterKeepsTheCount_data() {
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<int>("records");
    QTest::newRow("committed") << true << true << 1003;
    QTest::newRow("committed, keys built at the end") << false << true << 1003;
    QTest::newRow("not committed") << true << false << 3;
}

void TestRecordCount::bulkWriterKeepsTheCount() {
    QFETCH(bool, withKeys);
    QFETCH(bool, committed);
    QFETCH(int, records);
    File file;
    {
        tablefile::Writer writer(file.path(), countFields(), withKeys);
        for (int i = 0; i < 1000; ++i) writer.append(Row{QVariant(), QString::number(i)});
        // Others see the file as it was until the load commits, its count included.
        QCOMPARE(file.open()->count(), 3);
        QCOMPARE(tablefile::check(file.path(), countFields()), QStringList());
        if (committed) writer.commit();
    }
    QCOMPARE(file.kept(), QString::number(records));
    QCOMPARE(file.open()->count(), records);
    QCOMPARE(tablefile::check(file.path(), countFields()), QStringList());
}

void TestRecordCount::olderFileGetsTheCountOnAWritableOpen() {
    File file;
    olderFile(file);
    QCOMPARE(file.open()->count(), 4);
    QCOMPARE(file.kept(), QString("4"));
    QCOMPARE(countParts(file), QString("3"));
}

void TestRecordCount::olderFileIsCountedOnAReadOnlyOpen() {
    File file;
    olderFile(file);
    QFile::setPermissions(file.path(), QFile::ReadOwner);
    if (QFileInfo(file.path()).isWritable()) QSKIP("running as root: files stay writable");
    tablefile::openReadOnlyWhenUnwritable([](const QString&) {});
    QCOMPARE(file.open()->count(), 4);
    QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(countParts(file), QString("0"));
}

QTEST_GUILESS_MAIN(TestRecordCount)
#include "tst_recordcount.moc"
