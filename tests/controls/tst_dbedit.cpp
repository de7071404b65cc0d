// The data-aware edit box on real table files: what it shows, how typing starts editing, when
// the text reaches the field, Escape, number and length rules in the Turkish and an English
// locale, the date mask, and refusals that keep the typed text and the focus.
#include "BoundWindow.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "DateFormat.h"
#include "DialogAnswerer.h"
#include "EDatabaseError.h"
#include "TestDatabase.h"
#include "TestInput.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using State = Table::State;
using Values = TestDatabase::Values;

// The rows of changesWithoutKeysStartEdit carry a State in a test data column. Columns are stored
// through Qt's meta-type system, so the enum has to be declared to it before addColumn<State> can
// compile.
Q_DECLARE_METATYPE(Table::State)

namespace {

// The two locales differ in the decimal separator, a comma in Turkish and a point in English. That
// is what the number rows turn on: "1,5" is a number under the first and not under the second.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Numbers follow the default locale: set for one test row, given back to the system's after it.
[[nodiscard]] auto numbersIn(const QLocale& locale) {
    // Keep the result in a named variable that lives as long as the test body, since the default
    // locale goes back as soon as the guard is destroyed. Declared before the Fixture, it is
    // destroyed after it, so the box is built, used and taken down under one locale. The restore
    // also runs when a failing QCOMPARE returns early.
    QLocale::setDefault(locale);
    return qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
}

// Uses the short date format in force when it is called, so an expected text built here follows
// setShortDate instead of fixing one order or separator.
QString dateText(int year, int month, int day) {
    return dateformat::format(QDate(year, month, day));
}

// The two spaces after the first sentence are part of the compared text. Compare this constant
// with what errorOf returns and kMaskShown with what errorShownBy returns. The floating point
// refusal, by contrast, is expected with the same text from both.
const QString kMaskMessage =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes");
// The same as the default error display shows it, with its full stop.
const QString kMaskShown = kMaskMessage + QLatin1Char('.');

// A shown window with the box under test bound to a record table, and a plain box that takes
// the focus when the test leaves the bound one.
struct Fixture : BoundWindow {
    // The records go into the database before the table is opened, so the view starts on the first
    // of them; an empty list gives an empty view. A negative length leaves the box's own setting
    // untouched, while zero or more is set before the field is attached. The window is shown only
    // once the box is bound.
    explicit Fixture(const QList<Values>& records, const QString& field, int length = -1) {
        if (!records.isEmpty()) db.addRecords(records);
        bind(db.openRecordTable());
        edit = add(new DBEdit);
        edit->setObjectName(QStringLiteral("edit"));
        if (length >= 0) edit->setMaxLength(length);
        edit->setDataSource(&source);
        edit->setDataField(field);
        show();
    }

    // The window active and the bound box focused.
    bool focus() { return BoundWindow::focus(edit); }

    // The name is read as Latin-1, which suits the plain ASCII field names used here. Tests that
    // hold the name in a QString pass it through qPrintable.
    Field* field(const char* name) const { return table->fieldByName(QLatin1String(name)); }

    DBEdit* edit = nullptr;
};

}  // namespace

// Qt Test runs the private slots one after another and feeds a test the rows of the slot with the
// same name plus "_data". Tests build their own database and window, so records do not carry over.
// What they share is process-wide: the default locale and the short date format, put back by
// guards where a test changes them, and the clipboard, which is not put back, so a test that
// pastes must fill it first.
class TestDBEdit : public QObject {
    Q_OBJECT

private slots:
    // The Turkish short date, whatever the machine's locale: the date cases are typed day first.
    // Another format has a test of its own.
    void initTestCase() { dateformat::setShortDate({true, QLatin1Char('.')}); }
    void showsFieldText_data();
    void showsFieldText();
    void followsMovesAndChanges();
    void followsSourceAndClosing();
    void typingStartsEdit_data();
    void typingStartsEdit();
    void typingOnEmptyViewInserts();
    void changesWithoutKeysStartEdit_data();
    void changesWithoutKeysStartEdit();
    void refusedEditDropsKey();
    void focusOutWritesField();
    void focusOutKeepsFocusOnlyOnRefusal();
    void leavingTheWindowHandsOverQuietly_data();
    void leavingTheWindowHandsOverQuietly();
    void updateRecordHandsOverPendingText();
    void updateRecordReachesOtherSources();
    void escapeRestoresFieldText();
    void enterReachesTheDefaultButton();
    void refusedFloatKeepsTextAndFocus_data();
    void refusedFloatKeepsTextAndFocus();
    void numberBoxTakesOnlyNumberCharacters_data();
    void numberBoxTakesOnlyNumberCharacters();
    void numberBoxTakesWhatItShows_data();
    void numberBoxTakesWhatItShows();
    void numberBoxOnPost_data();
    void numberBoxOnPost();
    void textBoxTakesEveryCharacter();
    void length_data();
    void length();
    void pasteIsCutToLength();
    void alignment_data();
    void alignment();
    void dateMask();
    void dateMaskFollowsShortDateFormat();
    void dateMaskTyping_data();
    void dateMaskTyping();
    void untouchedMaskedBoxLeavesQuietly();
    void unfilledYearOnPostIsRefused();
    void autoIncrementIsReadOnly();
};

// A length of -1 leaves the box's own setting. Where a row gives a length shorter than the text,
// the full text is still expected: the limit binds what the user enters, not what the field
// already holds.
void TestDBEdit::showsFieldText_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shown");

    const QLocale tr = kTurkish;
    QTest::newRow("text") << tr << "Soyadi" << QVariant("Yılmaz") << -1 << "Yılmaz";
    QTest::newRow("empty text") << tr << "Soyadi" << QVariant() << -1 << "";
    QTest::newRow("whole number") << tr << "Tckimlikno" << QVariant(12345678901.0) << 11
                                  << "12345678901";
    // 12345678901,5 has 13 characters against a limit of 11. Cutting it would show a different
    // number from the one stored, so it must appear whole, with the separator of the row's locale.
    QTest::newRow("fraction longer than the box's length, Turkish")
        << tr << "Tckimlikno" << QVariant(12345678901.5) << 11 << "12345678901,5";
    QTest::newRow("fraction longer than the box's length, English")
        << kEnglish << "Tckimlikno" << QVariant(12345678901.5) << 11 << "12345678901.5";
    // This field is shown as a whole number, so 12345678901.6 appears as 12345678902, whereas
    // Tckimlikno in the rows above keeps its fraction.
    QTest::newRow("whole-number format rounds")
        << tr << "Tckimlik1" << QVariant(12345678901.6) << 11 << "12345678902";
    QTest::newRow("date") << tr << "Dtarih" << QVariant("2001-03-05") << 10 << dateText(2001, 3, 5);
    // The text has 14 characters and the limit is 5. If display cut it to "Abdur", a later
    // hand-over could replace the stored name with the shortened one.
    QTest::newRow("text longer than the window's length")
        << tr << "Soyadi" << QVariant("Abdurrahmangil") << 5 << "Abdurrahmangil";
}

