// The editable mode of the data grid over a crime table: the keys that insert, append, drop
// and post rows, Escape once and twice, Tab as Down, typing that starts editing, the text of
// the cell reaching the field on a move, on Enter and when the focus leaves the grid, names
// cut to the field's size, refused numbers kept in the cell. Also that the read-only mode of
// the main window's grid still changes nothing. On a few thousand records, the window of rows
// in sight: where the keys, the wheel and the scroll bar take it, the current record's marks
// through a scroll, a click or key after one, typed text through a scroll, a filter and a
// resize. Real widgets in a shown window; keys go to the focused widget, as a user's do. The
// grid's models are checked by QAbstractItemModelTester throughout.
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
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using State = Table::State;

namespace {

// A number of rows as the scrolling cases write it: a sum of terms, each a number, N (the
// records), P (the rows in sight) or a multiple of one ("2P").
int rowsOf(const QString& expression, int records, int page) {
    static const QRegularExpression term(QStringLiteral("([+-]?)(\\d*)([NP]?)"));
    int total = 0;
    for (auto it = term.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0) continue;
        const int factor = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        const int unit = m.captured(3) == "N" ? records : m.captured(3) == "P" ? page : 1;
        total += (m.captured(1) == "-" ? -1 : 1) * factor * unit;
    }
    return total;
}

