// The active search window over a real record table: what each box's typing leaves in the
// view, the filter texts it writes, hiding, pending edits, failures, layout and tab order.
// The data window is made first, under an alias of a temporary engine configuration, then the
// search window, as start-up makes them.
#include "DialogAnswerer.h"
#include "TestDatabase.h"
#include "TestInput.h"

#include "Alias.h"
#include "TableDefs.h"
#include "Ui.h"
#include "Unit5.h"
#include "Unit7.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {

// A close as the window system asks for it (the user's close button or keyboard), delivered to
// the window as the system delivers it.
void closeFromWindowSystem(QWidget* window) {
    // The event goes to the QWindow behind the widget, not to the widget itself, so it takes Qt's
    // own route from the platform window to closeEvent(). The window must have been shown before,
    // or there is no windowHandle().
    QCloseEvent close;
    // QEvent has no public way to set its spontaneous flag, which tells a request of the window
    // system from a close() made by the program; the Qt Test helper class sets it.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window->windowHandle(), &close);
}

// Soyadi, Adi, Babaadi, Il, Sucu, Makam of the records, in stored order.
const QList<QStringList> kRecords = {
    {"Şahin", "Mehmet", "Ali", "Ankara", "Hırsızlık", "Ankara C.Savcılığı"},
    {"ŞAHİN", "AYŞE", "HASAN", "İZMİR", "DOLANDIRICILIK", "İzmir 2. Ağır Ceza"},
    {"Şahinoğlu", "Ahmet", "Mehmet", "Iğdır", "Kasten Öldürme", "Iğdır C.Savcılığı"},
    {"Şamil", "İsmail", "Osman", "Isparta", "Hırsızlık", "Isparta Asliye Ceza"},
    {"Sarı", "Işıl", "İbrahim", "istanbul", "Yağma", "İst. 5. Ağır Ceza"},
    {"Aslan", "ilker", "Ali Rıza", "Ordu", "hırsızlık", "Ordu C.Savcılığı"},
    {"Işık", "Can", "Veli", "Van", "Yağma", "Van C.Savcılığı"},
    {"ılgaz", "Cem", "Veli", "Muş", "Rüşvet", "Muş C.Savcılığı"},
    {"İnce", "Deniz", "Kemal", "Rize", "Rüşvet", "Rize C.Savcılığı"},
    {"inan", "Ece", "Kemal", "Rize", "Yağma", "Rize C.Savcılığı"},
    {"O'Neil", "John", "Patrick", "Ankara", "Kaçakçılık", "Ankara C.Savcılığı"},
    {"ONeil", "Mary", "Sean", "Ankara", "Kaçakçılık", "Ankara C.Savcılığı"},
    {"O Neil", "Liam", "Sean", "Ankara", "Kaçakçılık", "Ankara C.Savcılığı"},
    {"", "Boş", "", "", "", ""},
    {"*Deneme", "Test", "Test", "Test", "Test", "Test"},
};
// The order must match the columns of kRecords, because the two are paired by index when the
// database is filled.
const QStringList kFields = {"Soyadi", "Adi", "Babaadi", "Il", "Sucu", "Makam"};

// What view() gives when nothing is filtered out. The record without a surname still takes its
// place as an empty item between two commas, so a comparison with this text notices when that
// record is missing.
QString every() {
    QStringList all;
    for (const QStringList& r : kRecords) all << r[0];
    return all.join(QLatin1Char(','));
}

