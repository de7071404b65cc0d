// The data-aware combo box with an edit part: the item of the field's text, picking writes at
// once, typed text of any kind is stored when the box is left, and the change signal tells a
// picked item from typing.
#include "BoundWindow.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "DialogAnswerer.h"
#include "EDatabaseError.h"
#include "TestDatabase.h"
#include "TestInput.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using State = Table::State;
using Values = TestDatabase::Values;

namespace {

// The order matters as much as the texts: the tests below write item numbers by hand, Sarı 0, Mavi
// 1, Turuncu 2 and Beyaz 3, and the Down and Up cases start from Mavi because it has a neighbour
// on both sides. Adding a colour at the front or sorting the list would shift those numbers.
// Kırmızı, Yeşil, Gri and Mor must stay out of it, since tests use them as texts without an item.
const QStringList kColours = {"Sarı", "Mavi", "Turuncu", "Beyaz"};

// A shown window with the colour box bound to Renk of a record table, and a plain box that
// takes the focus when the test leaves the colour box.
struct Fixture : BoundWindow {
    // Makes one record per entry of colours, in that order, so that next() walks through them as
    // listed. The items are added before the box is bound; itemsAddedAfterBinding covers the
    // opposite order.
    explicit Fixture(const QStringList& colours) {
        QList<Values> records;
        for (const QString& c : colours)
            records.append({{"Soyadi", "Kaya"}, {"Renk", c.isEmpty() ? QVariant() : c}});
        if (!records.isEmpty()) db.addRecords(records);
        bind(db.openRecordTable());
        box = add(new DBComboBox);
        box->addItems(kColours);
        box->setDataSource(&source);
        box->setDataField("Renk");
        show();
    }

    bool focus() { return BoundWindow::focus(box, box->dbEdit()); }

    // Reads the field in the window's own table, including a value not yet posted. Tests that need
    // to know what reached the file open a second table through db instead.
    QString renk() const { return table->fieldByName("Renk")->text(); }

    DBComboBox* box = nullptr;
};

}  // namespace

// Most tests build a Fixture, act on the box with real key presses, and then compare three things
// that can drift apart: the text and item the box shows, the field in the table, and the changed
// signals. A signal spy is set up after the Fixture, so signals sent while binding are not
// counted.
class TestDBComboBox : public QObject {
    Q_OBJECT

private slots:
    // Qt Test feeds the rows of a slot ending in _data to the slot of the same name without the
    // ending, so the two must be renamed together.
    void showsFieldTextAndItsItem_data();
    void showsFieldTextAndItsItem();
    void followsMovesWithoutChangeSignal();
    void pickWritesAtOnce_data();
    void pickWritesAtOnce();
    void refusedPickIsShownAndTheFieldStays_data();
    void refusedPickIsShownAndTheFieldStays();
    void typedTextIsStored_data();
    void typedTextIsStored();
    void typingAfterPickLeavesNoItem();
    void enterDoesNotPickTheMatchingItem();
    void enterReachesTheDefaultButton();
    void escapeRestoresFieldText();
    void postHandsOverTypedText();
    void itemsAddedAfterBinding();
};

void TestDBComboBox::showsFieldTextAndItsItem_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");

    QTest::newRow("first item") << "Sarı" << 0;
    QTest::newRow("last item") << "Beyaz" << 3;
    // The lookup of the item respects case: "mavi" is not item 1, and the box keeps the text as
    // stored with no item.
    QTest::newRow("item in small letters") << "mavi" << -1;
    QTest::newRow("other text") << "Yeşil" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestDBComboBox::showsFieldTextAndItsItem() {
    QFETCH(QString, stored);
    QFETCH(int, index);
    Fixture f({stored});
    QCOMPARE(f.box->currentText(), stored);
    QCOMPARE(f.box->currentIndex(), index);
}