// The middle of a part of the scroll bar (an arrow, the groove past the handle, the handle).
QPoint pointOf(const QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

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
        // Every signal of the grid's models, the records and the rows in sight, in every test,
        // is checked against what the rows and columns say before and after it.
        recordsTester = std::make_unique<QAbstractItemModelTester>(
            grid->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        windowTester = std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.resize(300, 300);
        show();
        grid->setFocus();
    }

    bool ready() { return QTest::qWaitForWindowActive(&window) && grid->hasFocus(); }

    // What the grid shows, row by row (a new record shows at its row).
    QStringList rows() const {
        QStringList texts;
        for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
            texts << grid->gridModel()->index(r, 0).data().toString();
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

    QScrollBar* bar() const { return grid->verticalScrollBar(); }
    int page() const { return bar()->pageStep(); }
    int records() const { return grid->gridModel()->rowCount(); }

    // The rows in sight that show a record indicator or a selection, as "record indicator" with
    // a "+" for a selected row, and the current cell as "@record,column".
    QStringList marks() const {
        QStringList shown;
        const QAbstractItemModel* rows = grid->model();
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString indicator = rows->headerData(r, Qt::Vertical).toString();
            const bool selected = grid->selectionModel()->rowIntersectsSelection(r);
            if (!indicator.isEmpty() || selected)
                shown << QString("%1 %2%3")
                             .arg(grid->topRecord() + r)
                             .arg(indicator, selected ? "+" : "");
        }
        const QModelIndex at = grid->currentIndex();
        if (at.isValid())
            shown << QString("@%1,%2").arg(grid->topRecord() + at.row()).arg(at.column());
        return shown;
    }

    // What marks() should say: the current record and cell marked when in sight, else nothing.
    QStringList marksOfCurrent(int column) const {
        const int current = table->currentRow();
        if (current < grid->topRecord() || current >= grid->topRecord() + grid->model()->rowCount())
            return {};
        const QString indicator = table->state() == State::Insert ? "*"
                                  : table->state() == State::Edit ? "I"
                                                                  : "\u25B6";
        return {QString("%1 %2+").arg(current).arg(indicator),
                QString("@%1,%2").arg(current).arg(column)};
    }

    // The window is where the scroll bar says, holds the rows in sight and one more, and shows
    // the records from its top; the cell editor, when open, is over the current record.
    void checkWindow() const {
        const int top = grid->topRecord();
        QCOMPARE(bar()->value(), top);
        QCOMPARE(bar()->maximum(), std::max(records() - page(), 0));
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        const int height = grid->viewport()->height();
        QVERIFY2(page() * rowHeight <= height && height < (page() + 1) * rowHeight,
                 qPrintable(QString("%1 rows of %2 in %3").arg(page()).arg(rowHeight).arg(height)));
        QVERIFY(top >= 0 && top <= bar()->maximum());
        QCOMPARE(grid->model()->rowCount(), std::min(page() + 1, records() - top));
        for (int r : {0, grid->model()->rowCount() - 1})
            QCOMPARE(grid->model()->index(r, 0).data(),
                     grid->gridModel()->index(top + r, 0).data());
        QCOMPARE(grid->verticalHeader()->offset(), 0);
        if (QLineEdit* editor = grid->cellEditor(); editor && editor->isVisible()) {
            QVERIFY(grid->currentIndex().isValid());
            QCOMPARE(grid->topRecord() + grid->currentIndex().row(), table->currentRow());
            QCOMPARE(editor->geometry(), grid->visualRect(grid->currentIndex()));
        }
    }

    void wheel(int notches) {
        QWidget* viewport = grid->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // One step of a script: a key as QKeySequence names it ("Down", "Shift+Tab", "Ctrl+Del"),
    // "type:text" typed into the focused widget, "leave" (the focus to the other control),
    // "click:record" (a number as rowsOf() reads it); "wheel:down", "wheel:up" (a notch);
    // "bar:arrow", "bar:arrowup", "bar:page" (a click on the scroll bar's lower arrow, upper
    // arrow, the groove below the handle).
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
            const int record = rowsOf(token.mid(6), records(), page());
            QVERIFY2(grid->viewIndex(record).isValid(), qPrintable(token));
            const QRect at = grid->visualRect(grid->viewIndex(record));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        } else if (token.startsWith("wheel:")) {
            wheel(token == "wheel:down" ? -1 : 1);
        } else if (token.startsWith("bar:")) {
            const QStyle::SubControl part = token == "bar:arrow"     ? QStyle::SC_ScrollBarAddLine
                                            : token == "bar:arrowup" ? QStyle::SC_ScrollBarSubLine
                                                                     : QStyle::SC_ScrollBarAddPage;
            QTest::mouseClick(bar(), Qt::LeftButton, {}, pointOf(bar(), part));
        } else {
            const QKeySequence seq(token);
            const QKeyCombination combination = seq[0];
            QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
        }
    }

    DBGrid* grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> recordsTester;
    std::unique_ptr<QAbstractItemModelTester> windowTester;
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
    void scrolling_data();
    void scrolling();
    void draggingTheScrollBar();
    void typedTextThroughAScroll_data();
    void typedTextThroughAScroll();
    void refusedTextKeepsTheWindow();
    void filterWhileScrolledToTheEnd_data();
    void filterWhileScrolledToTheEnd();
    void columnScrolledIntoSight();
    void resize_data();
    void resize();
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
    QCOMPARE(f.grid->gridModel()->index(0, 0).data().toString(), QString("Suç 0"));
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
    QCOMPARE(f.grid->currentIndex(), f.grid->viewIndex(0, 1));
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.table->fieldByName("Kod")->text(), "7");
    f.step("type:X");
    f.step("Tab");
    QCOMPARE(f.grid->currentIndex(), f.grid->viewIndex(1, 0));
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.stored(), QStringList({"X", "B"}));
    f.step("Shift+Tab");
    QCOMPARE(f.grid->currentIndex(), f.grid->viewIndex(0, 1));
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
    QCOMPARE(f.grid->gridModel()->rowCount(), 0);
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

namespace {

QStringList manyCrimes() {
    QStringList crimes;
    for (int i = 0; i < 3000; ++i) crimes << QString("Suç %1").arg(i);
    return crimes;
}

}  // namespace