// The database with the records above, the alias on it, the data window and the search window.
class Windows {
public:
    // The records and the alias have to be there before the data window is made, and the data
    // window before the search window that filters its table. The pointers from new are not kept
    // here: everything else reaches the windows through the globals Form5 and Form7.
    Windows() {
        QList<TestDatabase::Values> records;
        for (const QStringList& r : kRecords) {
            TestDatabase::Values values;
            // An empty text is left out instead of being stored as a value, so the record without
            // a surname is written with its Adi alone.
            for (int i = 0; i < kFields.size(); ++i)
                if (!r[i].isEmpty()) values.append({kFields[i], r[i]});
            records.append(values);
        }
        m_db.addRecords(records);
        alias::define(QLatin1String(tables::kAlias), m_db.directory());
        new TForm5;
        new TForm7;
    }
    // The windows go in the reverse order of their making, and the globals are cleared so that no
    // pointer to a deleted window is left for the next test. m_db is a member and is destroyed
    // after this body, when the windows that use its files are already gone.
    ~Windows() {
        Form5->Table1->cancel();  // a test may leave an edit that cannot be saved
        delete Form7;
        Form7 = nullptr;
        delete Form5;
        Form5 = nullptr;
    }
    const TestDatabase& db() const { return m_db; }

private:
    TestDatabase m_db;
};

// Valid only while a Windows object lives, as are view(), box() and showSearch().
Table* records() {
    return Form5->Table1;
}

// The surnames the record table's view holds, comma-separated.
QString view() {
    // An empty result means that no record is in view, or just the one without a surname, since
    // joining a single empty text gives an empty text too.
    return surnamesOf(*records()).join(QLatin1Char(','));
}

// Finds a box by its object name, so that data rows can name it as text; null if there is no such
// box.
QLineEdit* box(const QString& name) {
    return Form7->findChild<QLineEdit*>(name);
}

// Waits until the window is active, because keyboard focus, and with it
// QApplication::focusWidget(), follows the active window.
void showSearch() {
    Form7->showWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form7));
}

}  // namespace

// Each test function makes its own Windows object, and so does each of its data rows. They share
// no database, filter or box text, and can be run singly or in another order.
class TestActiveSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void startsHiddenAndEmpty();
    void narrowsWhileTyping_data();
    void narrowsWhileTyping();
    void lastBoxDecides_data();
    void lastBoxDecides();
    void clearingShowsEveryRecord_data();
    void clearingShowsEveryRecord();
    void quotesAndAsterisks_data();
    void quotesAndAsterisks();
    void hidingShowsEveryRecord_data();
    void hidingShowsEveryRecord();
    void reopeningKeepsTexts();
    void pendingEditSettledFirst_data();
    void pendingEditSettledFirst();
    void refusedChangeKeepsFilter_data();
    void refusedChangeKeepsFilter();
    void refusedUnfilterStillHides();
    void layout_data();
    void layout();
    void frameAndPlace();
    void tabOrder_data();
    void tabOrder();
};

// Runs once before the tests and turns the QStandardPaths locations to Qt's test directories, so
// that files written there do not mix with the user's own settings.
void TestActiveSearch::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestActiveSearch::startsHiddenAndEmpty() {
    Windows windows;
    QVERIFY(!Form7->isVisible());
    QVERIFY(!records()->filtered());
    QCOMPARE(view(), every());
    for (QLineEdit* edit : Form7->findChildren<QLineEdit*>()) {
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(edit->maxLength(), 32767);  // Qt's largest: no limit of our own
    }
    // The text is set by the program while the window is still hidden, and the filter must follow
    // all the same: it depends on the change of text, not on key presses. No record begins with
    // 300 letters a, so the view ends up empty.
    const QString longText(300, QLatin1Char('a'));
    Form7->Edit3->setText(longText);
    QCOMPARE(Form7->Edit3->text(), longText);
    QCOMPARE(records()->filter(), QStringLiteral("[Babaadi]='%1*'").arg(longText));
    QCOMPARE(view(), QString());
}