void TestDBEdit::showsFieldText() {
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(int, length);
    QFETCH(QString, shown);
    const auto restore = numbersIn(locale);
    Fixture f({{{field, stored}}}, field, length);
    QCOMPARE(f.edit->text(), shown);
    // Showing a value must not count as a change by the user, or leaving the box would write it
    // back. The text is compared again after the box gets the focus, because entering it must not
    // reformat or shorten what it shows.
    QVERIFY(!f.edit->isModified());
    QVERIFY(f.focus());
    QCOMPARE(f.edit->text(), shown);
}

// The box is never touched here. The moves, the new field value, the cancels, the appended record
// and the filter all happen on the table or field, and the box has to follow each of them by
// itself.
void TestDBEdit::followsMovesAndChanges() {
    Fixture f({{{"Soyadi", "Kaya"}}, {{"Soyadi", "Demir"}}, {{"Soyadi", "Şahin"}}}, "Soyadi");
    QCOMPARE(f.edit->text(), QString("Kaya"));
    f.table->next();
    QCOMPARE(f.edit->text(), QString("Demir"));
    f.table->last();
    QCOMPARE(f.edit->text(), QString("Şahin"));
    f.table->edit();
    // A value set by code during an edit shows at once, without a post. The cancel below then
    // brings back the stored text, so the box must follow both changes.
    f.field("Soyadi")->setText("Öztürk");
    QCOMPARE(f.edit->text(), QString("Öztürk"));
    f.table->cancel();
    QCOMPARE(f.edit->text(), QString("Şahin"));
    f.table->append();
    QCOMPARE(f.edit->text(), QString());
    f.table->cancel();
    QCOMPARE(f.edit->text(), QString("Şahin"));
    // The pattern matches "Demir" although it is written with a small d. The current record,
    // "Şahin", falls outside the filter, so the view has to move, and the box with it. The
    // expression alone changes nothing until setFiltered turns it on.
    f.table->setFilter("[Soyadi]='d*'");
    f.table->setFiltered(true);
    QCOMPARE(f.edit->text(), QString("Demir"));
}

// A source without a table and a source whose table is closed are treated alike: the box is empty
// and read-only. Both states have to be undone when an open table comes back, which the return to
// the first table checks before that table is closed.
void TestDBEdit::followsSourceAndClosing() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    TestDatabase otherDb;
    otherDb.addSurnames({"Yıldız"});
    auto otherTable = otherDb.openRecordTable();
    f.source.setDataSet(otherTable.get());
    QCOMPARE(f.edit->text(), QString("Yıldız"));
    f.source.setDataSet(nullptr);
    QCOMPARE(f.edit->text(), QString());
    QVERIFY(f.edit->isReadOnly());
    // The source goes back to the fixture's table here, well before otherTable and otherDb are
    // destroyed at the end of the test.
    f.source.setDataSet(f.table.get());
    QCOMPARE(f.edit->text(), QString("Kaya"));
    QVERIFY(!f.edit->isReadOnly());
    f.table->close();
    QCOMPARE(f.edit->text(), QString());
    QVERIFY(f.edit->isReadOnly());
    QVERIFY(f.focus());
    // A key typed over a closed table must be ignored: it neither appears in the box nor opens the
    // table or raises its state from Inactive.
    typeText(f.edit, "x");
    QCOMPARE(f.edit->text(), QString());
    QCOMPARE(f.table->state(), State::Inactive);
}

// What starts an edit is the kind of key, not whether the text changed. With the caret at the end
// and nothing selected, Delete and Cut leave "Kaya" as it is and still put the table into Edit,
// while caret moves, selecting and copying leave it in Browse.
void TestDBEdit::typingStartsEdit_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter") << QKeySequence(Qt::Key_A) << true << "Kayaa";
    QTest::newRow("backspace") << QKeySequence(Qt::Key_Backspace) << true << "Kay";
    QTest::newRow("delete") << QKeySequence(Qt::Key_Delete) << true << "Kaya";
    QTest::newRow("paste") << QKeySequence(QKeySequence::Paste) << true << "KayaTaş";
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << true << "Kaya";
    QTest::newRow("left") << QKeySequence(Qt::Key_Left) << false << "Kaya";
    QTest::newRow("home") << QKeySequence(Qt::Key_Home) << false << "Kaya";
    QTest::newRow("select to start")
        << QKeySequence(QKeySequence::SelectStartOfLine) << false << "Kaya";
    QTest::newRow("copy") << QKeySequence(QKeySequence::Copy) << false << "Kaya";
}

void TestDBEdit::typingStartsEdit() {
    QFETCH(QKeySequence, keys);
    QFETCH(bool, starts);
    QFETCH(QString, text);
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    // Places the caret after the last letter with nothing selected, whatever the focus change did
    // to the selection. The expected texts depend on it: "Kayaa" for the letter, "Kay" for
    // Backspace, and no change for Delete.
    f.edit->end(false);
    QGuiApplication::clipboard()->setText("Taş");
    QTest::keySequence(f.edit, keys);
    QCOMPARE(f.table->state(), starts ? State::Edit : State::Browse);
    QCOMPARE(f.edit->text(), text);
    // Typed text stays in the box until it is handed over.
    QCOMPARE(f.field("Soyadi")->text(), QString("Kaya"));
}

