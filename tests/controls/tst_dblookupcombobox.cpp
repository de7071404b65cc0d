// The crime pick list on real table files: the list in the crime table's order, the exact
// match it shows, choosing by list, keys and typed letters (Turkish case folding), and the
// list following the crime table.
#include "BoundWindow.h"
#include "DBLookupComboBox.h"
#include "DataSource.h"
#include "DialogAnswerer.h"
#include "EDatabaseError.h"
#include "TestDatabase.h"
#include "TestInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

using State = Table::State;
using Values = TestDatabase::Values;

namespace {

// Tests use positions in this list as row numbers, from Hırsızlık at 0 to Dolandırıcılık at 9, so
// the order matters. Irza geçme must stay above ırkçılık, and Çek sahtekarlığı above Cinayet, or
// some typing cases no longer tell the letters apart.
const QStringList kCrimes = {"Hırsızlık", "Adam öldürme",  "Irza geçme", "İhaleye fesat",
                             "ırkçılık",  "Soygun",        "Şantaj",     "Çek sahtekarlığı",
                             "Cinayet",   "Dolandırıcılık"};

// Gives -1 for a name not in kCrimes, which is also the index a combo box has when nothing is
// selected, so the two can be compared directly.
int rowOf(const QString& name) {
    return int(kCrimes.indexOf(name));
}

// The pick list bound to Sucu of a record table, listing Suc of a crime table, in a shown
// window with a plain box beside it.
// The bound window's table is the record table; the list comes from the crime table.
struct Fixture : BoundWindow {
    // An empty list for either table adds no rows to it, which is how a test gets an empty record
    // view. The box is given both sources and all field names before the window is shown.
    Fixture(const QStringList& crimes, const QStringList& offences) {
        if (!crimes.isEmpty()) db.addCrimes(crimes);
        QList<Values> records;
        // The records differ only in Sucu. An empty offence is stored as a null value, not as an
        // empty text.
        for (const QString& o : offences)
            records.append({{"Soyadi", "Kaya"}, {"Sucu", o.isEmpty() ? QVariant() : o}});
        if (!records.isEmpty()) db.addRecords(records);
        bind(db.openRecordTable());
        records_ = table.get();
        crimes_ = db.openCrimeTable();
        crimeSource.setDataSet(crimes_.get());
        box = add(new DBLookupComboBox);
        box->setDataSource(&source);
        box->setDataField("Sucu");
        box->setListSource(&crimeSource);
        box->setKeyField("Suc");
        box->setListField("Suc");
        show();
    }
    // Members are destroyed after this body and the base class after them, so a box left to the
    // base would outlive crimeSource, which it lists from.
    ~Fixture() { delete box; }  // before the crime table and its source go

    bool focus() { return BoundWindow::focus(box); }

    // Reads the field of the record table and not the box, so a test can check what is stored
    // apart from what is shown.
    QString sucu() const { return records_->fieldByName("Sucu")->text(); }

    // Borrowed from the base class, which keeps the table; not to be deleted here.
    Table* records_ = nullptr;
    // Declared before crimeSource so that it is destroyed after it: the source never points at a
    // table that is gone.
    std::unique_ptr<Table> crimes_;
    DataSource& recordSource = source;
    DataSource crimeSource;
    DBLookupComboBox* box = nullptr;
};

// Reads the names through the ordinary combo box interface, as a check independent of listNames().
QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

}  // namespace

class TestDBLookupComboBox : public QObject {
    Q_OBJECT

private slots:
    void listHoldsEveryRowInTableOrder();
    void showsExactMatchOnly_data();
    void showsExactMatchOnly();
    void unknownNameStaysStored();
    void showingMovesTheListTable();
    void listTableKeepsItsCursor_data();
    void listTableKeepsItsCursor();
    void choosingWritesSuc_data();
    void choosingWritesSuc();
    void choosingOnEmptyViewInserts();
    void refusedChoiceIsShownAndTheFieldStays_data();
    void refusedChoiceIsShownAndTheFieldStays();
    void typingSelectsFirstNameBeginningWithIt_data();
    void typingSelectsFirstNameBeginningWithIt();
    void typingAfterAPauseStartsAnew();
    void typingInTheOpenList();
    void upAndDownStep_data();
    void upAndDownStep();
    void closedOrMissingListIsEmpty();
    void followsListTable();
    void longListOpens();
};

