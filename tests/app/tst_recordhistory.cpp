// The history the program's own windows leave: a record added and then changed in the entry
// window and deleted from the main window leaves one history row per step, naming the user and
// keeping the values before; restored by tovek-db, the record shows in the grid after a refresh,
// under its own Kod. Real windows on the offscreen platform; the question is answered from the
// test.
#include "DialogAnswerer.h"
#include "SqliteShell.h"
#include "TestDatabase.h"
#include "TestInput.h"
#include "ToolRun.h"

#include "Alias.h"
#include "Application.h"
#include "History.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rows of a query on a table file, by the sqlite3 shell, columns joined by "|".
QStringList rowsOf(const QString& file, const QString& sql) {
    const sqliteshell::Run run = sqliteshell::run(file, {sql});
    if (run.exitCode != 0) return {"sqlite3 failed: " + run.err};
    return run.out.split('\n', Qt::SkipEmptyParts);
}

void typeOver(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, text);
}

// The texts of a grid row, all columns.
QStringList gridRow(int row) {
    const QAbstractItemModel* model = Form1->DBGrid1->gridModel();
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->data(model->index(row, c)).toString();
    return texts;
}

}  // namespace

class TestRecordHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void windowsLeaveOneRowPerChange();
};

void TestRecordHistory::windowsLeaveOneRowPerChange() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    alias::define(QLatin1String(tables::kAlias), db.directory());
    program::createWindows();
    const QString history =
        "SELECT Kod, Kind, Operator, Fields, Soyadi FROM TakipData_History "
        "WHERE ChangeId > 1 ORDER BY ChangeId";
    const QString me = history::operatorName();

    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeOver(Form2->DBEdit2, "Şahin");
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    const QString kod = Form5->Table1->fieldByName("Kod")->text();
    QCOMPARE(kod, QString("2"));
    QCOMPARE(rowsOf(db.recordFile(), history), QStringList{"2|added|" + me + "||"});

    typeOver(Form2->DBEdit2, "Şahinler");
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    QCOMPARE(rowsOf(db.recordFile(), history),
             QStringList({"2|added|" + me + "||", "2|changed|" + me + "|Soyadi|Şahin"}));

    auto box = DialogAnswerer::pressing("Evet");
    Form1->Sil1->trigger();
    QCOMPARE(box.text(), "Kayıt Silinecek?");
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 1);
    QCOMPARE(rowsOf(db.recordFile(), history),
             QStringList({"2|added|" + me + "||", "2|changed|" + me + "|Soyadi|Şahin",
                          "2|deleted|" + me + "||Şahinler"}));

    QTemporaryDir home;
    const toolrun::Run run =
        toolrun::run(home.path(), {"restore-record", kod, "--database", db.directory()});
    QCOMPARE(run.exitCode, 0);
    Form5->Table1->refresh();
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 2);
    QVERIFY2(gridRow(1).contains("Şahinler"), qPrintable(gridRow(1).join('|')));
    Form5->Table1->moveToRow(1);
    QCOMPARE(Form5->Table1->fieldByName("Kod")->text(), kod);
    program::destroyWindows();
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestRecordHistory test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordhistory.moc"