// There is no record to edit, so the first key has to start an insertion and still land in the
// box. The second key must join that same insertion: "Ak" arrives whole and the table ends with
// one record, not two.
void TestDBEdit::typingOnEmptyViewInserts() {
    Fixture f({}, "Soyadi");
    QVERIFY(f.focus());
    typeText(f.edit, "Ak");
    QCOMPARE(f.table->state(), State::Insert);
    QCOMPARE(f.edit->text(), QString("Ak"));
    f.leave();
    QCOMPARE(f.field("Soyadi")->text(), QString("Ak"));
    f.table->post();
    QCOMPARE(f.table->recordCount(), 1);
}

void TestDBEdit::changesWithoutKeysStartEdit_data() {
    QTest::addColumn<QStringList>("surnames");
    QTest::addColumn<QString>("action");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("text");

    // The state to expect follows from the records: with one in the view the change edits it, and
    // with none it inserts. The cut row selects the whole text first, so its expected text is
    // empty, and that empty text must reach the field as well.
    QTest::newRow("menu paste") << QStringList({"Kaya"}) << "paste" << State::Edit << "KayaTaş";
    QTest::newRow("menu cut") << QStringList({"Kaya"}) << "cut" << State::Edit << "";
    QTest::newRow("menu paste on an empty view")
        << QStringList() << "paste" << State::Insert << "Taş";
}

// The context menu's paste and cut change the text without a key.
void TestDBEdit::changesWithoutKeysStartEdit() {
    QFETCH(QStringList, surnames);
    QFETCH(QString, action);
    QFETCH(State, state);
    QFETCH(QString, text);
    QList<Values> records;
    for (const QString& s : surnames) records.append({{"Soyadi", s}});
    Fixture f(records, "Soyadi");
    QVERIFY(f.focus());
    QGuiApplication::clipboard()->setText("Taş");
    // paste() and cut() are called directly, so no key event passes through the box. Code that
    // starts the edit only in the key handler would miss these changes, and the typed-over text
    // would have no edit to go into.
    if (action == "paste") {
        f.edit->end(false);
        f.edit->paste();
    } else {
        f.edit->selectAll();
        f.edit->cut();
    }
    QCOMPARE(f.table->state(), state);
    QCOMPARE(f.edit->text(), text);
    QVERIFY(f.edit->isModified());
    f.leave();
    QCOMPARE(f.field("Soyadi")->text(), text);
}

void TestDBEdit::refusedEditDropsKey() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    // Another program removes the record just before the key: the view still lists it, as it
    // does until the table sees the change a moment later.
    auto remover = f.db.openRecordTable();
    // The removal is made through a second table object on the same database, so f.table learns of
    // it only when it next looks at the file. The key below then asks for an edit of a record that
    // no longer exists.
    remover->deleteRecord();
    f.table->setFiltered(false);
    const QString error = errorShownBy([&] { QTest::keyClick(f.edit, Qt::Key_X); });
    QCOMPARE(error,
             QString("Table1: Couldn't perform the edit because another user deleted the record."));
    // While the error was up the table may have seen the removal and dropped the record; the
    // edit shows the field as the table has it either way, without the key.
    QCOMPARE(f.edit->text(), f.field("Soyadi")->text());
    // The modified flag must be clear after the refusal. Otherwise leaving the box would try to
    // hand over text for an edit that never began.
    QVERIFY(!f.edit->isModified());
    QCOMPARE(f.table->state(), State::Browse);
}

// The text passes through three places, and each step is checked: it stays in the box while typed,
// goes to the field when the focus leaves, and reaches the file on post. The last check opens a
// new table, so it cannot be met by a value held only in f.table's buffer.
void TestDBEdit::focusOutWritesField() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    f.edit->selectAll();
    typeText(f.edit, "Çelik");
    QCOMPARE(f.field("Soyadi")->text(), QString("Kaya"));
    f.leave();
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.field("Soyadi")->text(), QString("Çelik"));
    QVERIFY(f.table->modified());
    QVERIFY(!f.edit->isModified());
    f.table->post();
    QCOMPARE(f.db.openRecordTable()->fieldByName("Soyadi")->text(), QString("Çelik"));
}

// Entering and leaving a box without typing must not start an edit. If it did, merely tabbing
// through a form would put the record into Edit state.
void TestDBEdit::focusOutKeepsFocusOnlyOnRefusal() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    f.leave();
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.table->state(), State::Browse);
    QVERIFY(!f.table->modified());
}

// "1e" is made of characters the number box accepts, yet is no number, and "1203" fills day and
// month but not the year. Both therefore get into the box and are refused only when it hands its
// text over.
void TestDBEdit::leavingTheWindowHandsOverQuietly_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");

    QTest::newRow("text") << "Soyadi"
                          << "Demir" << true;
    QTest::newRow("number") << "Tckimlikno"
                            << "123" << true;
    QTest::newRow("refused number stays in the box") << "Tckimlikno"
                                                     << "1e" << false;
    QTest::newRow("unfilled date stays in the box") << "Dtarih"
                                                    << "1203" << false;
}

// Another window becoming active may move the record (the main window's grid): valid typed
// text goes to the field; a refused one stays in the box without a message, for the user to
// correct when coming back.
void TestDBEdit::leavingTheWindowHandsOverQuietly() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    // The record holds only a first name, so the field under test starts out null in every row. A
    // refused text must leave it null, and a taken one is the only thing that can fill it.
    Fixture f({{{"Adi", "Ali"}}}, field, field == "Dtarih" ? 10 : -1);
    QVERIFY(f.focus());
    f.edit->home(false);
    typeText(f.edit, typed);
    QWidget second;
    second.show();
    // Losing the focus to another window must not bring up a message, hence the empty text
    // expected here. The QVERIFY inside returns from the lambda only: if activation fails, the
    // failure is recorded but the checks below still run.
    QCOMPARE(errorShownBy([&] {
                 second.activateWindow();
                 QVERIFY(QTest::qWaitForWindowActive(&second));
             }),
             QString());
    QCOMPARE(f.edit->isModified(), !taken);
    if (taken)
        QCOMPARE(f.field(qPrintable(field))->text(), typed);
    else
        QVERIFY(f.field(qPrintable(field))->isNull());
    // Only the first two characters are compared because the date mask adds separators: typed
    // "1203" is held as "12.03." and so does not start with the typed text as a whole.
    QVERIFY(f.edit->text().startsWith(typed.left(2)));
    // Back in the window, leaving the box reports what was refused.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(QApplication::focusWidget(), f.edit);
    // Leaving within the window is the loud path. A text refused quietly before is reported now,
    // and one already taken has nothing left to report, so the message is empty exactly when the
    // row says taken.
    QCOMPARE(errorShownBy([&] { f.leave(); }).isEmpty(), taken);
}

