// The navigator bar over a crime table: which buttons are enabled in each state of the table,
// what each button does, the delete question answered from the test, and the hand-over of
// typed text before the actions that settle the record.
#include "BoundWindow.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "DialogAnswerer.h"
#include "EDatabaseError.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using State = Table::State;
using B = NavigatorButton;

namespace {

// This order is shared by several checks. It gives the positions in the string built by enabled(),
// the index into the expected object names, and the left-to-right order on the bar. A reordering
// here changes the meaning of every expected bit string.
constexpr B kButtons[] = {B::First,  B::Prior, B::Next, B::Last,  B::Insert,
                          B::Delete, B::Edit,  B::Post, B::Cancel};

// A shown window with the bar and an edit box bound to a crime table.
struct Fixture : BoundWindow {
    // The bar and the edit box hang on the same source, so a button can affect text that is still
    // only in the edit box. An empty list adds no rows and gives a table with no current record.
    explicit Fixture(const QStringList& crimes) : BoundWindow(QBoxLayout::TopToBottom) {
        if (!crimes.isEmpty()) db.addCrimes(crimes);
        bind(db.openCrimeTable());
        bar = add(new DBNavigator);
        bar->setDataSource(&source);
        edit = add(new DBEdit);
        edit->setDataSource(&source);
        edit->setDataField("Suc");
        show();
    }

    QToolButton* button(B which) const { return bar->button(which); }
    // QAbstractButton::click() does nothing on a disabled button, so a step that relies on a
    // disabled button leaves the table as it was. It also sends no mouse event and moves no focus,
    // which the typed-text tests depend on.
    void click(B which) const { button(which)->click(); }

    // One character per button in kButtons order, 1 for enabled. For example "000010100" means
    // that only Insert (position 4) and Edit (position 6) can be used.
    QString enabled() const {
        QString bits;
        for (B b : kButtons) bits += button(b)->isEnabled() ? '1' : '0';
        return bits;
    }

    QString suc() const { return table->fieldByName("Suc")->text(); }

    DBNavigator* bar = nullptr;
    DBEdit* edit = nullptr;
};

// Rows 0, 1 and 2. Row 1 is the usual starting point because it has a neighbour on both sides.
const QStringList kThree = {"Hırsızlık", "Soygun", "Şantaj"};

}  // namespace

// Tests with a _data slot run once per row there. Each builds a fresh Fixture, so deletions and
// edits never reach the next case.
class TestDBNavigator : public QObject {
    Q_OBJECT

private slots:
    void buttonsShowPicturesOnly();
    void enableRules_data();
    void enableRules();
    void followsNoticesFromElsewhere();
    void eachButtonActs_data();
    void eachButtonActs();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void typedTextIsHandedOverBeforeSettling_data();
    void typedTextIsHandedOverBeforeSettling();
    void refusalsPropagateFromTheClick();
};

void TestDBNavigator::buttonsShowPicturesOnly() {
    Fixture f(kThree);
    const QStringList names = {"first",  "prior", "next", "last",  "insert",
                               "delete", "edit",  "post", "cancel"};
    QList<QToolButton*> inOrder = f.bar->findChildren<QToolButton*>();
    // Counting the children first makes sure the bar has no button beyond those named in kButtons,
    // which the loop below would not notice.
    QCOMPARE(inOrder.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QToolButton* b = f.button(kButtons[i]);
        QCOMPARE(b->objectName(), names[i]);
        QCOMPARE(b->text(), QString());
        QCOMPARE(b->toolTip(), QString());
        QVERIFY(!b->icon().isNull());
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // A button that took focus on a mouse click would pull it out of the edit box the user is
        // typing in.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        // Positions come from the layout, so this comparison needs the window the fixture has
        // already shown.
        if (i > 0) QVERIFY(b->x() > f.button(kButtons[i - 1])->x());
    }
    // The pictures differ from one another.
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            QVERIFY(f.button(kButtons[i])->icon().pixmap(16).toImage() !=
                    f.button(kButtons[j])->icon().pixmap(16).toImage());
}

