// The editable mode of the data grid over a crime table: the keys that insert, append, drop
// and post rows, Escape once and twice, Tab as Down, typing that starts editing, the text of
// the cell reaching the field on a move, on Enter and when the focus leaves the grid, names
// cut to the field's size, refused numbers kept in the cell. Also that the read-only mode of
// the main window's grid still changes nothing. Real widgets in a shown window; keys go to the
// focused widget, as a user's do. The grid's model is checked by QAbstractItemModelTester
// throughout.
#include "BoundWindow.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "DialogAnswerer.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using State = Table::State;

namespace {

const char* stateName(State s) {
    switch (s) {
        case State::Inactive:
            return "inactive";
        case State::Browse:
            return "browse";
        case State::Edit:
            return "edit";
        case State::Insert:
            return "insert";
    }
    return "";
}

// A shown window with a grid on a crime table and one more control to move the focus to.
struct Fixture : BoundWindow {
    explicit Fixture(const QStringList& crimes, const QStringList& columns = {"Suc"})
        : BoundWindow(QBoxLayout::TopToBottom) {
        if (!crimes.isEmpty()) db.addCrimes(crimes);
        bind(db.openCrimeTable());
        grid = add(new DBGrid);
        grid->setEditable(true);
        grid->setConfirmDelete(false);
        QList<GridColumn> shown;
        for (const QString& c : columns) shown.append({c, c, QFont(), 120});
        grid->setColumns(shown);
        grid->setDataSource(&source);
        // Every signal of the grid's model, in every test, is checked against what the rows and
        // columns say before and after it.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.resize(300, 300);
        show();
        grid->setFocus();
    }

    bool ready() { return QTest::qWaitForWindowActive(&window) && grid->hasFocus(); }

    // What the grid shows, row by row (a new record shows at its row).
    QStringList rows() const {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, 0).data().toString();
        return texts;
    }

    // The names in the table file, in stored order.
    QStringList stored() const {
        QStringList names;
        std::unique_ptr<Table> t = db.openCrimeTable();
        for (t->first(); !t->eof(); t->next()) names << t->fieldByName("Suc")->text();
        return names;
    }

    QString cell() const { return grid->cellEditor() ? grid->cellEditor()->text() : "-"; }

    // One step of a script: a key as QKeySequence names it ("Down", "Shift+Tab", "Ctrl+Del"),
    // "type:text" typed into the focused widget, "leave" (the focus to the other control),
    // "click:row".
    void step(const QString& token) {
        QWidget* focus = QApplication::focusWidget();
        if (token.startsWith("type:")) {
            for (QChar c : token.mid(5)) {
                const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128
                                        ? Qt::Key(c.toUpper().unicode())
                                        : Qt::Key_unknown;
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(c),
                                    Qt::NoModifier);
            }
        } else if (token == "leave") {
            other->setFocus(Qt::TabFocusReason);
        } else if (token.startsWith("click:")) {
            const QRect at = grid->visualRect(grid->model()->index(token.mid(6).toInt(), 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        } else {
            const QKeySequence seq(token);
            const QKeyCombination combination = seq[0];
            QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
        }
    }

    DBGrid* grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
};

}  // namespace

class TestDBGrid : public QObject {
    Q_OBJECT

private slots:
    void damagedFileIsShownAfterThePaint();
    void editableSettings();
    void keys_data();
    void keys();
    void tabThroughCells();
    void longNameCutToFieldSize_data();
    void longNameCutToFieldSize();
    void refusedNumberStaysInCell_data();
    void refusedNumberStaysInCell();
    void numberCellTakesOnlyNumberCharacters();
    void closedTableIgnoresKeys_data();
    void closedTableIgnoresKeys();
    void readOnlyModeChangesNothing_data();
    void readOnlyModeChangesNothing();
};