// Posting through the source must first collect the text still in the box, because the focus does
// not move and no focus-out hands it over. Without that step "Kaya" would be saved and the typed
// letters lost.
void TestDBEdit::updateRecordHandsOverPendingText() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    f.edit->end(false);
    typeText(f.edit, "lı");
    f.source.post();
    QVERIFY(f.edit->hasFocus());
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.edit->text(), QString("Kayalı"));
    QCOMPARE(f.db.openRecordTable()->fieldByName("Soyadi")->text(), QString("Kayalı"));
    // With nothing typed there is nothing to hand over, and the engine's own refusal stands.
    QCOMPARE(errorOf([&] { f.source.post(); }),
             QString("Table1: Dataset not in edit or insert mode"));
}

// Two sources serve one table, and the typing happens in a box on the second while the post goes
// through the first. The pending text belongs to the shared record, so it has to be collected
// through the table from both sources; asking only the posting source's own boxes would save
// "Ali".
void TestDBEdit::updateRecordReachesOtherSources() {
    Fixture f({{{"Soyadi", "Kaya"}, {"Tasgor", "Ali"}}}, "Soyadi");
    DataSource mainSource;
    mainSource.setDataSet(f.table.get());
    auto* tasgor = new DBEdit;
    tasgor->setDataSource(&mainSource);
    tasgor->setDataField("Tasgor");
    // The layout makes the window the parent of the box, which shows it and lets it take the
    // focus. The window is made active first, through f.focus(), since setFocus gives no keyboard
    // focus in an inactive window.
    f.window.layout()->addWidget(tasgor);
    QVERIFY(f.focus());
    tasgor->setFocus();
    tasgor->end(false);
    typeText(tasgor, "can");
    f.source.post();
    QCOMPARE(f.db.openRecordTable()->fieldByName("Tasgor")->text(), QString("Alican"));
}

// Escape puts the field's text back, clears the modified flag and keeps the focus. The leave
// afterwards proves the flag matters: nothing is handed over, so the field keeps "Kaya" and the
// table reports no modification.
void TestDBEdit::escapeRestoresFieldText() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    f.edit->selectAll();
    typeText(f.edit, "Arslan");
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(f.edit->text(), QString("Kaya"));
    QVERIFY(!f.edit->isModified());
    QVERIFY(f.edit->hasFocus());
    f.leave();
    QCOMPARE(f.field("Soyadi")->text(), QString("Kaya"));
    QVERIFY(!f.table->modified());
}

// Uses a dialog of its own because QDialog is what turns Return into a click on the default
// button, and only if the line edit lets the key through. The click does not move the focus, so
// the post has to fetch "Kayacan" from the box. The database, table and source are declared before
// the dialog and so outlive its widgets.
void TestDBEdit::enterReachesTheDefaultButton() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    auto table = db.openRecordTable();
    DataSource source;
    source.setDataSet(table.get());
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new DBEdit;
    edit->setDataSource(&source);
    edit->setDataField("Soyadi");
    auto* save = new QPushButton("Kaydet");
    save->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(save);
    int saves = 0;
    connect(save, &QPushButton::clicked, [&] {
        ++saves;
        source.post();
    });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    edit->end(false);
    typeText(edit, "can");
    QTest::keyClick(edit, Qt::Key_Return);
    // Exactly one click is expected. A box that swallowed Return would give zero, and one that
    // acted on it and also passed it on could give two.
    QCOMPARE(saves, 1);
    QVERIFY(edit->hasFocus());
    QCOMPARE(db.openRecordTable()->fieldByName("Soyadi")->text(), QString("Kayacan"));
}

// These texts consist only of characters the number box accepts in the row's locale, so typing
// does not filter them. They fail as a whole, when the box tries to turn them into a value.
void TestDBEdit::refusedFloatKeepsTextAndFocus_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");

    QTest::newRow("exponent without digits") << kEnglish << "1e";
    QTest::newRow("sign inside") << kTurkish << "1-2";
    QTest::newRow("two separators") << kEnglish << "1.2.3";
    QTest::newRow("two Turkish separators") << kTurkish << "1,2,3";
    QTest::newRow("Turkish separator at the exponent") << kTurkish << "1e,5";
    QTest::newRow("signs only") << kEnglish << "+-";
}

// A refusal must cost the user nothing. The text, the focus, the modified flag and the Edit state
// all stay, and the field stays null. The test then goes through both ways of handing over,
// focus-out and post, and ends with a correction to show that the box is not stuck.
void TestDBEdit::refusedFloatKeepsTextAndFocus() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    const auto restore = numbersIn(locale);
    Fixture f({{{"Soyadi", "Kaya"}}}, "Tckimlikno", 11);
    QVERIFY(f.focus());
    typeText(f.edit, typed);
    QCOMPARE(errorShownBy([&] { f.leave(); }),
             QString("'%1' is not a valid floating point value for field 'Tckimlikno'").arg(typed));
    QVERIFY(f.edit->hasFocus());
    QCOMPARE(f.edit->text(), typed);
    QVERIFY(f.edit->isModified());
    QVERIFY(f.field("Tckimlikno")->isNull());
    QCOMPARE(f.table->state(), State::Edit);
    // The same refusal when the record is posted with the text still in the box.
    QCOMPARE(errorOf([&] { f.source.post(); }),
             QString("'%1' is not a valid floating point value for field 'Tckimlikno'").arg(typed));
    QCOMPARE(f.table->state(), State::Edit);
    QCOMPARE(f.edit->text(), typed);
    // A correction goes through.
    f.edit->selectAll();
    typeText(f.edit, "12345678901");
    f.leave();
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.field("Tckimlikno")->asFloat(), 12345678901.0);
}

