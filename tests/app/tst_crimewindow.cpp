// The crime definitions window "Suç Tanımları" in the program's window set: its frame, size
// and controls, its first placement over the main window and later where the user left it,
// the menu item that opens it modally, the bar's enable rules against the window's table,
// adding crimes, closing with a pending change, and the window of a crime table that could not
// be opened. The window is opened as the user opens it, from the menu, and closed from the
// test; keys go to the focused widget.
#include "DialogAnswerer.h"
#include "TestDatabase.h"
#include "TestProgram.h"

#include "Alias.h"
#include "Application.h"
#include "Program.h"
#include "TableDefs.h"
#include "Ui.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit6.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using State = Table::State;
using B = NavigatorButton;

namespace {

constexpr B kButtons[] = {B::First,  B::Prior, B::Next, B::Last,  B::Insert,
                          B::Delete, B::Edit,  B::Post, B::Cancel};

// A database of its own with the given crimes, the alias pointing at it, and the window set.
class Program : public TestProgram {
public:
    explicit Program(const QStringList& crimes = {}, bool withCrimeTable = true,
                     const QList<TestDatabase::Values>& records = {}) {
        if (!crimes.isEmpty()) db().addCrimes(crimes);
        if (!records.isEmpty()) db().addRecords(records);
        if (!withCrimeTable) QFile::remove(db().crimeFile());
    }

    // The crime names and codes in the table file, in stored order; "-" for no code.
    QStringList stored() const {
        QStringList rows;
        std::unique_ptr<Table> t = db().openCrimeTable();
        for (t->first(); !t->eof(); t->next()) {
            Field* kod = t->fieldByName("Kod");
            rows << t->fieldByName("Suc")->text() + "/" + (kod->isNull() ? "-" : kod->text());
        }
        return rows;
    }
};

// Opens the crime window from the menu and, once it is the active modal window, runs body in
// it, then closes it. False when the window never came up.
bool inCrimeWindow(const std::function<void()>& body) {
    bool ran = false;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const bool up = QApplication::activeModalWidget() == Form6 && Form6->isVisible() &&
                        QApplication::activeWindow() == Form6;
        if (!up && ++ticks < 500) return;
        timer.stop();
        if (up) {
            ran = true;
            body();
        }
        Form6->close();
    });
    timer.start();
    Form1->SuTanmlar1->trigger();
    return ran;
}

QString enabledButtons() {
    QString bits;
    for (B b : kButtons) bits += Form6->DBNavigator1->button(b)->isEnabled() ? '1' : '0';
    return bits;
}

// One step in the window: a key as QKeySequence names it, sent to the focused widget;
// "type:text" typed into it; "bar:name" a click on the bar's button of that name.
void step(const QString& token) {
    if (token.startsWith("type:")) {
        for (QChar c : token.mid(5)) {
            const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128
                                    ? Qt::Key(c.toUpper().unicode())
                                    : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(c),
                                Qt::NoModifier);
        }
    } else if (token.startsWith("bar:")) {
        Form6->DBNavigator1->findChild<QToolButton*>(token.mid(4))->click();
    } else {
        const QKeyCombination key = QKeySequence(token)[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }
}

void steps(const QStringList& tokens) {
    for (const QString& token : tokens) step(token);
}

}  // namespace

class TestCrimeWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void windowAndControls();
    void firstPlacementOverMainWindow_data();
    void firstPlacementOverMainWindow();
    void laterWhereTheUserLeftIt();
    void menuItemOpensModally();
    void navigatorEnableRules_data();
    void navigatorEnableRules();
    void addedCrimesHaveNoCode_data();
    void addedCrimesHaveNoCode();
    void escapeKeepsWindowOpen();
    void closingKeepsPendingChange_data();
    void closingKeepsPendingChange();
    void crimeTableMissing();
    void entryWindowLeavesTheCrimeCursorAlone_data();
    void entryWindowLeavesTheCrimeCursorAlone();
};

void TestCrimeWindow::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestCrimeWindow::init() {
    QFile::remove(TForm1::settingsFilePath());
}