void TestDBGrid::scrolling_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("row");  // the current record after, as rowsOf() reads it
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("top");    // the record in the top row after
    QTest::addColumn<QString>("state");  // the table's state after
    const auto keys = [](const char* script) { return QString(script).split(' '); };
    QTest::newRow("Down") << false << 0 << keys("Down") << "1" << 0 << "0"
                          << "browse";
    QTest::newRow("Up on the first record") << false << 0 << keys("Up") << "0" << 0 << "0"
                                            << "browse";
    QTest::newRow("PgDown") << false << 0 << keys("PgDown") << "P" << 0 << "1"
                            << "browse";
    QTest::newRow("PgDown twice") << false << 0 << keys("PgDown PgDown") << "2P" << 0 << "P+1"
                                  << "browse";
    QTest::newRow("PgUp") << false << 0 << keys("PgDown PgDown PgUp") << "P" << 0 << "P"
                          << "browse";
    QTest::newRow("PgUp from the middle")
        << false << 1000 << keys("PgUp") << "1000-P" << 0 << "1000-P"
        << "browse";
    QTest::newRow("Ctrl+End") << false << 0 << keys("Ctrl+End") << "N-1" << 1 << "N-P"
                              << "browse";
    QTest::newRow("PgDown at the end")
        << false << 0 << keys("Ctrl+End PgDown") << "N-1" << 1 << "N-P"
        << "browse";
    QTest::newRow("Up from the last record")
        << false << 0 << keys("Ctrl+End Up") << "N-2" << 1 << "N-P"
        << "browse";
    QTest::newRow("Ctrl+Home") << false << 0 << keys("Ctrl+End Ctrl+Home") << "0" << 0 << "0"
                               << "browse";
    QTest::newRow("End stays on the record")
        << false << 1000 << keys("End") << "1000" << 1 << "1001-P"
        << "browse";
    QTest::newRow("Home stays on the record")
        << false << 1000 << keys("End Home") << "1000" << 0 << "1001-P"
        << "browse";
    QTest::newRow("Tab") << false << 0 << keys("Tab") << "0" << 1 << "0"
                         << "browse";
    QTest::newRow("Tab past the row's end") << false << 0 << keys("Tab Tab") << "1" << 0 << "0"
                                            << "browse";
    QTest::newRow("Tab past the last record")
        << false << 0 << keys("Ctrl+End Tab") << "0" << 0 << "0"
        << "browse";
    QTest::newRow("Shift+Tab from the first record")
        << false << 0 << keys("Shift+Tab") << "N-1" << 1 << "N-P"
        << "browse";
    QTest::newRow("the wheel") << false << 0 << keys("wheel:down") << "0" << 0 << "3"
                               << "browse";
    QTest::newRow("the wheel and back")
        << false << 0 << keys("wheel:down wheel:up") << "0" << 0 << "0"
        << "browse";
    QTest::newRow("the wheel twice and back once")
        << false << 0 << keys("wheel:down wheel:down wheel:up") << "0" << 0 << "3"
        << "browse";
    QTest::newRow("the wheel at the end")
        << false << 0 << keys("Ctrl+End wheel:down") << "N-1" << 1 << "N-P"
        << "browse";
    QTest::newRow("the wheel up from the end")
        << false << 0 << keys("Ctrl+End wheel:up") << "N-1" << 1 << "N-P-3"
        << "browse";
    QTest::newRow("the scroll bar's arrow") << false << 0 << keys("bar:arrow") << "0" << 0 << "1"
                                            << "browse";
    QTest::newRow("the scroll bar's upper arrow")
        << false << 0 << keys("Ctrl+End bar:arrowup") << "N-1" << 1 << "N-P-1"
        << "browse";
    QTest::newRow("the scroll bar's page") << false << 0 << keys("bar:page") << "0" << 0 << "P"
                                           << "browse";
    QTest::newRow("Down after the wheel")
        << false << 0 << keys("wheel:down wheel:down Down") << "1" << 0 << "1"
        << "browse";
    QTest::newRow("PgDown after pages of the scroll bar")
        << false << 0 << keys("bar:page bar:page bar:page PgDown") << "P" << 0 << "P"
        << "browse";
    QTest::newRow("Up after a page of the scroll bar")
        << false << 1000 << keys("bar:page Up") << "999" << 0 << "999"
        << "browse";
    QTest::newRow("End after a page of the scroll bar")
        << false << 0 << keys("bar:page End") << "0" << 1 << "0"
        << "browse";
    QTest::newRow("a click after a scroll")
        << false << 0 << keys("bar:page click:P+2") << "P+2" << 0 << "P"
        << "browse";
    QTest::newRow("editable: Down") << true << 0 << keys("Down") << "1" << 0 << "0"
                                    << "browse";
    QTest::newRow("editable: Down on the last record appends")
        << true << 0 << keys("Ctrl+End Down") << "N" << 1 << "N+1-P"
        << "insert";
    QTest::newRow("editable: Up after a scroll")
        << true << 1000 << keys("bar:page Up") << "999" << 0 << "999"
        << "browse";
    QTest::newRow("editable: Down after a scroll")
        << true << 0 << keys("bar:page bar:page Down") << "1" << 0 << "1"
        << "browse";
    QTest::newRow("editable: Insert after a scroll")
        << true << 0 << keys("bar:page Ins") << "0" << 0 << "0"
        << "insert";
    QTest::newRow("editable: Tab after a scroll")
        << true << 0 << keys("bar:page Tab") << "0" << 1 << "0"
        << "browse";
    QTest::newRow("editable: PgDown") << true << 0 << keys("PgDown") << "P" << 0 << "1"
                                      << "browse";
    QTest::newRow("editable: PgDown after pages of the scroll bar")
        << true << 0 << keys("bar:page bar:page bar:page PgDown") << "P" << 0 << "P"
        << "browse";
    QTest::newRow("editable: typing after a scroll")
        << true << 1000 << keys("bar:page type:7") << "1000" << 0 << "1000"
        << "edit";
    QTest::newRow("editable: Escape after a scroll")
        << true << 0 << keys("type:7 bar:page Esc") << "0" << 0 << "0"
        << "browse";
    QTest::newRow("editable: F2 after a scroll")
        << true << 0 << keys("bar:page F2") << "0" << 0 << "0"
        << "browse";
    QTest::newRow("editable: a click after a scroll")
        << true << 0 << keys("bar:page click:P+1") << "P+1" << 0 << "P"
        << "browse";
}