// The keys add up within a row. In the first one the box holds şa, şah, şahin and şahino in turn;
// three Backspaces then take it back to şah, which finds three surnames, and one more to şa, which
// finds four.
void TestActiveSearch::narrowsWhileTyping_data() {
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("firstFilter");  // the filter text after the first step
    QTest::addColumn<QStringList>("keys");     // one step each; "\b" is Backspace
    QTest::addColumn<QStringList>("views");    // the surnames in view after each step
    const auto row = [](const char* name, const char* boxName, const char* firstFilter,
                        const QStringList& keys, const QStringList& views) {
        QTest::newRow(name) << QString(boxName) << QString(firstFilter) << keys << views;
    };
    const QString s4 = "Şahin,ŞAHİN,Şahinoğlu,Şamil", s3 = "Şahin,ŞAHİN,Şahinoğlu";
    row("Soyadı: two letters, a third narrows, deleting widens", "Edit1", "[Soyadi]='şa*'",
        {"şa", "h", "in", "o", "\b\b\b", "\b"}, {s4, s3, s3, "Şahinoğlu", s3, s4});
    row("Soyadı: capital letters find small ones", "Edit1", "[Soyadi]='ŞA*'", {"ŞA", "HİN"},
        {s4, s3});
    row("Soyadı: dotless ı is I", "Edit1", "[Soyadi]='ı*'", {"ı", "\bI", "ş"},
        {"Işık,ılgaz", "Işık,ılgaz", "Işık"});
    row("Soyadı: dotted i is İ", "Edit1", "[Soyadi]='i*'", {"i", "\bİ", "nc"},
        {"İnce,inan", "İnce,inan", "İnce"});
    row("Adı", "Edit2", "[Adi]='a*'", {"a", "y", "\b\bı"}, {"ŞAHİN,Şahinoğlu", "ŞAHİN", "Sarı"});
    // The space typed after ali counts as a letter: it drops the record whose Babaadi is just Ali
    // and keeps the one with Ali Rıza.
    row("Baba Adı, with a space", "Edit3", "[Babaadi]='al*'", {"al", "i ", "r"},
        {"Şahin,Aslan", "Aslan", "Aslan"});
    row("İli", "Edit5", "[Il]='ı*'", {"ı", "\bi", "z"}, {"Şahinoğlu,Şamil", "ŞAHİN,Sarı", "ŞAHİN"});
    row("Suçu", "Edit4", "[Sucu]='HIR*'", {"HIR", "\b\b\bYağ"},
        {"Şahin,Şamil,Aslan", "Sarı,Işık,inan"});
    row("A. Makam", "Edit6", "[Makam]='ist*'", {"ist", "\b\b\bı"}, {"Sarı", "Şahinoğlu,Şamil"});
    row("a letter no record begins with", "Edit1", "[Soyadi]='x*'", {"x", "\b"}, {"", every()});
}

void TestActiveSearch::narrowsWhileTyping() {
    QFETCH(QString, boxName);
    QFETCH(QString, firstFilter);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, views);
    Windows windows;
    showSearch();
    QLineEdit* edit = box(boxName);
    QVERIFY(edit);
    // All steps run in the same window, so each starts from the text and filter the one before has
    // left. The filter must stay on even where no record matches; its exact text is compared after
    // the first step, later steps by their view.
    for (int step = 0; step < keys.size(); ++step) {
        typeText(edit, keys[step]);
        QVERIFY(records()->filtered());
        if (step == 0) QCOMPARE(records()->filter(), firstFilter);
        QCOMPARE(view(), views[step]);
    }
}

// The rows are chosen so that combining the two boxes would give another result. In the first, the
// record found by Adi ı* has the surname Sarı, which does not begin with şa, so a filter joining
// both conditions would leave nothing.
void TestActiveSearch::lastBoxDecides_data() {
    QTest::addColumn<QString>("firstBox");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<QString>("secondBox");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const QStringList& values) {
        QTestData& data = QTest::newRow(name);
        for (const QString& v : values) data << v;
    };
    row("Adı after Soyadı: by name alone", {"Edit1", "şa", "Edit2", "ı", "[Adi]='ı*'", "Sarı"});
    row("Soyadı after Suçu", {"Edit4", "rüş", "Edit1", "i", "[Soyadi]='i*'", "İnce,inan"});
    row("A. Makam after İli", {"Edit5", "rize", "Edit6", "van", "[Makam]='van*'", "Işık"});
}