// Goes through an item, a text without one, another item and an empty field, then back to the
// start, so that the item number is seen both to clear and to come back. The spy must stay at zero
// throughout, because changed is meant for the user's actions and not for moves of the table.
void TestDBComboBox::followsMovesWithoutChangeSignal() {
    Fixture f({"Sarı", "Kırmızı", "Beyaz", ""});
    QSignalSpy changed(f.box, &DBComboBox::changed);
    QCOMPARE(f.box->currentIndex(), 0);
    f.table->next();
    QCOMPARE(f.box->currentText(), QString("Kırmızı"));
    QCOMPARE(f.box->currentIndex(), -1);
    f.table->next();
    QCOMPARE(f.box->currentText(), QString("Beyaz"));
    QCOMPARE(f.box->currentIndex(), 3);
    f.table->next();
    QCOMPARE(f.box->currentText(), QString());
    QCOMPARE(f.box->currentIndex(), -1);
    f.table->first();
    QCOMPARE(f.box->currentIndex(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestDBComboBox::pickWritesAtOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("picked");

    QTest::newRow("chosen in the list") << "list"
                                        << "" << 2;
    QTest::newRow("Down key from an item") << "down"
                                           << "Mavi" << 2;
    QTest::newRow("Up key from an item") << "up"
                                         << "Mavi" << 0;
    // Yeşil is in the field and matches no item, so the pick starts from -1 instead of from a
    // listed colour.
    QTest::newRow("chosen over typed text") << "list"
                                            << "Yeşil" << 1;
}

void TestDBComboBox::pickWritesAtOnce() {
    QFETCH(QString, how);
    QFETCH(QString, stored);
    QFETCH(int, picked);
    Fixture f({stored});
    QVERIFY(f.focus());
    QSignalSpy changed(f.box, &DBComboBox::changed);
    if (how == "list") {
        f.box->showPopup();
        QAbstractItemView* view = f.box->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // Setting the view's current index only highlights the row; the Return key sent to the
        // view makes the choice.
        view->setCurrentIndex(view->model()->index(picked, 0));
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        QTest::keyClick(f.box->dbEdit(), how == "down" ? Qt::Key_Down : Qt::Key_Up);
    }
    // The new value is in the field while the table is still in Edit: a pick writes to the field
    // without leaving the box, but does not post the record.
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.renk(), kColours[picked]);
    QCOMPARE(f.box->currentIndex(), picked);
    QCOMPARE(f.box->currentText(), kColours[picked]);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toInt(), picked);
}

void TestDBComboBox::refusedPickIsShownAndTheFieldStays_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("chosen in the list") << "list";
    QTest::newRow("Down key") << "down";
}

// A pick the table refuses (another program removed the record) is shown with the error
// display, and the box shows the field as the table has it, not the item picked.
void TestDBComboBox::refusedPickIsShownAndTheFieldStays() {
    QFETCH(QString, how);
    Fixture f({"Mavi"});
    QVERIFY(f.focus());
    QSignalSpy changed(f.box, &DBComboBox::changed);
    // Another program removes the record just before the choice: the view still lists it, as
    // it does until the table sees the change a moment later.
    const auto removeByAnother = [&] {
        // A second table on the same file stands in for the other program. It deletes the only
        // record, which the window's table still shows.
        f.db.openRecordTable()->deleteRecord();
        f.table->setFiltered(false);
    };
    const QString error = errorShownBy([&] {
        if (how == "list") {
            f.box->showPopup();
            QAbstractItemView* view = f.box->view();
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            view->setCurrentIndex(view->model()->index(2, 0));
            // The removal comes after the list is open and the row highlighted, so the choice
            // itself is the first step to meet the missing record.
            removeByAnother();
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            removeByAnother();
            QTest::keyClick(f.box->dbEdit(), Qt::Key_Down);
        }
    });
    QCOMPARE(error,
             QString("Table1: Couldn't perform the edit because another user deleted the record."));
    QCOMPARE(f.table->state(), State::Browse);
    // The box is compared with whatever the field now reads, not with a fixed colour. Both ways of
    // picking lead from Mavi (1) to Turuncu (2), so the check against kColours[2] proves that the
    // refused item did not stay in the field.
    QCOMPARE(f.box->currentText(), f.renk());
    QCOMPARE(f.box->currentIndex(), int(kColours.indexOf(f.renk())));
    QVERIFY(f.renk() != kColours[2]);
    QVERIFY(!f.box->dbEdit()->isModified());
    QCOMPARE(changed.count(), 0);
}

void TestDBComboBox::typedTextIsStored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("an item's text typed by hand") << "Mavi"
                                                  << "Mavi";
    QTest::newRow("any other text") << "Kırmızı"
                                    << "Kırmızı";
    // Turuncumsu is exactly ten characters; the rest of the typed text, " renk", is dropped.
    QTest::newRow("longer than the field") << "Turuncumsu renk"
                                           << "Turuncumsu";
}

void TestDBComboBox::typedTextIsStored() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f({""});
    QVERIFY(f.focus());
    QSignalSpy changed(f.box, &DBComboBox::changed);
    typeText(f.box->dbEdit(), typed);
    // Typing puts the table into Edit at once, yet the field is still empty further down until
    // leave() hands the text over. The cut to the field's length shows already here, before
    // leaving.
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.box->currentText(), stored);
    // Even "Mavi" typed letter by letter leaves -1: typing does not select an item, whatever the
    // text spells, and each changed signal carries -1 to say so.
    QCOMPARE(f.box->currentIndex(), -1);
    QVERIFY(changed.count() > 0);
    for (const QList<QVariant>& signal : changed) QCOMPARE(signal[0].toInt(), -1);
    QCOMPARE(f.renk(), QString());
    f.leave();
    QCOMPARE(f.renk(), stored);
    f.table->post();
    QCOMPARE(f.db.openRecordTable()->fieldByName("Renk")->text(), stored);
}