void TestCrimeWindow::windowAndControls() {
    Program p({"Hırsızlık"});
    p.start();
    QCOMPARE(Form6->windowTitle(), "Suç Tanımları");
    QCOMPARE(Form6->size(), QSize(306, 314));
    QCOMPARE(Form6->minimumSize(), Form6->maximumSize());  // a fixed frame
    const Qt::WindowFlags flags = Form6->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
    QCOMPARE(Form6->DataSource1->dataSet(), Form6->Table1);
    QCOMPARE(Form6->Table1->tableName(), "SucData.db");
    QCOMPARE(Form6->Table1->databaseName(), "Tovek2002");
    QVERIFY(Form6->Table1->active());

    QRect bar, grid;
    QVERIFY(inCrimeWindow([&] {
        bar = Form6->DBNavigator1->geometry();
        grid = Form6->DBGrid1->geometry();
    }));
    QCOMPARE(bar, QRect(0, 0, 306, 25));
    QCOMPARE(grid, QRect(0, 25, 306, 289));

    DBGrid* g = Form6->DBGrid1;
    QCOMPARE(g->dataSource(), Form6->DataSource1);
    QCOMPARE(Form6->DBNavigator1->dataSource(), Form6->DataSource1);
    QCOMPARE(g->gridModel()->columnCount(), 1);
    QCOMPARE(g->gridModel()->columns()[0].field, "Suc");
    QCOMPARE(g->gridModel()->headerData(0, Qt::Horizontal).toString(), "Suçlar");
    const QFont title = g->gridModel()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>();
    QCOMPARE(title.family(), ui::fontFamily("Tahoma"));
    QVERIFY(title.bold());
    QCOMPARE(title.pixelSize(), 11);
    QCOMPARE(g->columnWidth(0), 48 * g->fontMetrics().horizontalAdvance('0') + 4);
    QVERIFY(!g->horizontalHeader()->isHidden());  // the titles
    QVERIFY(!g->verticalHeader()->isHidden());    // the record indicator
    QVERIFY(g->showGrid());
    QCOMPARE(g->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(g->isEditable());
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(!g->confirmDelete());
    QVERIFY(g->tabKeyNavigation());
}

void TestCrimeWindow::firstPlacementOverMainWindow_data() {
    QTest::addColumn<QPoint>("main");
    QTest::addColumn<QPoint>("expected");
    // The main window's frame is 649 x 410; the crime window's frame is its 306 x 314 and the
    // offscreen platform's frame of 2 pixels around it.
    QTest::newRow("centred") << QPoint(100, 10) << QPoint(269, 56);
    QTest::newRow("left of the screen: 0") << QPoint(-300, 200) << QPoint(0, 246);
    QTest::newRow("above the screen: 0") << QPoint(50, -100) << QPoint(219, 0);
}

void TestCrimeWindow::firstPlacementOverMainWindow() {
    QFETCH(QPoint, main);
    QFETCH(QPoint, expected);
    Program p;
    p.start();
    Form1->move(main);
    Form1->show();  // the platform's frames around both windows are what is centred
    QCOMPARE(Form1->frameGeometry().size(), QSize(649, 410));
    QPoint at;
    QVERIFY(inCrimeWindow([&] { at = Form6->pos(); }));
    QCOMPARE(at, expected);
}

void TestCrimeWindow::laterWhereTheUserLeftIt() {
    Program p;
    p.start();
    QVERIFY(inCrimeWindow([] { Form6->move(30, 40); }));
    Form1->move(300, 200);  // no longer decides
    QPoint at;
    QVERIFY(inCrimeWindow([&] { at = Form6->pos(); }));
    QCOMPARE(at, QPoint(30, 40));
}

void TestCrimeWindow::menuItemOpensModally() {
    Program p({"Hırsızlık"});
    p.start();
    Form1->show();
    QCOMPARE(Form1->SuTanmlar1->text(), "Suç Tanımları");
    QVERIFY(Form1->Dier1->actions().contains(Form1->SuTanmlar1));
    bool modal = false, mainBlocked = false;
    QWidget* focus = nullptr;
    QVERIFY(inCrimeWindow([&] {
        modal = Form6->isModal() && Form6->windowModality() == Qt::ApplicationModal;
        mainBlocked = QApplication::activeModalWidget() == Form6 && Form1->isVisible();
        focus = QApplication::focusWidget();
    }));
    QVERIFY(modal);
    QVERIFY(mainBlocked);
    QCOMPARE(focus, Form6->DBGrid1);
    QVERIFY(!Form6->isVisible());  // closing hides it; the window stays
    QVERIFY(Form6->Table1->active());
}

void TestCrimeWindow::navigatorEnableRules_data() {
    QTest::addColumn<QStringList>("crimes");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("enabled");  // first prior next last insert delete edit post cancel
    const QStringList abc{"A", "B", "C"};
    QTest::newRow("opened, on the first row") << abc << QStringList() << "001111100";
    QTest::newRow("Down: in the middle") << abc << QStringList{"Down"} << "111111100";
    QTest::newRow("bar's last") << abc << QStringList{"bar:last"} << "110011100";
    QTest::newRow("bar's next past the end")
        << abc << QStringList{"bar:last", "bar:next"} << "110011100";
    QTest::newRow("typing edits the row") << abc << QStringList{"type:X"} << "001111011";
    QTest::newRow("Insert: a new row") << abc << QStringList{"Ins"} << "111111011";
    QTest::newRow("bar's post") << abc << QStringList{"type:X", "bar:post"} << "001111100";
    QTest::newRow("bar's cancel") << abc << QStringList{"type:X", "bar:cancel"} << "001111100";
    QTest::newRow("Escape twice") << abc << QStringList{"type:X", "Esc", "Esc"} << "001111100";
    QTest::newRow("empty table") << QStringList() << QStringList() << "000010100";
    QTest::newRow("typing into an empty table")
        << QStringList() << QStringList{"type:X"} << "111111011";
    QTest::newRow("the last crime deleted")
        << QStringList{"A"} << QStringList{"Ctrl+Del"} << "000010100";
}

void TestCrimeWindow::navigatorEnableRules() {
    QFETCH(QStringList, crimes);
    QFETCH(QStringList, script);
    QFETCH(QString, enabled);
    Program p(crimes);
    p.start();
    QString bits;
    QVERIFY(inCrimeWindow([&] {
        steps(script);
        bits = enabledButtons();
    }));
    QCOMPARE(bits, enabled);
}

void TestCrimeWindow::addedCrimesHaveNoCode_data() {
    QTest::addColumn<QStringList>("script");
    QTest::newRow("with the grid's keys")
        << QStringList{"Down", "type:Hırsızlık", "Down", "type:Yağma", "Up"};
    QTest::newRow("with the bar") << QStringList{"bar:insert", "type:Hırsızlık", "bar:post",
                                                 "bar:insert", "type:Yağma",     "bar:post"};
}

void TestCrimeWindow::addedCrimesHaveNoCode() {
    QFETCH(QStringList, script);
    Program p({"Dolandırıcılık"});
    p.start();
    QVERIFY(inCrimeWindow([&] { steps(script); }));
    QCOMPARE(Form6->Table1->state(), State::Browse);
    QCOMPARE(p.stored(), QStringList({"Dolandırıcılık/-", "Hırsızlık/-", "Yağma/-"}));
}

void TestCrimeWindow::escapeKeepsWindowOpen() {
    Program p({"A"});
    p.start();
    bool open = false;
    QVERIFY(inCrimeWindow([&] {
        steps({"Esc", "Esc", "type:X", "Esc", "Esc", "Esc"});
        open = Form6->isVisible();
    }));
    QVERIFY(open);
    QCOMPARE(p.stored(), QStringList({"A/-"}));
}

void TestCrimeWindow::closingKeepsPendingChange_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("afterMove");  // the file once the cursor moved
    QTest::newRow("a typed row, posted by the next move")
        << QStringList{"type:X"} << int(State::Edit) << QStringList{"X/-", "B/-"};
    QTest::newRow("a row handed over with Enter")
        << QStringList{"type:X", "Enter"} << int(State::Edit) << QStringList{"X/-", "B/-"};
    QTest::newRow("an untouched new row, dropped by the next move")
        << QStringList{"Ins"} << int(State::Insert) << QStringList{"A/-", "B/-"};
}