void TestDBLookupComboBox::listHoldsEveryRowInTableOrder() {
    Fixture f(kCrimes, {"Soygun"});
    // Showing Soygun has its own effect on this cursor, so it is put on row 3, away from Soygun at
    // row 5. A read that moved it would then be noticed.
    f.crimes_->moveToRow(3);
    QCOMPARE(f.box->listNames(), kCrimes);
    QCOMPARE(itemsOf(*f.box), kCrimes);
    // Reading the list does not move the crime table.
    QCOMPARE(f.crimes_->currentRow(), 3);
    QCOMPARE(f.crimes_->state(), State::Browse);
}

// Row -1 means that the box shows nothing. Each near miss would match under one looser comparison:
// ignoring case, folding ı with i, trimming blanks, or accepting a beginning.
void TestDBLookupComboBox::showsExactMatchOnly_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shownRow");

    QTest::newRow("a name of the list") << "Dolandırıcılık" << rowOf("Dolandırıcılık");
    QTest::newRow("the first name") << "Hırsızlık" << 0;
    QTest::newRow("case differs") << "dolandırıcılık" << -1;
    QTest::newRow("dotted and dotless i differ") << "Dolandirıcılık" << -1;
    QTest::newRow("a blank more") << "Soygun " << -1;
    QTest::newRow("a beginning only") << "Soy" << -1;
    QTest::newRow("not in the list") << "Kaçakçılık" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestDBLookupComboBox::showsExactMatchOnly() {
    QFETCH(QString, stored);
    QFETCH(int, shownRow);
    Fixture f(kCrimes, {stored});
    QCOMPARE(f.box->currentIndex(), shownRow);
    QCOMPARE(f.box->currentText(), shownRow >= 0 ? kCrimes[shownRow] : QString());
    // Even when the box shows nothing, the field keeps its text: display must not write back.
    QCOMPARE(f.sucu(), stored);
}

// Showing a record's offence puts the crime table's cursor on that crime; an unknown one leaves
// it where it was.
void TestDBLookupComboBox::showingMovesTheListTable() {
    // The view starts on the first record, Soygun, at row 5 of the crimes. The second record holds
    // a name that no crime has.
    Fixture f(kCrimes, {"Soygun", "Eski suç adı"});
    const int soygun = int(kCrimes.indexOf("Soygun"));
    QCOMPARE(f.crimes_->currentRow(), soygun);
    QCOMPARE(f.crimes_->fieldByName("Suc")->text(), QString("Soygun"));
    f.records_->next();
    QCOMPARE(f.crimes_->currentRow(), soygun);
}

// The list table's cursor stays where it is while its row is being changed, and while the box
// is not on screen; the box still shows the record's offence.
void TestDBLookupComboBox::listTableKeepsItsCursor_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a row being edited") << int(State::Edit) << true;
    QTest::newRow("a new row") << int(State::Insert) << true;
    QTest::newRow("the box hidden") << int(State::Browse) << false;
}

void TestDBLookupComboBox::listTableKeepsItsCursor() {
    QFETCH(int, state);
    QFETCH(bool, shown);
    // The two offences are at rows 0 and 5 while the cursor is put on Cinayet at row 8, so a move
    // caused by either record would show.
    Fixture f(kCrimes, {"Hırsızlık", "Soygun"});
    f.box->setVisible(shown);
    f.crimes_->moveToRow(rowOf("Cinayet"));
    if (state == int(State::Edit)) f.crimes_->edit();
    if (state == int(State::Insert)) f.crimes_->insert();
    // Taken after edit() or insert(), since starting a new row may itself change the current row.
    // Only the move to the next record is being tested.
    const int row = f.crimes_->currentRow();
    f.records_->next();
    QCOMPARE(f.box->currentText(), QString("Soygun"));
    QCOMPARE(f.crimes_->currentRow(), row);
    QCOMPARE(int(f.crimes_->state()), state);
    // Back on screen, browsing, the cursor goes to the crime shown.
    if (!shown) {
        f.box->show();
        // Showing the box is enough to bring the cursor to row 5; no further record change is
        // needed.
        QCOMPARE(f.crimes_->currentRow(), rowOf("Soygun"));
    }
}