// Each step leaves the window where the scroll bar says, with the current record marked while
// in sight and nothing marked while not; the keys move from the current record.
void TestDBGrid::scrolling() {
    QFETCH(bool, editable);
    QFETCH(int, start);
    QFETCH(QStringList, script);
    QFETCH(QString, row);
    QFETCH(int, column);
    QFETCH(QString, top);
    QFETCH(QString, state);
    Fixture f(manyCrimes(), {"Kod", "Suc"});
    f.grid->setEditable(editable);
    QVERIFY(f.ready());
    const int records = f.records();
    f.table->moveToRow(start);
    QCOMPARE(f.grid->topRecord(), start < f.page() ? 0 : start + 1 - f.page());
    DialogAnswerer unexpected([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    for (const QString& token : script) {
        f.step(token);
        f.checkWindow();
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(token));
        QCOMPARE(f.marks(), f.marksOfCurrent(std::max(f.grid->currentIndex().column(), 0)));
    }
    QVERIFY2(!unexpected.answered(), qPrintable(unexpected.text()));
    QCOMPARE(f.table->currentRow(), rowsOf(row, records, f.page()));
    QCOMPARE(f.grid->topRecord(), rowsOf(top, records, f.page()));
    QCOMPARE(f.marks(), f.marksOfCurrent(column));
    QCOMPARE(stateName(f.table->state()), state);
}

// Dragging the handle scrolls through the records without moving the table; the next key moves
// from the current record.
void TestDBGrid::draggingTheScrollBar() {
    Fixture f(manyCrimes());
    f.grid->setEditable(false);
    QVERIFY(f.ready());
    QScrollBar* bar = f.bar();
    const QPoint handle = pointOf(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QTest::mouseMove(bar, QPoint(handle.x(), bar->height() / 2));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.x(), bar->height() / 2));
    f.checkWindow();
    QVERIFY2(f.grid->topRecord() > f.records() / 4 && f.grid->topRecord() < f.records() * 3 / 4,
             qPrintable(QString::number(f.grid->topRecord())));
    QCOMPARE(f.table->currentRow(), 0);
    QCOMPARE(f.marks(), QStringList());
    f.step("Down");
    QCOMPARE(f.table->currentRow(), 1);
    QCOMPARE(f.grid->topRecord(), 1);
    QCOMPARE(f.marks(), f.marksOfCurrent(0));
}