// The filter looks at single characters, not at the form of the number: "+-Ee" is kept although it
// is no number. Dropping a character joins its neighbours, so "1.5" typed in Turkish becomes "15"
// and "12a3x" becomes "123".
void TestDBEdit::numberBoxTakesOnlyNumberCharacters_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("digits") << kTurkish << "0123456789"
                            << "0123456789";
    QTest::newRow("signs and exponents") << kTurkish << "+-Ee"
                                         << "+-Ee";
    QTest::newRow("Turkish decimal separator") << kTurkish << "1,5"
                                               << "1,5";
    QTest::newRow("point is not the Turkish separator") << kTurkish << "1.5"
                                                        << "15";
    QTest::newRow("English decimal separator") << kEnglish << "1.5"
                                               << "1.5";
    QTest::newRow("comma is not the English separator") << kEnglish << "1,5"
                                                        << "15";
    QTest::newRow("letters dropped") << kTurkish << "12a3x"
                                     << "123";
    QTest::newRow("space dropped") << kTurkish << "1 2"
                                   << "12";
    QTest::newRow("Turkish letters dropped") << kTurkish << "ğ1ş"
                                             << "1";
    QTest::newRow("nothing kept") << kEnglish << "abc"
                                  << "";
    QTest::newRow("dotless and dotted i dropped") << kTurkish << "1ş2ı3İ"
                                                  << "123";
    QTest::newRow("Cyrillic letters dropped") << kTurkish << "4ş5Ж6"
                                              << "456";
    // The emoji lies outside the basic plane and takes two UTF-16 units. Both halves have to go,
    // or half a character would remain between the 7 and the 8.
    QTest::newRow("emoji dropped") << kTurkish << QString("7") + QString("\U0001F600") + "8"
                                   << "78";
    QTest::newRow("the characters of a Turkish number") << kTurkish << "+1,5e-3E."
                                                        << "+1,5e-3E";
    QTest::newRow("the characters of an English number") << kEnglish << "+1.5e-3E,"
                                                         << "+1.5e-3E";
}

void TestDBEdit::numberBoxTakesOnlyNumberCharacters() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    const auto restore = numbersIn(locale);
    Fixture f({{{"Soyadi", "Kaya"}}}, "Tckimlik3", 11);
    QVERIFY(f.focus());
    typeText(f.edit, typed);
    QCOMPARE(f.edit->text(), kept);
    // A dropped key does not start editing.
    QCOMPARE(f.table->state(), kept.isEmpty() ? State::Browse : State::Edit);
}

// What a number box shows, at rest and while edited, typed over its text key by key is taken
// as the value shown: the whole-number format stores the number it shows.
void TestDBEdit::numberBoxTakesWhatItShows_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("taken");
    // Adds two rows for each call, one per locale, with the same stored and taken values, so that
    // only the shown text can differ. The row names get the locale as a suffix to stay distinct.
    const auto row = [](const char* name, const char* field, double stored, const char* turkish,
                        const char* english, double taken) {
        QTest::addRow("%s, Turkish", name) << kTurkish << field << stored << turkish << taken;
        QTest::addRow("%s, English", name) << kEnglish << field << stored << english << taken;
    };
    row("fraction", "Tckimlikno", 5.25, "5,25", "5.25", 5.25);
    row("negative fraction", "Tckimlikno", -0.5, "-0,5", "-0.5", -0.5);
    row("identity number", "Tckimlikno", 12345678901.0, "12345678901", "12345678901",
        12345678901.0);
    row("small value with an exponent", "Tckimlikno", 2.5e-9, "2,5E-9", "2.5E-9", 2.5e-9);
    row("large value with an exponent", "Tckimlikno", 1.25e20, "1,25E20", "1.25E20", 1.25e20);
    row("whole-number format", "Tckimlik1", 98765432109.0, "98765432109", "98765432109",
        98765432109.0);
    // Here stored and taken differ. 7.5 is shown as "8", and once the user types that "8" the
    // value becomes 8.0: a typed text counts for what it says, not for the fraction that was
    // hidden.
    row("whole-number format rounds", "Tckimlik2", 7.5, "8", "8", 8.0);
    // -1e20 is beyond the range of a signed 64-bit integer, about 9.2e18 either way, so the
    // whole-number text cannot be formed or read through such an integer.
    row("whole-number format beyond 64 bits", "Tckimlik3", -1e20, "-100000000000000000000",
        "-100000000000000000000", -1e20);
}

void TestDBEdit::numberBoxTakesWhatItShows() {
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(double, taken);
    const auto restore = numbersIn(locale);
    // No length is passed, so the box keeps its own setting. A limit of 11 would cut the longest
    // text here, which has 22 characters with its sign, while it is typed back.
    Fixture f({{{field, stored}}}, field);
    QCOMPARE(f.edit->text(), shown);
    QVERIFY(f.focus());
    QCOMPARE(f.edit->text(), shown);
    f.edit->selectAll();
    typeText(f.edit, shown);
    QCOMPARE(f.edit->text(), shown);  // no key of it dropped
    // The typed text equals the text it replaced, yet it still counts as a change. The comparisons
    // below therefore test a real hand-over and not a value that was left alone.
    QVERIFY(f.edit->isModified());
    QCOMPARE(errorShownBy([&] { f.leave(); }), QString());
    QCOMPARE(f.field(qPrintable(field))->value(), QVariant(taken));
    QCOMPARE(errorOf([&] { f.source.post(); }), QString());
    QCOMPARE(f.db.openRecordTable()->fieldByName(field)->value(), QVariant(taken));
    QCOMPARE(f.edit->text(), shown);
}