void TestDBLookupComboBox::unknownNameStaysStored() {
    Fixture f(kCrimes, {"Eski suç adı", "Soygun"});
    QCOMPARE(f.box->currentText(), QString());
    // Leaving the record and coming back checks that the previous record's Soygun does not stay in
    // the box when the name is unknown.
    f.records_->next();
    QCOMPARE(f.box->currentText(), QString("Soygun"));
    f.records_->first();
    QCOMPARE(f.box->currentText(), QString());
    QCOMPARE(f.sucu(), QString("Eski suç adı"));
    // Editing another field keeps it.
    f.records_->edit();
    f.records_->fieldByName("Adi")->setText("Ali");
    f.records_->post();
    // A second table opened on the same file reads what was really posted, not what the first
    // table holds in memory.
    QCOMPARE(f.db.openRecordTable()->fieldByName("Sucu")->text(), QString("Eski suç adı"));
    QCOMPARE(f.box->currentIndex(), -1);
    // Until another name is chosen.
    f.box->chooseRow(rowOf("Şantaj"));
    QCOMPARE(f.sucu(), QString("Şantaj"));
}

// The three ways of choosing must end in the same state, so the checks after the choice are
// shared.
void TestDBLookupComboBox::choosingWritesSuc_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");

    QTest::newRow("click in the list") << "click"
                                       << "Çek sahtekarlığı";
    QTest::newRow("Enter in the list") << "enter"
                                       << "İhaleye fesat";
    QTest::newRow("chooseRow") << "call"
                               << "Cinayet";
}

void TestDBLookupComboBox::choosingWritesSuc() {
    QFETCH(QString, how);
    QFETCH(QString, name);
    Fixture f(kCrimes, {"Soygun"});
    QVERIFY(f.focus());
    const int row = rowOf(name);
    if (how == "call") {
        f.box->chooseRow(row);
    } else {
        f.box->showPopup();
        QVERIFY(f.box->popupVisible());
        QListView* list = f.box->listView();
        // The item rectangles and the input events below need the popup to be really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        // The list opens on the stored crime, not at the top.
        QCOMPARE(list->currentIndex().row(), rowOf("Soygun"));
        const QModelIndex index = list->model()->index(row, 0);
        if (how == "click") {
            // An item scrolled out of sight has a rectangle outside the viewport, and a click
            // there would miss it.
            list->scrollTo(index);
            // Item views take mouse events on their viewport, and visualRect() is in viewport
            // coordinates, so the click goes there and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
        } else {
            // This only moves the highlight; the Return key makes the choice.
            list->setCurrentIndex(index);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QVERIFY(!f.box->popupVisible());
    }
    // Choosing puts the record into Edit and sets the field but does not post. The file gets the
    // name only with post() below.
    QCOMPARE(f.records_->state(), State::Edit);
    QCOMPARE(f.sucu(), name);
    QCOMPARE(f.box->currentIndex(), row);
    QCOMPARE(f.box->currentText(), name);
    f.records_->post();
    QCOMPARE(f.db.openRecordTable()->fieldByName("Sucu")->text(), name);
}

// With no record to edit, a choice starts a new one, and the box shows the chosen name before
// anything is posted.
void TestDBLookupComboBox::choosingOnEmptyViewInserts() {
    Fixture f(kCrimes, {});
    QCOMPARE(f.box->currentIndex(), -1);
    f.box->chooseRow(0);
    QCOMPARE(f.records_->state(), State::Insert);
    QCOMPARE(f.sucu(), kCrimes[0]);
    QCOMPARE(f.box->currentIndex(), 0);
}

void TestDBLookupComboBox::refusedChoiceIsShownAndTheFieldStays_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click in the list") << "click";
    QTest::newRow("Enter in the list") << "enter";
    QTest::newRow("Down key") << "down";
    QTest::newRow("typed letters") << "type";
    QTest::newRow("chooseRow throws") << "call";
}