// Each row gives the crimes, the steps separated by blanks, and the expected bits. First and Prior
// depend on the begin flag, Next and Last on the end flag, and not on the row number, so the same
// row can give different results according to how it was reached.
void TestDBNavigator::enableRules_data() {
    QTest::addColumn<QStringList>("crimes");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("enabled");  // first prior next last insert delete edit post cancel

    const QStringList none;
    QTest::newRow("no table") << kThree << "detach"
                              << "000000000";
    QTest::newRow("closed") << kThree << "close"
                            << "000000000";
    QTest::newRow("empty") << none << ""
                           << "000010100";
    QTest::newRow("just opened: at the first") << kThree << ""
                                               << "001111100";
    QTest::newRow("in the middle") << kThree << "row1"
                                   << "111111100";
    QTest::newRow("at the last") << kThree << "last"
                                 << "110011100";
    // Arriving on the last record with Next does not yet set the end flag, so Next stays enabled.
    // Only the second Next, which finds nothing further, turns it and Last off, as the following
    // row shows. last() sets the flag at once.
    QTest::newRow("next onto the last") << kThree << "row1 next"
                                        << "111111100";
    QTest::newRow("next at the last") << kThree << "row1 next next"
                                      << "110011100";
    // The same rule at the other end: Prior onto row 0 leaves First and Prior enabled, and another
    // Prior disables them.
    QTest::newRow("prior onto the first") << kThree << "row1 prior"
                                          << "111111100";
    QTest::newRow("prior at the first") << kThree << "row1 prior prior"
                                        << "001111100";
    QTest::newRow("first") << kThree << "row1 first"
                           << "001111100";
    QTest::newRow("only record") << QStringList({"Soygun"}) << ""
                                 << "001111100";
    // Trying to move past the end sets the end flag and clears the begin flag.
    QTest::newRow("next at the only record") << QStringList({"Soygun"}) << "next"
                                             << "110011100";
    QTest::newRow("next then prior at the only record") << QStringList({"Soygun"}) << "next prior"
                                                        << "001111100";
    // While a change is pending Post and Cancel come on and Edit goes off. Moving, Insert and
    // Delete stay available.
    QTest::newRow("editing") << kThree << "row1 edit"
                             << "111111011";
    QTest::newRow("inserting") << kThree << "row1 insert"
                               << "111111011";
    // A pending new record in an empty table is at neither end as far as the flags go, so all four
    // moving buttons are enabled although there is nowhere to move to.
    QTest::newRow("inserting into an empty table") << none << "insert"
                                                   << "111111011";
    QTest::newRow("edit on an empty table inserts") << none << "edit"
                                                    << "111111011";
    QTest::newRow("after post") << kThree << "row1 edit post"
                                << "111111100";
    QTest::newRow("after cancel of an insert") << kThree << "row1 insert cancel"
                                               << "111111100";
    QTest::newRow("after deleting the only record") << QStringList({"Soygun"}) << "delete"
                                                    << "000010100";
}

// Steps that test a button go through click(). The others act on the table or source directly, and
// "delete" does so to avoid the question box, which would wait for an answer.
void TestDBNavigator::enableRules() {
    QFETCH(QStringList, crimes);
    QFETCH(QString, steps);
    QFETCH(QString, enabled);
    Fixture f(crimes);
    // Skipping empty parts matters for the rows with no steps: splitting an empty string would
    // otherwise give one empty step and end in the unknown-step failure.
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "detach")
            f.source.setDataSet(nullptr);
        else if (step == "close")
            f.table->close();
        else if (step == "row1")
            f.table->moveToRow(1);
        else if (step == "last")
            f.table->last();
        else if (step == "next")
            f.click(B::Next);
        else if (step == "prior")
            f.click(B::Prior);
        else if (step == "first")
            f.click(B::First);
        else if (step == "edit")
            f.click(B::Edit);
        else if (step == "insert")
            f.click(B::Insert);
        else if (step == "post") {
            // The text is set first so that Post has a real change to store.
            f.table->fieldByName("Suc")->setText("Gasp");
            f.click(B::Post);
        } else if (step == "cancel")
            f.click(B::Cancel);
        else if (step == "delete")
            f.table->deleteRecord();
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(f.enabled(), enabled);
}

// No button is clicked here: every change comes from the table or the source, so the bar can only
// be right if it listens to them. Editing on the first record gives "001111011", the
// pending-change pattern with First and Prior still off.
void TestDBNavigator::followsNoticesFromElsewhere() {
    Fixture f(kThree);
    QCOMPARE(f.enabled(), QString("001111100"));
    f.table->edit();
    QCOMPARE(f.enabled(), QString("001111011"));
    f.table->cancel();
    f.table->last();
    QCOMPARE(f.enabled(), QString("110011100"));
    f.table->close();
    QCOMPARE(f.enabled(), QString("000000000"));
    f.table->open();
    QCOMPARE(f.enabled(), QString("001111100"));
    TestDatabase other;
    auto empty = other.openCrimeTable();
    f.source.setDataSet(empty.get());
    QCOMPARE(f.enabled(), QString("000010100"));
    // The source still has an open table at this point. The bar must go dark because it has lost
    // the source itself.
    f.bar->setDataSource(nullptr);
    QCOMPARE(f.enabled(), QString("000000000"));
}