void TestDBGrid::typedTextThroughAScroll_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("cell");   // the editor's text after the script, "-" when closed
    QTest::addColumn<QString>("field");  // the field's text after the script
    const auto keys = [](const char* script) { return QString(script).split(' '); };
    QTest::newRow("the record out of sight and back") << 0 << keys("type:X wheel:down") << "-"
                                                      << "X";
    QTest::newRow("the record out of sight and back by the wheel")
        << 0 << keys("type:X wheel:down wheel:up") << "-"
        << "X";
    QTest::newRow("the record out of sight by the scroll bar")
        << 0 << keys("type:X bar:page") << "-"
        << "X";
    QTest::newRow("the editor goes with its record") << 5 << keys("type:X wheel:down") << "X"
                                                     << "Suç 5";
    QTest::newRow("the editor goes with its record and back")
        << 5 << keys("type:X wheel:down wheel:up") << "X"
        << "Suç 5";
}

// Text typed into a cell is never lost to a scroll, and no editor stays over another record:
// it goes with its record while in sight, and hands its text to the field when its record
// leaves. Down then posts the text to the record it was typed into.
void TestDBGrid::typedTextThroughAScroll() {
    QFETCH(int, start);
    QFETCH(QStringList, script);
    QFETCH(QString, cell);
    QFETCH(QString, field);
    Fixture f(manyCrimes());
    QVERIFY(f.ready());
    f.table->moveToRow(start);
    for (const QString& token : script) {
        f.step(token);
        f.checkWindow();
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(token));
    }
    QCOMPARE(f.cell(), cell);
    QCOMPARE(f.table->fieldByName("Suc")->text(), field);
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.table->currentRow(), start);
    f.step("Down");
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.table->currentRow(), start + 1);
    QCOMPARE(f.stored()[start], "X");
    QCOMPARE(f.stored()[start + 1], QString("Suç %1").arg(start + 1));
}

// A number the field refuses keeps its record in sight: the scroll that would take it away
// shows the error and leaves the grid where it was, the text in the cell.
void TestDBGrid::refusedTextKeepsTheWindow() {
    Fixture f(manyCrimes(), {"Kod"});
    QVERIFY(f.ready());
    f.step("type:1e");
    {
        auto error = DialogAnswerer::pressing("OK");
        f.step("wheel:down");
        QVERIFY(error.answered());
        QCOMPARE(error.text(), "'1e' is not a valid floating point value for field 'Kod'");
    }
    f.checkWindow();
    QCOMPARE(f.grid->topRecord(), 0);
    QCOMPARE(f.cell(), "1e");
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.marks(), f.marksOfCurrent(0));
    f.window.activateWindow();  // back from the error box
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.step("Backspace");
    f.step("wheel:down");
    f.checkWindow();
    QCOMPARE(f.grid->topRecord(), 3);
    QCOMPARE(f.cell(), "-");
    QCOMPARE(f.table->fieldByName("Kod")->asFloat(), 1.0);
}