// A choice the table refuses (another program removed the record) is shown with the error
// display, and the box shows the field as the table has it, not the row chosen; chooseRow()
// itself throws. Each case removes the record just before its action, with no event between:
// the table drops a record another program removed once it sees the change, a moment later.
void TestDBLookupComboBox::refusedChoiceIsShownAndTheFieldStays() {
    QFETCH(QString, how);
    Fixture f(kCrimes, {"Soygun"});
    QVERIFY(f.focus());
    const int row = rowOf("Cinayet");
    // Another program removes the record just before the choice: the view still lists it, as
    // it does until the table sees the change a moment later.
    const auto removeByAnother = [&] {
        // A second table on the same files stands for the other program. It deletes its current
        // record, the only one there is.
        f.db.openRecordTable()->deleteRecord();
        f.records_->setFiltered(false);
    };
    const QString refusal =
        QStringLiteral("Table1: Couldn't perform the edit because another user deleted the record");
    // A direct call lets the exception reach its caller, so it is caught here. The other cases
    // start from user input, where the error is displayed instead.
    if (how == "call") {
        removeByAnother();
        QCOMPARE(errorOf([&] { f.box->chooseRow(row); }), refusal);
        QCOMPARE(f.records_->state(), State::Browse);
        // The expected row is worked out from what the field now holds. If that is no crime's
        // name, rowOf() gives -1 and the box must show nothing.
        QCOMPARE(f.box->currentIndex(), rowOf(f.sucu()));
        return;
    }
    const QString error = errorShownBy([&] {
        if (how == "down") {
            removeByAnother();
            QTest::keyClick(f.box, Qt::Key_Down);
        } else if (how == "type") {
            removeByAnother();
            typeText(f.box, "c");
        } else {
            // The popup is opened and waited for before the record is removed, because waiting
            // runs the event loop and the table could notice the removal then. After
            // removeByAnother() the input must follow at once.
            f.box->showPopup();
            QListView* list = f.box->listView();
            QVERIFY(QTest::qWaitForWindowExposed(list->window()));
            const QModelIndex index = list->model()->index(row, 0);
            list->scrollTo(index);
            removeByAnother();
            if (how == "click") {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(index).center());
            } else {
                list->setCurrentIndex(index);
                QTest::keyClick(list, Qt::Key_Return);
            }
        }
    });
    // The displayed message is the exception's text with a full stop added.
    QCOMPARE(error, refusal + '.');
    QCOMPARE(f.records_->state(), State::Browse);
    QCOMPARE(f.box->currentIndex(), rowOf(f.sucu()));
    QVERIFY(f.sucu() != "Cinayet");
}

// Under Turkish folding i pairs with İ and ı with I. So "i" passes over Irza geçme at row 2 and
// takes İhaleye fesat at row 3, while "I" and "ı" both take Irza geçme.
void TestDBLookupComboBox::typingSelectsFirstNameBeginningWithIt_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("small letter for a capital") << "h"
                                                << "Hırsızlık";
    QTest::newRow("two letters") << "so"
                                 << "Soygun";
    // The blank counts as a search letter here and must not act as a key of the combo box.
    QTest::newRow("word and blank") << "adam ö"
                                    << "Adam öldürme";
    QTest::newRow("ş is not s") << "ş"
                                << "Şantaj";
    QTest::newRow("s is not ş") << "s"
                                << "Soygun";
    QTest::newRow("ç is not c") << "ç"
                                << "Çek sahtekarlığı";
    // Çek sahtekarlığı comes first in the list, so a search that took ç for c would stop at row 7
    // and not reach Cinayet at row 8.
    QTest::newRow("c is not ç") << "c"
                                << "Cinayet";
    QTest::newRow("i finds dotted İ") << "i"
                                      << "İhaleye fesat";
    QTest::newRow("I finds dotless ı") << "I"
                                       << "Irza geçme";
    QTest::newRow("ı finds I first") << "ı"
                                     << "Irza geçme";
    // The choice moves on as letters come: "ı" and "ır" still fit Irza geçme at row 2, and only
    // "ırk" goes on to ırkçılık at row 4.
    QTest::newRow("ırk finds ırkçılık") << "ırk"
                                        << "ırkçılık";
    QTest::newRow("İH finds İhaleye") << "İH"
                                      << "İhaleye fesat";
    // After "s" has found Soygun, "x" would make "sx", which no name begins with, so the choice
    // stays where it was.
    QTest::newRow("a letter without a match is not kept") << "sx"
                                                          << "Soygun";
    QTest::newRow("nothing matches") << "x"
                                     << "Dolandırıcılık";
}

void TestDBLookupComboBox::typingSelectsFirstNameBeginningWithIt() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    // The record starts on the last crime, so each match lies above it. A search running only
    // downwards from the current row would find none of them.
    Fixture f(kCrimes, {"Dolandırıcılık"});
    QVERIFY(f.focus());
    typeText(f.box, typed);
    QCOMPARE(f.box->currentText(), chosen);
    QCOMPARE(f.sucu(), chosen);
    // Dolandırıcılık is expected only where nothing matches, and then the record must not even
    // enter Edit.
    QCOMPARE(f.records_->state(), chosen == "Dolandırıcılık" ? State::Browse : State::Edit);
}