// Enum values travel as int and are cast back in the test. The rows column counts a pending new
// record too, which is why Insert expects 4 rows and an empty name.
void TestDBNavigator::eachButtonActs_data() {
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<QString>("before");  // edit or insert, with Suc set to changed
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("suc");

    const int browse = int(State::Browse);
    QTest::newRow("first") << 2 << ""
                           << "" << int(B::First) << 0 << browse << 3 << "Hırsızlık";
    QTest::newRow("prior") << 2 << ""
                           << "" << int(B::Prior) << 1 << browse << 3 << "Soygun";
    QTest::newRow("next") << 0 << ""
                          << "" << int(B::Next) << 1 << browse << 3 << "Soygun";
    QTest::newRow("last") << 0 << ""
                          << "" << int(B::Last) << 2 << browse << 3 << "Şantaj";
    // The new record takes row 1 and pushes Soygun down, so the current row number is unchanged
    // while the count grows.
    QTest::newRow("insert before the current")
        << 1 << ""
        << "" << int(B::Insert) << 1 << int(State::Insert) << 4 << "";
    QTest::newRow("edit") << 1 << ""
                          << "" << int(B::Edit) << 1 << int(State::Edit) << 3 << "Soygun";
    QTest::newRow("post a change") << 1 << "edit"
                                   << "Gasp" << int(B::Post) << 1 << browse << 3 << "Gasp";
    QTest::newRow("post a new record") << 1 << "insert"
                                       << "Gasp" << int(B::Post) << 1 << browse << 4 << "Gasp";
    QTest::newRow("cancel a change") << 1 << "edit"
                                     << "Gasp" << int(B::Cancel) << 1 << browse << 3 << "Soygun";
    // Dropping the new record must bring the cursor back to the record it was inserted before, so
    // row 1 is Soygun again.
    QTest::newRow("cancel a new record")
        << 1 << "insert"
        << "Gasp" << int(B::Cancel) << 1 << browse << 3 << "Soygun";
}

void TestDBNavigator::eachButtonActs() {
    QFETCH(int, fromRow);
    QFETCH(QString, before);
    QFETCH(QString, changed);
    QFETCH(int, button);
    QFETCH(int, row);
    QFETCH(int, state);
    QFETCH(int, rows);
    QFETCH(QString, suc);
    Fixture f(kThree);
    f.table->moveToRow(fromRow);
    if (before == "edit") f.table->edit();
    if (before == "insert") f.table->insert();
    if (!changed.isEmpty()) f.table->fieldByName("Suc")->setText(changed);
    f.click(B(button));
    QCOMPARE(f.table->currentRow(), row);
    QCOMPARE(int(f.table->state()), state);
    QCOMPARE(f.table->rowCount(), rows);
    QCOMPARE(f.suc(), suc);
    QCOMPARE(f.edit->text(), suc);
    // Compared only in Browse, when no change is pending: a second table on the same data must
    // then count the same records.
    if (f.table->state() == State::Browse)
        QCOMPARE(f.db.openCrimeTable()->recordCount(), f.table->recordCount());
}

void TestDBNavigator::deleteAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("OK deletes") << "OK" << QStringList({"Hırsızlık", "Şantaj"});
    QTest::newRow("Cancel keeps") << "Cancel" << kThree;
}