void TestCrimeWindow::closingKeepsPendingChange() {
    QFETCH(QStringList, script);
    QFETCH(int, state);
    QFETCH(QStringList, afterMove);
    Program p({"A", "B"});
    p.start();
    QVERIFY(inCrimeWindow([&] { steps(script); }));
    QCOMPARE(int(Form6->Table1->state()), state);
    QCOMPARE(p.stored(), QStringList({"A/-", "B/-"}));  // nothing posted by the closing
    Form6->Table1->next();
    QCOMPARE(Form6->Table1->state(), State::Browse);
    QCOMPARE(p.stored(), afterMove);
}

// The crime table could not be opened: the start-up error is shown, the program goes on, and
// the window shows an empty grid with every bar button disabled; keys do nothing.
void TestCrimeWindow::crimeTableMissing() {
    Program p({}, false);
    {
        auto error = DialogAnswerer::pressing("Tamam");
        p.start();
        QVERIFY(error.answered());
        QCOMPARE(error.text(),
                 QString("Table1: Table file '%1' does not exist.").arg(p.db().crimeFile()));
    }
    int rows = -1;
    QString bits;
    QWidget* modal = nullptr;
    QVERIFY(inCrimeWindow([&] {
        steps({"type:X", "Ins", "Down", "Esc", "Ctrl+Del"});
        rows = Form6->DBGrid1->gridModel()->rowCount();
        bits = enabledButtons();
        modal = QApplication::activeModalWidget();  // no error box over the window
    }));
    QCOMPARE(rows, 0);
    QCOMPARE(bits, "000000000");
    QCOMPARE(modal, Form6);
    QVERIFY(!Form6->Table1->active());
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestCrimeWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crimewindow.moc"

// The entry window's pick list shows a record's crime by moving the crime table's cursor to
// it. Once the entry window has been shown, that must not pull the cursor of the crime window
// away from a row the user is inserting, nor rename the crime the record names.
void TestCrimeWindow::entryWindowLeavesTheCrimeCursorAlone_data() {
    QTest::addColumn<bool>("entryOpen");
    QTest::addColumn<QStringList>("script");
    QTest::newRow("Insert") << false << QStringList{"Down", "Ins", "type:Yeni Suç", "Up"};
    QTest::newRow("the bar's insert")
        << false << QStringList{"Down", "bar:insert", "type:Yeni Suç", "bar:post"};
    QTest::newRow("Down on the last row")
        << false << QStringList{"Down", "Down", "Down", "type:Yeni Suç", "Up"};
    QTest::newRow("Insert, the entry window still open")
        << true << QStringList{"Down", "Ins", "type:Yeni Suç", "Up"};
}

void TestCrimeWindow::entryWindowLeavesTheCrimeCursorAlone() {
    QFETCH(bool, entryOpen);
    QFETCH(QStringList, script);
    Program p({"Hırsızlık", "Yağma", "Dolandırıcılık"}, true,
              {{{"Soyadi", "Kaya"}, {"Sucu", "Hırsızlık"}}});
    p.start();
    Form1->show();
    Form1->Dzenle1->trigger();  // F3
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->DBLookupComboBox1->currentText(), "Hırsızlık");
    if (!entryOpen) {
        Form2->BitBtn2->click();  // "Kapat"
        QVERIFY(!Form2->isVisible());
    }
    QVERIFY(inCrimeWindow([&] { steps(script); }));
    Form6->Table1->first();  // settles whatever the closing left pending
    QCOMPARE(p.stored(), QStringList({"Hırsızlık/-", "Yağma/-", "Dolandırıcılık/-", "Yeni Suç/-"}));
    QCOMPARE(Form5->Table1->fieldByName("Sucu")->text(), "Hırsızlık");
}