// What a number box holds after text typed, pasted or committed by an input method into a new
// record, and what a post makes of it: the value stored and then shown, or the refusal, the text
// kept in the box and nothing stored.
void TestDBEdit::numberBoxOnPost_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");    // what the box holds before the post
    QTest::addColumn<QString>("message");  // the refusal, or empty
    QTest::addColumn<QVariant>("stored");  // the value read back when taken
    QTest::addColumn<QString>("after");    // what the box shows for the saved value
    const QLocale tr = kTurkish, en = kEnglish;
    const auto taken = [](const char* name, const QLocale& locale, const char* field, Entry how,
                          const QString& input, const QString& shown, double stored,
                          const QString& after) {
        QTest::newRow(name) << locale << QString(field) << how << input << shown << QString()
                            << QVariant(stored) << after;
    };
    // The refusal quotes the text in the box, not the raw input, so the expected message is built
    // from shown. Passing both values in one arg() call fills the two places in a single pass, so
    // a percent sign in the text could not be taken for a place marker.
    const auto refused = [](const char* name, const QLocale& locale, const char* field, Entry how,
                            const QString& input, const QString& shown) {
        QTest::newRow(name) << locale << QString(field) << how << input << shown
                            << QStringLiteral(
                                   "'%1' is not a valid floating point value for field '%2'")
                                   .arg(shown, QLatin1String(field))
                            << QVariant() << QString();
    };
    const Entry typed = Entry::Typed, pasted = Entry::Pasted;
    // A 1 followed by 308 zeros, 309 characters, is what the whole-number format shows for 1e308.
    // It far exceeds the box's limit of 11, which again does not apply to a displayed value.
    const QString whole308 = QStringLiteral("1") + QString(308, QLatin1Char('0'));
    const QString emoji = QStringLiteral("\U0001F600");  // a surrogate pair

    taken("typed letters are dropped", tr, "Tckimlikno", typed, "1a2b3", "123", 123, "123");
    // Text committed by an input method is filtered like typed keys, so the box stays empty and
    // the post goes through with a null field. The row is written out because the taken helper can
    // only expect a number.
    QTest::newRow("committed emoji is dropped, the field stays empty")
        << tr << "Tckimlikno" << Entry::Committed << emoji << "" << QString() << QVariant() << "";
    taken("a plus sign", tr, "Tckimlikno", typed, "+5", "+5", 5, "5");
    taken("a minus sign", tr, "Tckimlikno", typed, "-5", "-5", -5, "-5");
    taken("eleven nines", tr, "Tckimlikno", typed, "99999999999", "99999999999", 99999999999.0,
          "99999999999");
    taken("typed past 11 characters: the first 11", tr, "Tckimlikno", typed, "123456789012345",
          "12345678901", 12345678901.0, "12345678901");
    taken("the largest power of ten", tr, "Tckimlikno", typed, "1e308", "1e308", 1e308, "1E308");
    taken("the largest power of ten, as a whole number", tr, "Tckimlik1", typed, "1e308", "1e308",
          1e308, whole308);
    taken("a huge negative, as a whole number", tr, "Tckimlik3", typed, "-1e20", "-1e20", -1e20,
          "-100000000000000000000");
    taken("a Turkish fraction", tr, "Tckimlikno", typed, "5,25", "5,25", 5.25, "5,25");
    taken("an English fraction", en, "Tckimlikno", typed, "5.25", "5.25", 5.25, "5.25");
    // Rounding belongs to the display alone: -0.4 is stored as typed and shown as "0", without a
    // minus sign. The rows with 2.5 work the same way, storing 2.5 and showing "3", where rounding
    // halves to even would show "2".
    taken("below minus one half, as a whole number, Turkish", tr, "Tckimlik2", typed, "-0,4",
          "-0,4", -0.4, "0");
    taken("below minus one half, as a whole number, English", en, "Tckimlik2", typed, "-0.4",
          "-0.4", -0.4, "0");
    taken("a fraction rounds in a whole-number box, Turkish", tr, "Tckimlik0", typed, "2,5", "2,5",
          2.5, "3");
    taken("a fraction rounds in a whole-number box, English", en, "Tckimlik0", typed, "2.5", "2.5",
          2.5, "3");
    // A very long paste is cut to the limit first, and the remaining eleven digits are then read
    // as an ordinary number, with no refusal.
    taken("pasted 100000 digits: the first 11", tr, "Tckimlikno", pasted,
          QString(100000, QLatin1Char('7')), "77777777777", 77777777777.0, "77777777777");
    refused("several separators, Turkish", tr, "Tckimlikno", typed, "1,2,3", "1,2,3");
    refused("several separators, English", en, "Tckimlikno", typed, "1.2.3", "1.2.3");
    refused("two signs", tr, "Tckimlikno", typed, "+-5", "+-5");
    refused("a sign at the end", tr, "Tckimlik4", typed, "5-", "5-");
    refused("a sign alone", tr, "Tckimlikno", typed, "-", "-");
    refused("a separator alone, Turkish", tr, "Tckimlik9", typed, ",", ",");
    refused("a separator alone, English", en, "Tckimlik9", typed, ".", ".");
    refused("an exponent letter alone", tr, "Tckimlik0", typed, "E", "E");
    refused("an exponent without digits", tr, "Tckimlikno", typed, "1e", "1e");
    // The largest double is about 1.8e308, so 1e309 overflows. It must be refused with the text
    // kept, not stored as infinity.
    refused("beyond the largest float", tr, "Tckimlikno", typed, "1e309", "1e309");
    refused("beyond the largest float, negative", tr, "Tckimlik5", typed, "-1e309", "-1e309");
    // Pasted text does not pass the character filter that typed keys do. Letters, spaces and a tab
    // therefore stay in the box as pasted, and the check on the whole text has to refuse them.
    // That includes words such as "NaN" and "inf" that number parsers often accept, as well as
    // digit grouping and the other locale's separator.
    refused("pasted NaN", tr, "Tckimlikno", pasted, "NaN", "NaN");
    refused("pasted inf", tr, "Tckimlik6", pasted, "inf", "inf");
    refused("pasted letters", tr, "Tckimlikno", pasted, "12abc", "12abc");
    refused("pasted with a space inside", tr, "Tckimlikno", pasted, "123 456", "123 456");
    refused("pasted with a TAB", tr, "Tckimlik7", pasted, "12\t3", "12\t3");
    refused("pasted full-width digits", tr, "Tckimlikno", pasted, "１２３", "１２３");
    refused("pasted hexadecimal", tr, "Tckimlik8", pasted, "0x1F", "0x1F");
    refused("pasted with a point in Turkish", tr, "Tckimlikno", pasted, "1.5", "1.5");
    refused("pasted with Turkish grouping", tr, "Tckimlikno", pasted, "1.234,5", "1.234,5");
    refused("pasted with a comma in English", en, "Tckimlikno", pasted, "1,5", "1,5");
}