void TestActiveSearch::lastBoxDecides() {
    QFETCH(QString, firstBox);
    QFETCH(QString, firstText);
    QFETCH(QString, secondBox);
    QFETCH(QString, secondText);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    Windows windows;
    showSearch();
    typeText(box(firstBox), firstText);
    typeText(box(secondBox), secondText);
    QCOMPARE(records()->filter(), filter);
    QCOMPARE(view(), expected);
    QCOMPARE(box(firstBox)->text(), firstText);  // still shown, without effect
}

// Clearing is tried in all six boxes, in some by Backspace, which passes through every shorter
// text, and in the others by deleting the selection, which goes from the full text to none in one
// change.
void TestActiveSearch::clearingShowsEveryRecord_data() {
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byBackspace");
    const auto row = [](const char* name, const char* boxName, const char* text, bool byBackspace) {
        QTest::newRow(name) << QString(boxName) << QString(text) << byBackspace;
    };
    row("Soyadı, letter by letter", "Edit1", "şah", true);
    row("Soyadı, selected and deleted", "Edit1", "şah", false);
    row("Adı", "Edit2", "me", false);
    row("Baba Adı", "Edit3", "ke", true);
    row("Suçu", "Edit4", "yağ", false);
    row("İli", "Edit5", "an", true);
    row("A. Makam", "Edit6", "rize", false);
}

void TestActiveSearch::clearingShowsEveryRecord() {
    QFETCH(QString, boxName);
    QFETCH(QString, text);
    QFETCH(bool, byBackspace);
    Windows windows;
    showSearch();
    QLineEdit* edit = box(boxName);
    typeText(edit, text);
    // Makes sure the text did narrow the view; otherwise the comparison with every() at the end
    // would hold even if clearing did nothing.
    QVERIFY(view() != every());
    if (byBackspace) {
        // One Backspace for each letter typed, so the box ends exactly empty.
        typeText(edit, QString(text.size(), QLatin1Char('\b')));
    } else {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    QVERIFY(edit->text().isEmpty());
    QVERIFY(records()->filtered());            // the filter stays on
    // An emptied box must write no condition at all, rather than one for its field with nothing
    // before the asterisk.
    QCOMPARE(records()->filter(), QString());  // and passes every record
    QCOMPARE(view(), every());                 // the ones with the field empty as well
}

// An apostrophe is doubled inside the quoted value, so O'N becomes 'O''N*', and two apostrophes
// alone become four between the opening quote and the asterisk. Just the asterisk added at the end
// stands for any text; a typed one is compared as a letter, so * finds *Deneme and not every
// record.
void TestActiveSearch::quotesAndAsterisks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const char* text, const char* filter,
                        const char* expected) {
        QTest::newRow(name) << QString(text) << QString(filter) << QString(expected);
    };
    row("apostrophe inside", "O'N", "[Soyadi]='O''N*'", "O'Neil");
    row("apostrophe, small letters", "o'ne", "[Soyadi]='o''ne*'", "O'Neil");
    row("apostrophe last", "O'", "[Soyadi]='O''*'", "O'Neil");
    row("apostrophe alone", "'", "[Soyadi]='''*'", "");
    row("two apostrophes", "''", "[Soyadi]='''''*'", "");
    row("without the apostrophe", "ON", "[Soyadi]='ON*'", "ONeil");
    row("a space", "O ", "[Soyadi]='O *'", "O Neil");
    row("an asterisk is a letter", "*", "[Soyadi]='**'", "*Deneme");
    // Brackets and the equals sign need no doubling within the quotes; only the apostrophe in the
    // middle of this text is doubled.
    row("brackets and an equals sign", "O]='[", "[Soyadi]='O]=''[*'", "");
}

