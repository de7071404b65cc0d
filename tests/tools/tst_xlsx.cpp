// tovek-db export-xlsx, read back by a spreadsheet reader of its own (openpyxl): every cell has
// its field's kind and value, text that looks like a number stays text, dates are date cells
// shown dd.mm.yyyy, the header is bold and stays in view, and a filter exports only what passes.
#include "Connection.h"
#include "TableDefs.h"
#include "TestDatabase.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120 * 1000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The lines the reader prints for the records of a table that pass filter, walked by the engine.
QStringList expectedRows(Table& table) {
    QStringList rows;
    QStringList header;
    for (const auto& f : table.fields()) header << "s:" + f->fieldName();
    rows << header.join('\t');
    for (table.first(); !table.eof(); table.next()) {
        QStringList cells;
        for (const auto& f : table.fields()) {
            const QVariant v = f->value();
            if (v.isNull())
                cells << QString();
            else if (f->def().kind == FieldKind::String)
                cells << "s:" + v.toString();
            else if (f->def().kind == FieldKind::Date)
                cells << "d:" + v.toString() + " dd.mm.yyyy";
            else
                cells << "n:" + QString::number(v.toDouble(), 'g', 17);
        }
        rows << cells.join('\t');
    }
    return rows;
}

}  // namespace

class TestXlsx : public QObject {
    Q_OBJECT

private slots:
    void readsBackCellByCell_data();
    void readsBackCellByCell();
    void moreRecordsThanAWorksheetHolds();
};

void TestXlsx::readsBackCellByCell_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filter");
    QTest::newRow("the register") << tables::kRecordTable << "";
    QTest::newRow("the register, filtered") << tables::kRecordTable << "[Soyadi]='k*'";
    QTest::newRow("the crime names") << tables::kCrimeTable << "";
}

void TestXlsx::readsBackCellByCell() {
    QFETCH(QString, table);
    QFETCH(QString, filter);
    if (!QFile::exists("/usr/bin/python3") ||
        QProcess::execute("/usr/bin/python3", {"-c", "import openpyxl"}) != 0)
        QSKIP("python3-openpyxl is not installed");
    QTemporaryDir dir;
    int code = 0;
    const QString db = dir.filePath("db");
    QDir().mkpath(db);
    TestDatabase base;  // makes both table files, which the demo fills
    for (const char* t : {tables::kRecordTable, tables::kCrimeTable})
        QVERIFY(QFile::copy(QDir(base.directory()).filePath(t), QDir(db).filePath(t)));
    QCOMPARE(
        toolrun::run(QDir::homePath(), {"demo", "--records", "1000", "--database", db}).exitCode,
        0);
    const QString file = dir.filePath("kayit.xlsx");
    QStringList arguments{"export-xlsx", table, file, "--database", db};
    if (!filter.isEmpty()) arguments << "--filter" << filter;
    const toolrun::Run exported = toolrun::run(QDir::homePath(), arguments);
    QVERIFY2(exported.exitCode == 0, exported.err.constData());

    const QString read = run("/usr/bin/python3", {QFINDTESTDATA("read_xlsx.py"), file}, &code);
    QVERIFY2(code == 0, qPrintable(read));
    QStringList lines = read.split('\n');
    if (lines.last().isEmpty()) lines.removeLast();
    QCOMPARE(lines.takeFirst(), "A2");    // the header row stays in view
    QCOMPARE(lines.takeFirst(), "True");  // and is bold

    TestDatabase copy;
    std::unique_ptr<Table> t =
        table == tables::kCrimeTable ? copy.openCrimeTable() : copy.openRecordTable();
    // The engine's walk of the same file, through the same filter.
    t->close();
    t->setDatabaseName(db);
    t->open();
    if (!filter.isEmpty()) {
        t->setFilter(filter);
        t->setFiltered(true);
    }
    const QStringList expected = expectedRows(*t);
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i].split('\t'), expected[i].split('\t'));
    // Register numbers with a leading zero stay text with their zero.
    if (table == tables::kRecordTable && filter.isEmpty())
        QVERIFY(read.contains(QRegularExpression("\ts:0[0-9]+\t")));
}

// A worksheet holds 1,048,576 rows, the header one of them. More records are refused with
// nothing written: at once where their count is known, else at the first record beyond.
void TestXlsx::moreRecordsThanAWorksheetHolds() {
    TestDatabase db;
    {
        tablefile::Connection c(QDir(db.directory()).filePath(tables::kRecordTable), false,
                                "Table1", false);
        c.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1048576) "
            "INSERT INTO TakipData (Soyadi) SELECT 'Kaya' FROM n");
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("kayit.xlsx");
    const QString bound =
        "more than a worksheet holds (1048575, besides the header row); nothing "
        "was exported: choose fewer with --filter, or use export-csv";
    const QStringList export_{"export-xlsx", tables::kRecordTable, file, "--database",
                              db.directory()};
    const toolrun::Run counted = toolrun::run(QDir::homePath(), export_);
    QCOMPARE(counted.exitCode, 1);
    QCOMPARE(QString::fromUtf8(counted.err), "tovek-db: 1048576 records are " + bound + "\n");
    // A filter on a field without a key: the records are counted only as they are written.
    const toolrun::Run uncounted =
        toolrun::run(QDir::homePath(), export_ + QStringList{"--filter", "[Dyeri]=''"});
    QCOMPARE(uncounted.exitCode, 1);
    QCOMPARE(QString::fromUtf8(uncounted.err), "tovek-db: the records are " + bound + "\n");
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