void TestDBEdit::numberBoxOnPost() {
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);
    QFETCH(QString, after);
    const auto restore = numbersIn(locale);
    Fixture f({}, field, 11);
    // The table is empty, so the new record is started explicitly. The state is then Insert before
    // any input arrives, even in the row where the whole input is dropped.
    f.table->append();
    QVERIFY(f.focus());
    enter(f.edit, input, how);
    QCOMPARE(f.edit->text(), shown);
    QCOMPARE(errorOf([&] { f.source.post(); }), message);
    // After a refusal the insertion must still be open with the text in place, so that the user
    // can correct it. The record count is read through a newly opened table to show that nothing
    // reached the file.
    if (!message.isEmpty()) {
        QCOMPARE(f.table->state(), State::Insert);
        QCOMPARE(f.edit->text(), shown);
        QVERIFY(f.field(qPrintable(field))->isNull());
        QCOMPARE(f.db.openRecordTable()->recordCount(), 0);
        return;
    }
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.db.openRecordTable()->fieldByName(field)->value(), stored);
    QCOMPARE(f.edit->text(), after);
}

// The counterpart of the number filter: a text box takes Turkish letters, spaces and the
// characters special to numbers alike.
void TestDBEdit::textBoxTakesEveryCharacter() {
    Fixture f({{{"Adi", ""}}}, "Adi");
    QVERIFY(f.focus());
    typeText(f.edit, "Ğüşİ öç,1E");
    QCOMPARE(f.edit->text(), QString("Ğüşİ öç,1E"));
}

// The setting is what the window asks for, and the limit is what then applies. A length set by the
// window wins over the field's (8 over 20); otherwise a text field supplies its own. A number
// field has none to supply, so without a setting the limit is 0, which means unlimited.
void TestDBEdit::length_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("limit");

    QTest::newRow("surname from the field") << "Soyadi" << int(DBEdit::LengthFromField) << 20;
    QTest::newRow("remarks from the field") << "Dusunceler" << int(DBEdit::LengthFromField) << 50;
    QTest::newRow("civil registry number from the field") << "Kno" << -1 << 5;
    QTest::newRow("window's length over the field's") << "Soyadi" << 8 << 8;
    QTest::newRow("identity number set by the window") << "Tckimlikno" << 11 << 11;
    QTest::newRow("number without a length") << "Tckimlikno" << -1 << 0;
}

void TestDBEdit::length() {
    QFETCH(QString, field);
    QFETCH(int, setting);
    QFETCH(int, limit);
    Fixture f({{{"Soyadi", "Kaya"}}}, field, setting);
    QCOMPARE(f.edit->effectiveMaxLength(), limit);
    QVERIFY(f.focus());
    f.edit->selectAll();
    // Sixty characters; a number keeps 15 significant digits, so its text is one digit and zeros.
    const QString typed =
        field == "Tckimlikno" ? "1" + QString(59, '0') : QString("1234567890").repeated(6);
    typeText(f.edit, typed);
    QCOMPARE(f.edit->text(), limit > 0 ? typed.left(limit) : typed);
    f.leave();
    // Skipped when there is no limit, because left(0) would give an empty text to compare with.
    if (limit > 0) QCOMPARE(f.field(qPrintable(field))->text(), typed.left(limit));
}

// The limit counts the text already there. "Kaya" takes 4 of the 20 places, so 16 characters of
// the clipboard fit. On the second paste the selected text is replaced and its places are free
// again, so 20 characters fit.
void TestDBEdit::pasteIsCutToLength() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Soyadi");
    QVERIFY(f.focus());
    f.edit->end(false);
    QGuiApplication::clipboard()->setText("Abdurrahmangiloğulları");
    QTest::keySequence(f.edit, QKeySequence::Paste);
    QCOMPARE(f.edit->text(), QString("KayaAbdurrahmangiloğ"));
    QCOMPARE(f.edit->text().size(), 20);
    QCOMPARE(f.table->state(), State::Edit);
    f.edit->selectAll();
    QTest::keySequence(f.edit, QKeySequence::Paste);
    QCOMPARE(f.edit->text(), QString("Abdurrahmangiloğulla"));
    f.leave();
    QCOMPARE(f.field("Soyadi")->text(), QString("Abdurrahmangiloğulla"));
}

void TestDBEdit::alignment_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("rightAtRest");

    QTest::newRow("identity number") << "Tckimlikno" << true;
    QTest::newRow("co-defendant number") << "Tckimlik0" << true;
    QTest::newRow("text") << "Soyadi" << false;
    QTest::newRow("date") << "Dtarih" << false;
}