void TestActiveSearch::quotesAndAsterisks() {
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    Windows windows;
    showSearch();
    // Made before typing, so that it is ready if a filter text is refused with a message. Here it
    // must have had nothing to answer, and if it did, the last check prints what the message said.
    DialogAnswerer noError = DialogAnswerer::pressing(QStringLiteral("OK"));
    typeText(Form7->Edit1, text);
    QCOMPARE(Form7->Edit1->text(), text);
    QCOMPARE(records()->filter(), filter);
    QCOMPARE(view(), expected);
    QVERIFY2(!noError.answered(), qPrintable(noError.text()));
}

// Makes six rows, each of the two ways to narrow the view with each of the three ways to hide the
// window. Hiding has to lift a filter that did not come from a box as well.
void TestActiveSearch::hidingShowsEveryRecord_data() {
    QTest::addColumn<QString>("narrowedBy");
    QTest::addColumn<QString>("hiddenBy");
    for (const char* narrowed : {"box", "letter filter"})
        for (const char* hidden : {"hide", "close", "the window system's close"})
            QTest::addRow("%s, %s", narrowed, hidden) << narrowed << hidden;
}

void TestActiveSearch::hidingShowsEveryRecord() {
    QFETCH(QString, narrowedBy);
    QFETCH(QString, hiddenBy);
    Windows windows;
    showSearch();
    typeText(Form7->Edit2, "a");
    if (narrowedBy == "letter filter") {
        // As a letter tab does it, after the box.
        records()->setFiltered(true);
        // Replaces the condition the box wrote while the box still shows its a, so the filter in
        // force and the text in the window no longer belong together.
        records()->setFilter(QStringLiteral("[Soyadi]='i*'"));
    }
    QVERIFY(view() != every());
    if (hiddenBy == "hide")
        Form7->hide();
    else if (hiddenBy == "close")
        QVERIFY(Form7->close());
    else
        closeFromWindowSystem(Form7);
    QTRY_VERIFY(!Form7->isVisible());
    QVERIFY(!records()->filtered());
    // The first stored record is in neither narrowed view, as its Adi does not begin with a nor
    // its Soyadi with i. Being on it now shows that the cursor was moved after the filter was
    // lifted.
    QCOMPARE(records()->currentRow(), 0);  // the first record current
    QCOMPARE(view(), every());
    // Hiding lifts the filter but leaves the text in the box.
    QCOMPARE(Form7->Edit2->text(), QStringLiteral("a"));
}

void TestActiveSearch::reopeningKeepsTexts() {
    Windows windows;
    showSearch();
    typeText(Form7->Edit1, "şa");
    typeText(Form7->Edit4, "hır");
    typeText(Form7->Edit6, "ank");
    // The four records whose Makam begins with ank; the texts in the other two boxes play no part,
    // as O'Neil does not begin with şa.
    QCOMPARE(view(), QStringLiteral("Şahin,O'Neil,ONeil,O Neil"));
    Form7->close();
    QVERIFY(!records()->filtered());
    // A second round checks that hiding an already unfiltered table, and showing the window again,
    // changes neither the texts nor the view.
    for (int round = 0; round < 2; ++round) {
        showSearch();
        QCOMPARE(Form7->Edit1->text(), QStringLiteral("şa"));
        QCOMPARE(Form7->Edit4->text(), QStringLiteral("hır"));
        QCOMPARE(Form7->Edit6->text(), QStringLiteral("ank"));
        QVERIFY(!records()->filtered());  // not until a box changes
        QCOMPARE(view(), every());
        Form7->hide();
    }
    showSearch();
    // The first change after reopening turns the filter on again, from this box alone: hır becomes
    // hı, and Aslan is found although Edit1 still shows şa.
    typeText(Form7->Edit4, "\b");
    QVERIFY(records()->filtered());
    QCOMPARE(records()->filter(), QStringLiteral("[Sucu]='hı*'"));
    QCOMPARE(view(), QStringLiteral("Şahin,Şamil,Aslan"));
}