void TestDBLookupComboBox::typingAfterAPauseStartsAnew() {
    Fixture f(kCrimes, {""});
    QVERIFY(f.focus());
    typeText(f.box, "s");
    QCOMPARE(f.sucu(), QString("Soygun"));
    // Waits past the interval with 200 ms to spare, so that the next letter begins a new search.
    // Were the "s" still kept, "sa" would match nothing and Soygun would stay.
    QTest::qWait(DBLookupComboBox::SearchInterval + 200);
    typeText(f.box, "a");
    QCOMPARE(f.sucu(), QString("Adam öldürme"));
    // Typed without a pause, this joins the "a" to make "ad", which still fits Adam öldürme. On
    // its own "d" would choose Dolandırıcılık.
    typeText(f.box, "d");
    QCOMPARE(f.sucu(), QString("Adam öldürme"));
}

void TestDBLookupComboBox::typingInTheOpenList() {
    Fixture f(kCrimes, {"Soygun"});
    QVERIFY(f.focus());
    f.box->showPopup();
    QListView* list = f.box->listView();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    typeText(list, "x");
    QCOMPARE(list->currentIndex().row(), rowOf("Soygun"));
    // Finding a name here also shows that the unmatched "x" was dropped, since no name begins with
    // "xç".
    typeText(list, "ç");
    QCOMPARE(list->currentIndex().row(), rowOf("Çek sahtekarlığı"));
    // Without the pause the next letter would make "çc", which matches nothing, and the highlight
    // would stay on row 7.
    QTest::qWait(DBLookupComboBox::SearchInterval + 200);
    typeText(list, "c");
    QCOMPARE(list->currentIndex().row(), rowOf("Cinayet"));
    // Nothing is written before the choice.
    QCOMPARE(f.sucu(), QString("Soygun"));
    QCOMPARE(f.records_->state(), State::Browse);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!f.box->popupVisible());
    QCOMPARE(f.sucu(), QString("Cinayet"));
}

// In the keys column D is a press of Down and U one of Up. From Soygun at row 5, "DDU" goes 6, 7,
// 6 and ends on Şantaj.
void TestDBLookupComboBox::upAndDownStep_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("down") << "Soygun"
                          << "D"
                          << "Şantaj";
    QTest::newRow("up") << "Soygun"
                        << "U"
                        << "ırkçılık";
    QTest::newRow("down twice, up once") << "Soygun"
                                         << "DDU"
                                         << "Şantaj";
    QTest::newRow("up at the first stays") << "Hırsızlık"
                                           << "U"
                                           << "Hırsızlık";
    QTest::newRow("down at the last stays") << "Dolandırıcılık"
                                            << "D"
                                            << "Dolandırıcılık";
    // With nothing shown the index is -1, so one step down lands on row 0. An unknown stored name
    // behaves the same and is replaced by the first crime.
    QTest::newRow("down from nothing takes the first") << ""
                                                       << "D"
                                                       << "Hırsızlık";
    QTest::newRow("down from an unknown name") << "Eski"
                                               << "D"
                                               << "Hırsızlık";
}