// The click does not return until the question is answered, so the answerer has to exist
// beforehand. It copies what the box shows into local variables, and these are compared once the
// click is over.
void TestDBNavigator::deleteAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    Fixture f(kThree);
    f.table->moveToRow(1);
    QString title, text, buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPoint centre, screenCentre;
    DialogAnswerer answerer([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // On failure this leaves only the lambda, not the test. The values then stay empty and the
        // comparisons after the click fail.
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons()) buttons += b->text() + ';';
        centre = box->frameGeometry().center();
        screenCentre = box->screen()->availableGeometry().center();
        // Choosing the answer closes the box, so its texts and position are read before this loop.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answer) b->click();
    });
    f.click(B::Delete);
    QCOMPARE(title, QString("Confirm"));
    QCOMPARE(text, QString("Delete record?"));
    QCOMPARE(icon, QMessageBox::Question);
    // The platform's dialog style decides which button comes first, so both orders are accepted.
    QVERIFY(buttons == "OK;Cancel;" || buttons == "Cancel;OK;");
    // Halving odd widths and heights rounds the centres, hence the small tolerance in place of an
    // exact match.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QString("box centre %1,%2, screen centre %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    QStringList names;
    Field* suc = f.table->fieldByName("Suc");
    // Walks with the same first, eof and next calls a program would use, which checks the order
    // left behind as well as the count.
    for (f.table->first(); !f.table->eof(); f.table->next()) names << suc->text();
    QCOMPARE(names, left);
    QCOMPARE(f.db.openCrimeTable()->recordCount(), left.size());
}

// All cases start on row 1, so the expected rows are that row's neighbours or the ends. Insert
// expects row 1 because the new record goes in before the current one.
void TestDBNavigator::typedTextIsHandedOverBeforeSettling_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("row");

    QTest::newRow("post") << int(B::Post) << 1;
    QTest::newRow("next") << int(B::Next) << 2;
    QTest::newRow("prior") << int(B::Prior) << 0;
    QTest::newRow("first") << int(B::First) << 0;
    QTest::newRow("last") << int(B::Last) << 2;
    QTest::newRow("insert") << int(B::Insert) << 1;
}

void TestDBNavigator::typedTextIsHandedOverBeforeSettling() {
    QFETCH(int, button);
    QFETCH(int, row);
    Fixture f(kThree);
    f.table->moveToRow(1);
    // Without an active window setFocus() would not give the box real keyboard focus, and the
    // hasFocus() check below would fail.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.edit->setFocus();
    // Puts the cursor at the end without selecting, so the keys extend "Soygun" to "Soygun ve
    // Gasp" and do not replace it.
    f.edit->end(false);
    QTest::keyClicks(f.edit, " ve Gasp");
    f.click(B(button));
    // Focus never left the box, so the text cannot have been stored by a focus change: the
    // button's action must have asked for it.
    QVERIFY(f.edit->hasFocus());
    QCOMPARE(f.table->currentRow(), row);
    auto stored = f.db.openCrimeTable();
    // Row 1 is right for every button, Insert included: the new record is still pending in the
    // first table, so in the stored data Soygun has not been pushed down.
    stored->moveToRow(1);
    QCOMPARE(stored->fieldByName("Suc")->text(), QString("Soygun ve Gasp"));
}

void TestDBNavigator::refusalsPropagateFromTheClick() {
    Fixture f(kThree);
    // Kod takes numbers, so "1e" can be typed as the start of one but cannot be converted when the
    // text is handed over.
    f.edit->setDataField("Kod");
    f.table->moveToRow(1);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.edit->setFocus();
    QTest::keyClicks(f.edit, "1e");
    const QString refusal = "'1e' is not a valid floating point value for field 'Kod'";
    QCOMPARE(errorShownBy([&] { f.click(B::Post); }), refusal);
    QCOMPARE(f.table->state(), State::Edit);
    // Next has to settle the record before it moves, so it meets the same refusal as Post. The
    // cursor, the Edit state and the typed text must all survive, leaving the user able to correct
    // the entry.
    QCOMPARE(errorShownBy([&] { f.click(B::Next); }), refusal);
    QCOMPARE(f.table->currentRow(), 1);
    QCOMPARE(f.edit->text(), QString("1e"));
    QCOMPARE(f.enabled(), QString("111111011"));
    // Cancel hands nothing over and drops the change.
    f.click(B::Cancel);
    QCOMPARE(f.table->state(), State::Browse);
    // The text returns to what the record holds, and no Kod was given for these crimes, so the box
    // is empty.
    QCOMPARE(f.edit->text(), QString());
    // The engine's own refusal comes through as well.
    auto remover = f.db.openCrimeTable();
    // The second table deletes the record that f.table then stands on. Nothing was typed this
    // time, so the error comes from starting the edit itself and not from converting text.
    remover->moveToRow(1);
    remover->deleteRecord();
    f.table->setFiltered(false);
    f.table->moveToRow(1);
    QCOMPARE(errorShownBy([&] { f.click(B::Edit); }),
             QString("Table1: Couldn't perform the edit because another user deleted the record."));
}

QTEST_MAIN(TestDBNavigator)
#include "tst_dbnavigator.moc"