// The four cases cross an edit or a new record with changed or untouched. The typed text is picked
// to show the outcome: şe finds nothing among the stored records, so a view of Şener proves that
// the new record was saved before the filter was applied.
void TestActiveSearch::pendingEditSettledFirst_data() {
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedView");
    QTest::addColumn<QString>("storedName");  // Adi of the first record as stored afterwards
    const auto row = [](const char* name, const char* pending, const char* typed,
                        const char* expectedView, const char* storedName) {
        QTest::newRow(name) << QString(pending) << QString(typed) << QString(expectedView)
                            << QString(storedName);
    };
    const char* s4 = "Şahin,ŞAHİN,Şahinoğlu,Şamil";
    row("a changed record is saved", "edit changed", "şa", s4, "Yeni");
    row("an untouched edit is dropped", "edit untouched", "şa", s4, "Mehmet");
    row("a changed new record is saved", "insert changed", "şe", "Şener", "Mehmet");
    row("an untouched new record is dropped", "insert untouched", "ş", s4, "Mehmet");
}

void TestActiveSearch::pendingEditSettledFirst() {
    QFETCH(QString, pending);
    QFETCH(QString, typed);
    QFETCH(QString, expectedView);
    QFETCH(QString, storedName);
    Windows windows;
    showSearch();
    // Counted before append(), so a pending new record cannot be part of the number: 15 here, and
    // 16 must be stored once the changed new record is saved.
    const int before = records()->recordCount();
    if (pending.startsWith("edit")) {
        records()->first();
        records()->edit();
        if (pending.endsWith("changed")) records()->fieldByName("Adi")->setText("Yeni");
    } else {
        records()->append();
        if (pending.endsWith("changed")) records()->fieldByName("Soyadi")->setText("Şener");
    }
    // Confirms that something is pending; without it the Browse state checked after typing would
    // prove nothing.
    QVERIFY(records()->editing());
    typeText(Form7->Edit1, typed);
    QCOMPARE(records()->state(), Table::State::Browse);
    QCOMPARE(view(), expectedView);

    // A second table object opened on the same database reads what was really stored, not what the
    // first table holds in memory. It starts on the first record, the one edited in the first two
    // cases.
    std::unique_ptr<Table> stored = windows.db().openRecordTable();
    QCOMPARE(stored->fieldByName("Adi")->text(), storedName);
    QCOMPARE(stored->recordCount(), before + (pending == "insert changed" ? 1 : 0));
}

// With a typed into Edit2 the first record in view is the second one stored, row 1, since the Adi
// of row 0 begins with M. The other table is unfiltered and has to be sent to that row.
void TestActiveSearch::refusedChangeKeepsFilter_data() {
    QTest::addColumn<QString>("before");  // typed into Adı before, or nothing
    QTest::addColumn<int>("storedRow");   // the stored row of the first record in view
    QTest::addColumn<bool>("filteredAfter");
    QTest::addColumn<QString>("filterAfter");
    QTest::newRow("while unfiltered") << QString() << 0 << false << QString();
    QTest::newRow("while a box filters") << QString("a") << 1 << true << QString("[Adi]='a*'");
}