// Rows read while the grid paints, from a file cut short: the cells that cannot be read stay
// empty, and the error display shows the damage after the paint.
void TestDBGrid::damagedFileIsShownAfterThePaint() {
    QStringList crimes;
    for (int i = 0; i < 3000; ++i) crimes << QString("Suç %1").arg(i);
    Fixture f(crimes);
    QVERIFY(f.ready());
    QFile file(f.db.crimeFile());
    QVERIFY(file.resize(file.size() / 4));
    // The window goes before the box does, so no paint after it reads the lost rows again.
    DialogAnswerer error([&f](QWidget* box) {
        f.window.hide();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    f.grid->scrollToBottom();
    QTRY_VERIFY(error.answered());
    QVERIFY2(error.text().contains("is damaged"), qPrintable(error.text()));
    QCOMPARE(f.grid->model()->index(0, 0).data().toString(), QString("Suç 0"));
}

void TestDBGrid::editableSettings() {
    Fixture f({"A"});
    QCOMPARE(f.grid->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(f.grid->model()->flags(f.grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!f.grid->confirmDelete());
    f.grid->setEditable(false);
    QCOMPARE(f.grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!(f.grid->model()->flags(f.grid->model()->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(f.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestDBGrid::keys_data() {
    QTest::addColumn<QStringList>("crimes");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("rows");    // what the grid shows after
    QTest::addColumn<int>("row");             // the current row after
    QTest::addColumn<QString>("state");       // the table's state after
    QTest::addColumn<QString>("cell");        // the cell editor's text, "-" when closed
    QTest::addColumn<QStringList>("stored");  // the table file after
    const QStringList abc{"A", "B", "C"};
    const auto keys = [](const char* script) { return QString(script).split(' '); };

    QTest::newRow("Insert: a new row before the current one")
        << abc << 1 << keys("Ins") << QStringList{"A", "", "B", "C"} << 1 << "insert"
        << "-" << abc;
    QTest::newRow("Insert on the first row")
        << abc << 0 << keys("Ins") << QStringList{"", "A", "B", "C"} << 0 << "insert"
        << "-" << abc;
    QTest::newRow("Insert posts a changed row first")
        << abc << 0 << keys("type:X Ins") << QStringList{"", "X", "B", "C"} << 0 << "insert"
        << "-" << QStringList{"X", "B", "C"};
    QTest::newRow("Down in the middle moves on") << abc << 0 << keys("Down") << abc << 1 << "browse"
                                                 << "-" << abc;
    QTest::newRow("Down on the last row appends")
        << abc << 2 << keys("Down") << QStringList{"A", "B", "C", ""} << 3 << "insert"
        << "-" << abc;
    QTest::newRow("Down on the appended untouched row does nothing")
        << abc << 2 << keys("Down Down") << QStringList{"A", "B", "C", ""} << 3 << "insert"
        << "-" << abc;
    QTest::newRow("Down on an empty table appends once")
        << QStringList() << 0 << keys("Down Down") << QStringList{""} << 0 << "insert"
        << "-" << QStringList();
    QTest::newRow("Down drops an untouched inserted row")
        << abc << 1 << keys("Ins Down") << abc << 1 << "browse"
        << "-" << abc;
    QTest::newRow("Up drops an untouched inserted row")
        << abc << 1 << keys("Ins Up") << abc << 0 << "browse"
        << "-" << abc;
    QTest::newRow("Up drops an untouched row inserted on top")
        << abc << 0 << keys("Ins Up") << abc << 0 << "browse"
        << "-" << abc;
    QTest::newRow("Up drops an untouched appended row")
        << abc << 2 << keys("Down Up") << abc << 2 << "browse"
        << "-" << abc;
    QTest::newRow("Up on the first row stays") << abc << 0 << keys("Up") << abc << 0 << "browse"
                                               << "-" << abc;
    QTest::newRow("Ctrl+Delete deletes without a question")
        << abc << 1 << keys("Ctrl+Del") << QStringList{"A", "C"} << 1 << "browse"
        << "-" << QStringList{"A", "C"};
    QTest::newRow("Ctrl+Delete while typing deletes the row")
        << abc << 1 << keys("type:X Ctrl+Del") << QStringList{"A", "C"} << 1 << "browse"
        << "-" << QStringList{"A", "C"};
    QTest::newRow("Ctrl+Delete on a new row drops it")
        << abc << 1 << keys("Ins Ctrl+Del") << abc << 1 << "browse"
        << "-" << abc;
    QTest::newRow("Ctrl+Delete on an empty table does nothing")
        << QStringList() << 0 << keys("Ctrl+Del") << QStringList() << -1 << "browse"
        << "-" << QStringList();
    QTest::newRow("typing starts editing the row")
        << abc << 1 << keys("type:Xy") << abc << 1 << "edit"
        << "Xy" << abc;
    QTest::newRow("typing into an empty table starts a new row")
        << QStringList() << 0 << keys("type:Rüşvet") << QStringList{""} << 0 << "insert"
        << "Rüşvet" << QStringList();
    QTest::newRow("F2 opens the cell without editing the row")
        << abc << 1 << keys("F2") << abc << 1 << "browse"
        << "B" << abc;
    QTest::newRow("Escape once undoes the typing in the cell")
        << abc << 1 << keys("type:X Esc") << abc << 1 << "edit"
        << "-" << abc;
    QTest::newRow("Escape twice drops the row's change")
        << abc << 1 << keys("type:X Esc Esc") << abc << 1 << "browse"
        << "-" << abc;
    QTest::newRow("Escape once keeps a typed new row")
        << abc << 1 << keys("Ins type:X Esc") << QStringList{"A", "", "B", "C"} << 1 << "insert"
        << "-" << abc;
    QTest::newRow("Escape twice drops a typed new row")
        << abc << 1 << keys("Ins type:X Esc Esc") << abc << 1 << "browse"
        << "-" << abc;
    QTest::newRow("Escape on a handed-over text drops the change")
        << abc << 1 << keys("type:X Enter Esc") << abc << 1 << "browse"
        << "-" << abc;
    QTest::newRow("Enter hands the text to the field")
        << abc << 1 << keys("type:X Enter") << QStringList{"A", "X", "C"} << 1 << "edit"
        << "-" << abc;
    QTest::newRow("Tab acts as Down") << abc << 0 << keys("Tab") << abc << 1 << "browse"
                                      << "-" << abc;
    QTest::newRow("Tab on the last row appends")
        << abc << 2 << keys("Tab") << QStringList{"A", "B", "C", ""} << 3 << "insert"
        << "-" << abc;
    QTest::newRow("Tab in the cell posts and moves on")
        << abc << 0 << keys("type:X Tab") << QStringList{"X", "B", "C"} << 1 << "browse"
        << "-" << QStringList{"X", "B", "C"};
    QTest::newRow("Shift+Tab acts as Up") << abc << 2 << keys("Shift+Tab") << abc << 1 << "browse"
                                          << "-" << abc;
    QTest::newRow("Shift+Tab drops an untouched new row")
        << abc << 1 << keys("Ins Shift+Tab") << abc << 0 << "browse"
        << "-" << abc;
    QTest::newRow("Backtab in the cell posts and moves up")
        << abc << 2 << keys("type:Z Backtab") << QStringList{"A", "B", "Z"} << 1 << "browse"
        << "-" << QStringList{"A", "B", "Z"};
    QTest::newRow("Down posts a changed row")
        << abc << 0 << keys("type:X Down") << QStringList{"X", "B", "C"} << 1 << "browse"
        << "-" << QStringList{"X", "B", "C"};
    QTest::newRow("Up posts a typed new row")
        << abc << 1 << keys("Ins type:N Up") << QStringList{"A", "N", "B", "C"} << 0 << "browse"
        << "-" << QStringList{"A", "B", "C", "N"};
    QTest::newRow("Down on a typed appended row posts it and appends")
        << abc << 2 << keys("Down type:N Down") << QStringList{"A", "B", "C", "N", ""} << 4
        << "insert"
        << "-" << QStringList{"A", "B", "C", "N"};
    QTest::newRow("Up on the first row posts a changed row")
        << abc << 0 << keys("type:X Up") << QStringList{"X", "B", "C"} << 0 << "browse"
        << "X" << QStringList{"X", "B", "C"};
    QTest::newRow("a click on another row posts a changed row")
        << abc << 0 << keys("type:X click:2") << QStringList{"X", "B", "C"} << 2 << "browse"
        << "-" << QStringList{"X", "B", "C"};
    QTest::newRow("a click on another row drops an untouched new row")
        << abc << 1 << keys("Ins click:3") << abc << 2 << "browse"
        << "-" << abc;
    QTest::newRow("leaving the grid drops an untouched new row")
        << abc << 1 << keys("Ins leave") << abc << 1 << "browse"
        << "-" << abc;
    QTest::newRow("leaving the grid hands the text to the field")
        << abc << 1 << keys("type:X leave") << QStringList{"A", "X", "C"} << 1 << "edit"
        << "-" << abc;
    QTest::newRow("leaving the grid keeps a typed new row")
        << abc << 1 << keys("Ins type:N leave") << QStringList{"A", "N", "B", "C"} << 1 << "insert"
        << "-" << abc;
    QTest::newRow("leaving with a reopened, untyped cell drops the new row")
        << abc << 2 << keys("Down F2 leave") << abc << 2 << "browse"
        << "-" << abc;
}

void TestDBGrid::keys() {
    QFETCH(QStringList, crimes);
    QFETCH(int, start);
    QFETCH(QStringList, script);
    QFETCH(QStringList, rows);
    QFETCH(int, row);
    QFETCH(QString, state);
    QFETCH(QString, cell);
    QFETCH(QStringList, stored);
    Fixture f(crimes);
    QVERIFY(f.ready());
    if (!crimes.isEmpty()) f.table->moveToRow(start);
    // No question and no error: any dialog would be one too many.
    DialogAnswerer unexpected([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    for (const QString& token : script) f.step(token);
    QVERIFY2(!unexpected.answered(), qPrintable(unexpected.text()));
    QCOMPARE(f.rows(), rows);
    QCOMPARE(f.table->currentRow(), row);
    QCOMPARE(f.grid->currentIndex().row(), row);
    QCOMPARE(stateName(f.table->state()), state);
    QCOMPARE(f.cell(), cell);
    QCOMPARE(f.stored(), stored);
}

// With more than one column Tab goes through the cells of the row, handing each cell's text
// over, and past the last cell on to the next row.
void TestDBGrid::tabThroughCells() {
    Fixture f({"A", "B"}, {"Kod", "Suc"});
    QVERIFY(f.ready());
    f.step("type:7");
    f.step("Tab");
    QCOMPARE(f.grid->currentIndex(), f.grid->model()->index(0, 1));
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.table->fieldByName("Kod")->text(), "7");
    f.step("type:X");
    f.step("Tab");
    QCOMPARE(f.grid->currentIndex(), f.grid->model()->index(1, 0));
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.stored(), QStringList({"X", "B"}));
    f.step("Shift+Tab");
    QCOMPARE(f.grid->currentIndex(), f.grid->model()->index(0, 1));
    QCOMPARE(f.table->currentRow(), 0);
    f.table->first();
    QCOMPARE(f.table->fieldByName("Kod")->asFloat(), 7.0);
}

void TestDBGrid::longNameCutToFieldSize_data() {
    QTest::addColumn<bool>("paste");
    QTest::newRow("typed") << false;
    QTest::newRow("pasted") << true;
}

void TestDBGrid::longNameCutToFieldSize() {
    QFETCH(bool, paste);
    const QString name45 = "Nitelikli dolandırıcılık ve resmi belgede sa!";  // 45 characters
    QCOMPARE(name45.size(), 45);
    Fixture f({"A"});
    QVERIFY(f.ready());
    f.step("Down");  // a new row
    if (paste) {
        QApplication::clipboard()->setText(name45);
        f.step("F2");
        f.step("Ctrl+V");
    } else {
        f.step("type:" + name45);
    }
    QCOMPARE(f.cell(), name45.left(40));
    f.step("Up");  // posts
    QCOMPARE(f.stored(), QStringList({"A", name45.left(40)}));
}

void TestDBGrid::refusedNumberStaysInCell_data() {
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("Down") << "Down";
    QTest::newRow("a click on another row") << "click:1";
    QTest::newRow("the focus to another control") << "leave";
}

// A text the field refuses stays in the cell, which keeps the row and takes the focus back,
// until it is corrected.
void TestDBGrid::refusedNumberStaysInCell() {
    QFETCH(QString, leaveBy);
    Fixture f({"A", "B"}, {"Kod"});
    QVERIFY(f.ready());
    f.step("type:1e");
    {
        auto error = DialogAnswerer::pressing("OK");
        f.step(leaveBy);
        QVERIFY(error.answered());
        QCOMPARE(error.text(), "'1e' is not a valid floating point value for field 'Kod'");
    }
    QCOMPARE(f.cell(), "1e");
    QCOMPARE(f.table->currentRow(), 0);
    QCOMPARE(f.grid->currentIndex().row(), 0);
    QCOMPARE(f.table->state(), State::Edit);
    f.window.activateWindow();  // back from the error box
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(QApplication::focusWidget(), f.grid->cellEditor());
    f.step("Backspace");
    f.step("type:5");
    f.step("Down");
    QCOMPARE(f.table->currentRow(), 1);
    f.table->first();
    QCOMPARE(f.table->fieldByName("Kod")->asFloat(), 15.0);
}

void TestDBGrid::numberCellTakesOnlyNumberCharacters() {
    Fixture f({"A"}, {"Kod"});
    QVERIFY(f.ready());
    f.step("type:4x2");
    QCOMPARE(f.cell(), "42");
}

void TestDBGrid::closedTableIgnoresKeys_data() {
    QTest::addColumn<QString>("key");
    for (const char* key : {"type:a", "Ins", "Down", "Up", "Tab", "Esc", "Ctrl+Del"})
        QTest::newRow(key) << QString(key);
}

// The grid of a table that could not be opened shows nothing and takes no key as an order.
void TestDBGrid::closedTableIgnoresKeys() {
    QFETCH(QString, key);
    Fixture f({"A"});
    f.table->close();
    QVERIFY(f.ready());
    DialogAnswerer unexpected([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    f.step(key);
    QVERIFY2(!unexpected.answered(), qPrintable(unexpected.text()));
    QCOMPARE(f.grid->model()->rowCount(), 0);
    QVERIFY(!f.table->active());
    QCOMPARE(f.cell(), "-");
}

void TestDBGrid::readOnlyModeChangesNothing_data() {
    QTest::addColumn<QString>("key");
    for (const char* key : {"type:bx", "Ins", "Down", "Esc", "F2"})
        QTest::newRow(key) << QString(key);
}

void TestDBGrid::readOnlyModeChangesNothing() {
    QFETCH(QString, key);
    Fixture f({"A", "B"});
    f.grid->setEditable(false);
    QVERIFY(f.ready());
    f.table->last();
    f.step(key);
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.table->currentRow(), 1);
    QCOMPARE(f.rows(), QStringList({"A", "B"}));
    QCOMPARE(f.cell(), "-");
}

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