void TestDBEdit::alignment() {
    QFETCH(QString, field);
    QFETCH(bool, rightAtRest);
    Fixture f({{{"Tckimlikno", 12345678901.0}}}, field);
    const Qt::Alignment atRest = rightAtRest ? Qt::AlignRight : Qt::AlignLeft;
    // alignment() also carries the vertical flags, so the value is masked down to its horizontal
    // part before comparing.
    QCOMPARE(f.edit->alignment() & Qt::AlignHorizontal_Mask, atRest);
    QVERIFY(f.focus());
    QCOMPARE(f.edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    f.leave();
    QCOMPARE(f.edit->alignment() & Qt::AlignHorizontal_Mask, atRest);
    // Moving the table makes the box refresh its text. That refresh must not bring back the left
    // alignment used while the box has the focus.
    f.table->next();
    QCOMPARE(f.edit->alignment() & Qt::AlignHorizontal_Mask, atRest);
}

void TestDBEdit::dateMask() {
    const QString sep(dateformat::shortDate().separator);
    Fixture f({{{"Dtarih", "2001-03-05"}}}, "Dtarih", 10);
    // In a Qt input mask "0" allows a digit without requiring one, while "9" requires it. Day and
    // month may therefore hold a single digit, but the year needs all four. The part after the
    // semicolon names the character that stands for an unfilled place.
    QCOMPARE(f.edit->qtInputMask(), "00" + sep + "00" + sep + "9999;_");
    QCOMPARE(f.edit->displayText(), dateText(2001, 3, 5));
    f.table->append();
    // displayText() is compared because it includes the blanks of the mask, which text() leaves
    // out.
    QCOMPARE(f.edit->displayText(), "__" + sep + "__" + sep + "____");
    // A text field that carries the mask edits through it too; other fields have none.
    f.edit->setDataField("Tahyapan");
    QCOMPARE(f.edit->qtInputMask(), "00" + sep + "00" + sep + "9999;_");
    f.edit->setDataField("Soyadi");
    QCOMPARE(f.edit->qtInputMask(), QString());
}

void TestDBEdit::dateMaskFollowsShortDateFormat() {
    const dateformat::ShortDate saved = dateformat::shortDate();
    const auto restore = qScopeGuard([&] { dateformat::setShortDate(saved); });
    // The new format is set before the Fixture builds its box, and the guard above puts the old
    // one back even if a check fails. With month first, "12252000" is 25 December 2000; read day
    // first it would ask for month 25.
    dateformat::setShortDate({false, QLatin1Char('/')});
    Fixture f({{{"Dtarih", "2001-03-05"}}}, "Dtarih", 10);
    QCOMPARE(f.edit->qtInputMask(), QString("00/00/9999;_"));
    QCOMPARE(f.edit->displayText(), QString("03/05/2001"));
    QVERIFY(f.focus());
    f.edit->home(false);
    typeText(f.edit, "12252000");
    f.leave();
    QCOMPARE(f.field("Dtarih")->asDate(), QDate(2000, 12, 25));
}

void TestDBEdit::dateMaskTyping_data() {
    const QChar sep = dateformat::shortDate().separator;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QDate>("stored");

    QTest::newRow("every digit") << "05032001"
                                 << "05.03.2001"
                                 << "" << QDate(2001, 3, 5);
    // Typing the separator ends a part early and moves to the next one, leaving its second place
    // blank. The display keeps those blanks, "5_.3_.2001", yet the date is taken as 5 March 2001.
    QTest::newRow("one-digit day and month") << QString("5") + sep + "3" + sep + "2001"
                                             << "5_.3_.2001"
                                             << "" << QDate(2001, 3, 5);
    QTest::newRow("year unfilled") << "0503"
                                   << "05.03.____" << kMaskShown << QDate();
    QTest::newRow("year half filled") << "050319"
                                      << "05.03.19__" << kMaskShown << QDate();
    // This text fills the mask completely, so the mask has no objection. The refusal comes from
    // the check that the day exists, and so carries a different message from the unfilled rows.
    QTest::newRow("no such day") << "31022001"
                                 << "31.02.2001"
                                 << QString("'31") + sep + "02" + sep + "2001' is not a valid date."
                                 << QDate();
}

void TestDBEdit::dateMaskTyping() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QFETCH(QDate, stored);
    // The rows write the expected display with points. They are replaced by the separator in
    // force, which keeps the comparison valid for another format.
    shown.replace('.', dateformat::shortDate().separator);
    Fixture f({{{"Soyadi", "Kaya"}}}, "Dtarih", 10);
    QVERIFY(f.focus());
    f.edit->home(false);
    typeText(f.edit, typed);
    QCOMPARE(f.edit->displayText(), shown);
    QCOMPARE(errorShownBy([&] { f.leave(); }), error);
    // The focus stays in the box exactly when there was an error. In those rows stored is an
    // invalid QDate, which is also what asDate() gives for a field that is still null.
    QCOMPARE(f.edit->hasFocus(), !error.isEmpty());
    QCOMPARE(f.field("Dtarih")->asDate(), stored);
    if (error.isEmpty()) return;
    QCOMPARE(f.edit->displayText(), shown);
    // Escape abandons the change, and then the box may be left.
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(errorShownBy([&] { f.leave(); }), QString());
    QVERIFY(f.other->hasFocus());
    QVERIFY(f.field("Dtarih")->isNull());
}

void TestDBEdit::untouchedMaskedBoxLeavesQuietly() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Dtarih", 10);
    QVERIFY(f.focus());
    // An arrow key moves only the caret. The empty mask lacks its year just as an unfilled one
    // does, but since nothing was changed it must not be complained about.
    QTest::keyClick(f.edit, Qt::Key_Right);
    QCOMPARE(errorShownBy([&] { f.leave(); }), QString());
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.table->state(), State::Browse);
    // A box whose text was changed and then emptied again complains.
    QVERIFY(f.focus());
    // Typing a digit and erasing it leaves the box looking as before, but the change has been made
    // and the box now checks its mask on leaving. The complaint depends on the modification, not
    // on how the text looks.
    typeText(f.edit, "1");
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QCOMPARE(errorShownBy([&] { f.leave(); }), kMaskShown);
    QVERIFY(f.edit->hasFocus());
}

void TestDBEdit::unfilledYearOnPostIsRefused() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Suctarihi", 10);
    QVERIFY(f.focus());
    f.edit->home(false);
    typeText(f.edit, "1207");
    // The refusal reaches the caller of post() as an error and is not shown by the box, so it is
    // compared without the added full stop.
    QCOMPARE(errorOf([&] { f.source.post(); }), kMaskMessage);
    QCOMPARE(f.table->state(), State::Edit);
    QVERIFY(f.edit->hasFocus());
    // The year is typed with no caret movement in between. This works only if the refused post
    // left both the text and the caret where they were, after "12.07.", so that the digits
    // complete 12 July 1999.
    typeText(f.edit, "1999");
    f.source.post();
    QCOMPARE(f.table->state(), State::Browse);
    QCOMPARE(f.field("Suctarihi")->asDate(), QDate(1999, 7, 12));
}

// The number is assigned by the table, 1 for the first record, and is not the user's to change.
// Keys must be ignored before they can start an edit, so the state stays Browse while typing as
// well as on leaving.
void TestDBEdit::autoIncrementIsReadOnly() {
    Fixture f({{{"Soyadi", "Kaya"}}}, "Kod");
    QVERIFY(f.edit->isReadOnly());
    QCOMPARE(f.edit->text(), QString("1"));
    QVERIFY(f.focus());
    typeText(f.edit, "7");
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QCOMPARE(f.edit->text(), QString("1"));
    QCOMPARE(f.table->state(), State::Browse);
    f.leave();
    QCOMPARE(f.table->state(), State::Browse);
}

// Supplies main() with an application object and runs the test class. The generated moc file has
// to be included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestDBEdit)
#include "tst_dbedit.moc"