void TestActiveSearch::refusedChangeKeepsFilter() {
    QFETCH(QString, before);
    QFETCH(int, storedRow);
    QFETCH(bool, filteredAfter);
    QFETCH(QString, filterAfter);
    Windows windows;
    showSearch();
    // An empty text types nothing, so in the unfiltered case no box changes and the filter stays
    // off.
    typeText(Form7->Edit2, before);
    const QString viewBefore = view();
    records()->first();
    records()->edit();
    records()->fieldByName("Adi")->setText("Değişti");
    // Meanwhile another program changes the same record: saving ours fails.
    std::unique_ptr<Table> other = windows.db().openRecordTable();
    other->moveToRow(storedRow);
    // Checks that both tables stand on the same record; a change to another one would cause no
    // conflict and no message.
    QCOMPARE(other->fieldByName("Adi")->text(), kRecords[storedRow][1]);
    other->edit();
    other->fieldByName("Babaadi")->setText("Başka");
    other->post();

    DialogAnswerer error = DialogAnswerer::pressing(QStringLiteral("OK"));
    typeText(Form7->Edit1, "ş");
    // Retried, because the message may be answered only after typeText() has returned.
    QTRY_VERIFY(error.answered());
    QVERIFY2(error.text().contains("another user changed the record"), qPrintable(error.text()));
    QCOMPARE(error.title(), ui::applicationTitle());
    QCOMPARE(Form7->Edit1->text(), QStringLiteral("ş"));  // the box keeps the new text
    QCOMPARE(records()->filtered(), filteredAfter);       // the filter as it was
    QCOMPARE(records()->filter(), filterAfter);
    QVERIFY(records()->modified());  // the change is still there to save or drop
    // The refused edit is dropped before the views are compared, so the table is no longer in the
    // middle of an edit and must show the same records as before the typing.
    records()->cancel();
    QCOMPARE(view(), viewBefore);
}

// The same conflict as in the test before, this time met while closing. ş* keeps the first stored
// record at the head of the view, so first() reaches the same record in both tables. The edit is
// still pending at the end, and the destructor of Windows cancels it.
void TestActiveSearch::refusedUnfilterStillHides() {
    Windows windows;
    showSearch();
    typeText(Form7->Edit1, "ş");
    records()->first();
    records()->edit();
    records()->fieldByName("Adi")->setText("Değişti");
    std::unique_ptr<Table> other = windows.db().openRecordTable();
    other->first();
    other->edit();
    other->fieldByName("Babaadi")->setText("Başka");
    other->post();

    DialogAnswerer error = DialogAnswerer::pressing(QStringLiteral("OK"));
    Form7->close();
    QTRY_VERIFY(error.answered());
    QVERIFY2(error.text().contains("another user changed the record"), qPrintable(error.text()));
    QVERIFY(!Form7->isVisible());    // hidden all the same
    QVERIFY(records()->filtered());  // and the filter stays on
    QCOMPARE(records()->filter(), QStringLiteral("[Soyadi]='ş*'"));
}

// The row is the place on the screen, not the number in the box name: Edit5 stands in the fourth
// row and Edit4 in the fifth.
void TestActiveSearch::layout_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("boxName");
    const auto row = [](int index, const char* label, const char* boxName) {
        QTest::addRow("%d %s", index + 1, label) << index << QString(label) << QString(boxName);
    };
    row(0, "Soyadı", "Edit1");
    row(1, "Adı", "Edit2");
    row(2, "Baba Adı", "Edit3");
    row(3, "İli", "Edit5");
    row(4, "Suçu", "Edit4");
    row(5, "A. Makam", "Edit6");
}

void TestActiveSearch::layout() {
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(QString, boxName);
    Windows windows;
    QLineEdit* edit = box(boxName);
    QVERIFY(edit);
    // Rows are 24 pixels apart, so the tops run 8, 32, 56 and so on to 8 + 24 * 5 = 128. The left
    // edge is compared with itself here; the last loop checks that it is the same for all boxes.
    QCOMPARE(edit->geometry(), QRect(edit->x(), 8 + 24 * row, 89, 17));
    QCOMPARE(edit->font().pixelSize(), 11);
    QCOMPARE(edit->font().family(), ui::fontFamily(QStringLiteral("MS Sans Serif")));
    QVERIFY(!edit->font().bold());
    QVERIFY(edit->geometry().right() < Form7->width());

    QLabel* caption = nullptr;
    // The label is looked up by its text, so a changed caption fails the check that follows with
    // the expected text in its message.
    for (QLabel* l : Form7->findChildren<QLabel*>())
        if (l->text() == label) caption = l;
    QVERIFY2(caption, qPrintable(label));
    QVERIFY(caption->font().bold());
    QCOMPARE(caption->font().pixelSize(), 11);
    QCOMPARE(caption->font().family(), ui::fontFamily(QStringLiteral("Tahoma")));
    QVERIFY(caption->alignment() & Qt::AlignRight);
    QVERIFY(caption->geometry().right() < edit->x());  // to the left of its box
    QCOMPARE(caption->y(), edit->y());
    // The text must fit the label in the font really in use, or part of it would be cut off.
    QVERIFY(caption->fontMetrics().horizontalAdvance(label) <= caption->width());
    // The right edge is common to every label, and every box starts at the same place.
    for (QLabel* l : Form7->findChildren<QLabel*>())
        QCOMPARE(l->geometry().right(), caption->geometry().right());
    for (QLineEdit* e : Form7->findChildren<QLineEdit*>()) QCOMPARE(e->x(), edit->x());
}