void TestDBGrid::filterWhileScrolledToTheEnd_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("records");
    for (const char* how : {"Ctrl+End", "bar:end"}) {
        QTest::addRow("%s, more records than rows", how) << how << "[Suc]='Suç 2*'" << 1111;
        QTest::addRow("%s, one record", how) << how << "[Suc]='Suç 2999'" << 1;
        QTest::addRow("%s, none", how) << how << "[Suc]='X*'" << 0;
    }
}

// A filter that leaves fewer records keeps the window in range and shows the table's record.
void TestDBGrid::filterWhileScrolledToTheEnd() {
    QFETCH(QString, how);
    QFETCH(QString, filter);
    QFETCH(int, records);
    Fixture f(manyCrimes());
    f.grid->setEditable(false);
    QVERIFY(f.ready());
    if (how == "bar:end")
        f.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    else
        f.step(how);
    QCOMPARE(f.grid->topRecord(), f.records() - f.page());
    f.table->setFilter(filter);
    f.table->setFiltered(true);
    QCOMPARE(f.records(), records);
    f.checkWindow();
    QVERIFY(f.grid->topRecord() <= std::max(records - f.page(), 0));
    QCOMPARE(f.marks(), f.marksOfCurrent(0));
    if (records > 0) QVERIFY(!f.marks().isEmpty());
    f.table->setFiltered(false);
    f.checkWindow();
    QCOMPARE(f.marks(), f.marksOfCurrent(0));
    QVERIFY(!f.marks().isEmpty());
}

// Qt still scrolls sideways to the current column, and the rows stay.
void TestDBGrid::columnScrolledIntoSight() {
    Fixture f(manyCrimes(), {"Kod", "Suc"});
    f.grid->setEditable(false);
    f.window.resize(150, 300);
    QVERIFY(f.ready());
    f.table->moveToRow(1000);
    const int top = f.grid->topRecord();
    f.step("Tab");
    QCOMPARE(f.grid->currentIndex().column(), 1);
    QVERIFY(f.grid->horizontalScrollBar()->value() > 0);
    QVERIFY(f.grid->viewport()->rect().intersects(f.grid->visualRect(f.grid->currentIndex())));
    f.checkWindow();
    QCOMPARE(f.grid->topRecord(), top);
    QCOMPARE(f.marks(), f.marksOfCurrent(1));
}

void TestDBGrid::resize_data() {
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("height");   // the window's new height
    QTest::addColumn<QString>("top");  // the record in the top row after, P the new page
    QTest::newRow("taller at the top") << "0" << 500 << "0";
    QTest::newRow("taller in the middle") << "1000" << 500 << "1001-p";
    QTest::newRow("taller at the end") << "N-1" << 500 << "N-P";
    QTest::newRow("shorter in the middle") << "1000" << 200 << "1001-p";
    QTest::newRow("shorter at the end") << "N-1" << 200 << "N-p";
}

// The window holds as many rows as the grid shows; its top stays, moved back at the end so
// that the last rows fill the grid.
void TestDBGrid::resize() {
    QFETCH(QString, at);
    QFETCH(int, height);
    QFETCH(QString, top);
    Fixture f(manyCrimes());
    f.grid->setEditable(false);
    QVERIFY(f.ready());
    const int before = f.page();
    f.table->moveToRow(rowsOf(at, f.records(), before));
    f.window.resize(f.window.width(), height);
    QTRY_VERIFY(f.page() != before);
    f.checkWindow();
    // P is the new page, p the one before.
    QString expected = top;
    expected.replace("p", QString::number(before));
    QCOMPARE(f.grid->topRecord(), rowsOf(expected, f.records(), f.page()));
    QCOMPARE(f.marks(), f.marksOfCurrent(0));
}

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