void TestDBLookupComboBox::upAndDownStep() {
    QFETCH(QString, stored);
    QFETCH(QString, keys);
    QFETCH(QString, chosen);
    Fixture f(kCrimes, {stored});
    QVERIFY(f.focus());
    for (QChar k : keys) QTest::keyClick(f.box, k == 'D' ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(f.box->currentText(), chosen);
    QCOMPARE(f.sucu(), chosen);
    // Plain arrow keys change the value with the list closed; opening it takes Alt+Down, as in
    // longListOpens().
    QVERIFY(!f.box->popupVisible());
}

void TestDBLookupComboBox::closedOrMissingListIsEmpty() {
    Fixture f(kCrimes, {"Soygun"});
    f.crimes_->close();
    QCOMPARE(f.box->count(), 0);
    QCOMPARE(f.box->currentText(), QString());
    QCOMPARE(f.sucu(), QString("Soygun"));
    // With the list empty there is no row 0: the call does nothing, raises no error and leaves the
    // record in Browse.
    f.box->chooseRow(0);
    QCOMPARE(f.records_->state(), State::Browse);
    f.crimes_->open();
    QCOMPARE(f.box->count(), kCrimes.size());
    // The name comes back without touching the record, because the box looks the field's text up
    // again once the list is filled.
    QCOMPARE(f.box->currentText(), QString("Soygun"));
    // The list can be missing at two levels, a source without a table and then no source at all.
    // Both must empty the box.
    f.crimeSource.setDataSet(nullptr);
    QCOMPARE(f.box->count(), 0);
    f.box->setListSource(nullptr);
    QCOMPARE(f.box->count(), 0);
    QCOMPARE(f.box->currentIndex(), -1);
    f.box->setListSource(&f.crimeSource);
    // The table is attached after the source has been given to the box, so the box has to follow
    // changes inside its source too.
    f.crimeSource.setDataSet(f.crimes_.get());
    QCOMPARE(f.box->currentText(), QString("Soygun"));
    // A list field the table lacks leaves the list empty.
    f.box->setListField("Yok");
    QCOMPARE(f.box->count(), 0);
}

void TestDBLookupComboBox::followsListTable() {
    // The offence is missing from the crime table at first, so the box starts empty and must pick
    // the name up when it is added.
    Fixture f({"Hırsızlık", "Soygun"}, {"Gasp"});
    QCOMPARE(f.box->currentIndex(), -1);
    Field* suc = f.crimes_->fieldByName("Suc");
    f.crimes_->append();
    // The appended row counts at once, before it has a name or is posted.
    QCOMPARE(f.box->count(), 3);
    suc->setText("Gasp");
    QCOMPARE(f.box->itemText(2), QString("Gasp"));
    // The unposted name already matches the record's offence, so the box shows it as soon as the
    // field is set.
    QCOMPARE(f.box->currentText(), QString("Gasp"));
    f.crimes_->post();
    QCOMPARE(itemsOf(*f.box), QStringList({"Hırsızlık", "Soygun", "Gasp"}));
    QCOMPARE(f.box->currentIndex(), 2);
    // Renaming a crime changes no record: the record shows nothing then.
    f.crimes_->last();
    f.crimes_->edit();
    suc->setText("Yağma");
    f.crimes_->post();
    QCOMPARE(itemsOf(*f.box), QStringList({"Hırsızlık", "Soygun", "Yağma"}));
    QCOMPARE(f.box->currentIndex(), -1);
    QCOMPARE(f.sucu(), QString("Gasp"));
    f.crimes_->first();
    f.crimes_->deleteRecord();
    QCOMPARE(itemsOf(*f.box), QStringList({"Soygun", "Yağma"}));
    f.crimes_->append();
    // Cancelling takes the unposted row out of the list again, back to the two that are left.
    f.crimes_->cancel();
    QCOMPARE(f.box->count(), 2);
}

void TestDBLookupComboBox::longListOpens() {
    QStringList crimes;
    // The number is padded to five digits and equals the row, from "Suç 00000" to "Suç 09999", so
    // "Suç 07500" must be found at row 7500.
    for (int i = 0; i < 10000; ++i) crimes << QString("Suç %1").arg(i, 5, 10, QChar('0'));
    Fixture f(crimes, {"Suç 07500"});
    QCOMPARE(f.box->count(), 10000);
    QCOMPARE(f.box->currentIndex(), 7500);
    QVERIFY(f.focus());
    // Alt+Down opens the list without stepping: the highlight checked below is still on row 7500.
    QTest::keyClick(f.box, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(f.box->popupVisible());
    QListView* list = f.box->listView();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    QCOMPARE(list->currentIndex().row(), 7500);
    // Being the current row is not enough: the list must also have scrolled so that row 7500 is in
    // view.
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
    // In the open list Down moves only the highlight, here to row 7501, and Return then writes
    // that name.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f.sucu(), QString("Suç 07501"));
    // The list is a model behind one view, not a widget per name.
    QVERIFY(f.box->findChildren<QWidget*>().size() < 50);
}

// Creates the application object that widgets need and runs the private slots as tests. A slot
// ending in _data supplies the rows for the test it is named after, which runs once for each row
// with a Fixture of its own.
QTEST_MAIN(TestDBLookupComboBox)
#include "tst_dblookupcombobox.moc"