void TestActiveSearch::frameAndPlace() {
    Windows windows;
    QCOMPARE(Form7->windowTitle(), QStringLiteral("Aktif Arama"));
    QCOMPARE(Form7->size(), QSize(175, 156));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(Form7->minimumSize(), Form7->maximumSize());
    const Qt::WindowFlags flags = Form7->windowFlags();
    // The mask leaves the window type alone. Qt::Tool shares bits with other types, so testing it
    // with a plain & would accept those as well.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(Form7->autoFillBackground());
    QCOMPARE(Form7->palette().color(Form7->backgroundRole()),
             QApplication::palette().color(QPalette::Button));

    showSearch();
    QCOMPARE(Form7->pos(), QPoint(309, 141));
    QVERIFY(!QApplication::activeModalWidget());  // modeless
    Form7->move(420, 260);                        // where the user puts it
    Form7->hide();
    showSearch();
    // The starting place applies to the first showing only; after that the window comes back where
    // it was left.
    QCOMPARE(Form7->pos(), QPoint(420, 260));
}

// Focus follows the numbers in the box names, 1 to 6 and around to 1, and not the rows on the
// screen, so between Edit3 and Edit6 it goes down past a row and back up.
void TestActiveSearch::tabOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("to");
    const auto row = [](const char* name, const char* from, bool backwards, const char* to) {
        QTest::newRow(name) << QString(from) << backwards << QString(to);
    };
    row("Soyadı → Adı", "Edit1", false, "Edit2");
    row("Adı → Baba Adı", "Edit2", false, "Edit3");
    row("Baba Adı → Suçu, a row down", "Edit3", false, "Edit4");
    row("Suçu → İli, back up", "Edit4", false, "Edit5");
    row("İli → A. Makam", "Edit5", false, "Edit6");
    row("A. Makam → Soyadı, around", "Edit6", false, "Edit1");
    row("A. Makam ← İli, Shift+Tab", "Edit6", true, "Edit5");
    row("İli ← Suçu, Shift+Tab", "Edit5", true, "Edit4");
    row("Suçu ← Baba Adı, Shift+Tab", "Edit4", true, "Edit3");
}

void TestActiveSearch::tabOrder() {
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(QString, to);
    Windows windows;
    showSearch();
    // Holds the layout that makes this order differ from the rows; if the two boxes changed
    // places, the row names above would no longer be true.
    QVERIFY(Form7->Edit4->y() > Form7->Edit5->y());  // Suçu is the row below İli
    box(from)->setFocus();
    QCOMPARE(QApplication::focusWidget(), box(from));
    // Qt reports Shift+Tab as the key Backtab with Shift held, not as Tab, so the test has to send
    // that key.
    if (backwards)
        QTest::keyClick(box(from), Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(box(from), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box(to));
    QVERIFY(!records()->filtered());  // moving between boxes changes nothing
}

// Makes the QApplication the windows need and runs the private slots in the order of their
// declaration, each once for every row of its _data function. The class is declared in a source
// file, so the code moc generates for Q_OBJECT has to be included after it.
QTEST_MAIN(TestActiveSearch)
#include "tst_activesearch.moc"