void TestDBComboBox::typingAfterPickLeavesNoItem() {
    Fixture f({"Sarı"});
    QVERIFY(f.focus());
    QSignalSpy changed(f.box, &DBComboBox::changed);
    // Moves the cursor behind the text and drops any selection, so the "m" is appended and does
    // not replace the colour: four letters plus one puts the cursor at 5. A cursor elsewhere would
    // mean the box had reset its text while the user typed.
    f.box->dbEdit()->end(false);
    typeText(f.box->dbEdit(), "m");
    QCOMPARE(f.box->currentIndex(), -1);
    QCOMPARE(f.box->currentText(), QString("Sarım"));
    QCOMPARE(f.box->dbEdit()->cursorPosition(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toInt(), -1);
    f.leave();
    QCOMPARE(f.renk(), QString("Sarım"));
}

void TestDBComboBox::enterDoesNotPickTheMatchingItem() {
    Fixture f({""});
    QVERIFY(f.focus());
    QSignalSpy changed(f.box, &DBComboBox::changed);
    // Differs from item 1 only in its first letter's case, so a lookup on Return that ignored case
    // would turn it into "Mavi".
    typeText(f.box->dbEdit(), "mavi");
    QTest::keyClick(f.box->dbEdit(), Qt::Key_Return);
    QCOMPARE(f.box->currentText(), QString("mavi"));
    QCOMPARE(f.box->currentIndex(), -1);
    for (const QList<QVariant>& signal : changed) QCOMPARE(signal[0].toInt(), -1);
    f.leave();
    QCOMPARE(f.renk(), QString("mavi"));
    QCOMPARE(f.box->currentIndex(), -1);
}

void TestDBComboBox::enterReachesTheDefaultButton() {
    TestDatabase db;
    db.addRecords({{{"Renk", "Mavi"}}});
    auto table = db.openRecordTable();
    DataSource source;
    source.setDataSet(table.get());
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The layout makes the dialog the parent of the box and the button. The dialog is declared
    // after the table and the source, so it is destroyed first and takes the box with it while
    // both still exist.
    auto* box = new DBComboBox;
    box->addItems(kColours);
    box->setDataSource(&source);
    box->setDataField("Renk");
    auto* save = new QPushButton("Kaydet");
    save->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(save);
    int saves = 0;
    connect(save, &QPushButton::clicked, [&] {
        ++saves;
        // Enter clicks the default button without moving the focus out of the box, so the typed
        // "Gri" reaches the record only because the post collects it from the box.
        source.post();
    });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    box->dbEdit()->selectAll();
    typeText(box->dbEdit(), "Gri");
    QTest::keyClick(box->dbEdit(), Qt::Key_Return);
    // Exactly one click: the box must neither swallow the Enter key nor let it through twice.
    QCOMPARE(saves, 1);
    QCOMPARE(table->state(), State::Browse);
    QCOMPARE(db.openRecordTable()->fieldByName("Renk")->text(), QString("Gri"));
}

void TestDBComboBox::escapeRestoresFieldText() {
    Fixture f({"Beyaz"});
    QVERIFY(f.focus());
    f.box->dbEdit()->selectAll();
    typeText(f.box->dbEdit(), "Gri");
    QTest::keyClick(f.box->dbEdit(), Qt::Key_Escape);
    QCOMPARE(f.box->currentText(), QString("Beyaz"));
    QCOMPARE(f.box->currentIndex(), 3);
    f.leave();
    QCOMPARE(f.renk(), QString("Beyaz"));
    // After Escape, leaving the box has nothing to write, so the record does not count as
    // modified.
    QVERIFY(!f.table->modified());
}

void TestDBComboBox::postHandsOverTypedText() {
    Fixture f({"Mavi"});
    QVERIFY(f.focus());
    f.box->dbEdit()->selectAll();
    typeText(f.box->dbEdit(), "Lacivert");
    // There is no leave() before this: the text is still only in the box, and posting through the
    // source has to fetch it first. The check reads the file through a new table.
    f.source.post();
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.db.openRecordTable()->fieldByName("Renk")->text(), QString("Lacivert"));
}

void TestDBComboBox::itemsAddedAfterBinding() {
    TestDatabase db;
    db.addRecords({{{"Renk", "Mor"}}});
    auto table = db.openRecordTable();
    DataSource source;
    source.setDataSet(table.get());
    DBComboBox box;
    box.setDataSource(&source);
    box.setDataField("Renk");
    box.addItems({"Sarı", "Mavi"});
    QCOMPARE(box.currentText(), QString("Mor"));
    QCOMPARE(box.currentIndex(), -1);
    // The field has held Mor all along; adding the matching item is enough for the box to find it
    // as number 2, without a move of the table or a new binding.
    box.addItem("Mor");
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.currentText(), QString("Mor"));
}

QTEST_MAIN(TestDBComboBox)
#include "tst_dbcombobox.moc"
