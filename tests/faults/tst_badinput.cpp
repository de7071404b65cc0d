// Bad input at the keyboard: over-long texts, control characters, quotes and the filter
// syntax's own characters, text beyond code page 1254, and numbers and dates that are no
// numbers or dates, typed and pasted into every kind of box of the entry window and of the
// active search window. Each either brings the system's own message or is taken, and then the
// record read back from the table file holds exactly what the box showed; the active search
// finds the typed text literally. Real windows on the offscreen platform; the real message
// boxes are answered from the test.
#include "DialogAnswerer.h"
#include "TestDatabase.h"
#include "TestInput.h"
#include "TestMain.h"
#include "TestProgram.h"

#include "Alias.h"
#include "DBLookupComboBox.h"
#include "DateFormat.h"
#include "FieldValue.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit7.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using State = Table::State;
using Values = TestDatabase::Values;

namespace {

const QString kMaskMessage =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

// A database of its own with the given records and crimes, the alias on it, and the windows.
class Program : public TestProgram {
public:
    explicit Program(const QList<Values>& records = {}, const QStringList& crimes = {}) {
        if (!records.isEmpty()) db().addRecords(records);
        if (!crimes.isEmpty()) db().addCrimes(crimes);
        start();
    }
    // The first record's value of a field as stored, read through a fresh table.
    QVariant stored(const QString& field) const {
        std::unique_ptr<Table> table = db().openRecordTable();
        table->first();
        return table->fieldByName(field)->value();
    }
};

Table* records() {
    return Form5->Table1;
}

// The entry window open on a new record, as "Ekle" in the main window leaves it.
[[nodiscard]] bool addRecord() {
    Form1->Ekle1->trigger();
    return QTest::qWaitForWindowActive(Form2) && records()->state() == State::Insert;
}

// The line edit of an entry box (the colour box's edit part for the colour box).
QLineEdit* entryBox(const QString& name) {
    QWidget* w = Form2->findChild<QWidget*>(name);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

const QString kEmoji = QStringLiteral("\U0001F600");  // outside the 16-bit range: a pair
const QString kCjk = QStringLiteral("王小明");
const QString kCyrillic = QStringLiteral("Иванов");
const QString kHebrew = QStringLiteral("שלום");
const QString kNul = QStringLiteral("Ka") + QChar(0) + QStringLiteral("ra");
const QString kTab = QStringLiteral("Ka\tra");

}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textBoxes_data();
    void textBoxes();
    void numberBoxes_data();
    void numberBoxes();
    void refusalShowsTextAsTyped_data();
    void refusalShowsTextAsTyped();
    void dateBoxes_data();
    void dateBoxes();
    void pickList_data();
    void pickList();
    void note_data();
    void note();

    void search_data();
    void search();
    void searchFindsWhatWasSaved_data();
    void searchFindsWhatWasSaved();
    void searchWithRefusedPendingText_data();
    void searchWithRefusedPendingText();
};

void TestBadInput::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // The Turkish short date, whatever the machine's locale: the date cases read as typed.
    dateformat::setShortDate({true, QLatin1Char('.')});
}

void TestBadInput::init() {
    QFile::remove(TForm1::settingsFilePath());
    QLocale::setDefault(kTurkish);  // the users' numbers, whatever the machine's locale
}

// A message box answered in a test may leave a request to end the loop; one turn of the loop
// takes it back.
void TestBadInput::cleanup() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// ---- the entry window

namespace {

// After "Kaydet" refused what a box holds: the message, nothing stored, the record still being
// added, and the text kept in the box for the correction.
void verifyRefused(const Program& p, QLineEdit* edit, const DialogAnswerer& error,
                   const QString& message, const QString& field, const QString& shown) {
    QTRY_VERIFY(error.answered());
    QCOMPARE(error.text(), message);
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(p.storedCount(), 0);
    QCOMPARE(edit->displayText(), shown);
    QVERIFY(records()->fieldByName(field)->isNull());
}

}  // namespace

void TestBadInput::textBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");  // what the box holds, and so what is stored
    // Run in parts side by side, each part has its share of the rows.
    auto row = [index = 0](const char* name, const char* box, const char* field, Entry how,
                           const QString& input, const QString& shown) mutable {
        if (testmain::part().has(index++))
            QTest::newRow(name) << QString(box) << QString(field) << how << input << shown;
    };
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString huge = QStringLiteral("Çok uzun ").repeated(11112).left(100000);
    const Entry typed = Entry::Typed, pasted = Entry::Pasted;

    row("surname typed 26 letters: the first 20", "DBEdit2", "Soyadi", typed, letters,
        letters.left(20));
    row("surname pasted 100000 characters: the first 20", "DBEdit2", "Soyadi", pasted, huge,
        huge.left(20));
    row("remarks pasted 100000 characters: the first 50", "DBEdit12", "Dusunceler", pasted, huge,
        huge.left(50));
    row("K. No typed far too long: the first 5", "DBEdit13", "Kno", typed, letters,
        letters.left(5));
    row("colour typed 26 letters: the first 10", "DBComboBox1", "Renk", typed, letters,
        letters.left(10));
    row("colour pasted 100000 characters: the first 10", "DBComboBox1", "Renk", pasted, huge,
        huge.left(10));

    const struct {
        const char* name;
        QChar c;
    } controls[] = {{"NUL", QChar(0)},    {"TAB", QChar(9)},
                    {"CR", QChar(13)},    {"LF", QChar(10)},
                    {"ESC", QChar(27)},   {"DEL", QChar(0x7F)},
                    {"NEL", QChar(0x85)}, {"line separator", QChar(0x2028)}};
    for (const auto& c : controls) {
        const QString text = QStringLiteral("Ka") + c.c + QStringLiteral("ya");
        row(qPrintable(QStringLiteral("surname pasted with %1").arg(QLatin1String(c.name))),
            "DBEdit2", "Soyadi", pasted, text, text);
        // A key whose text is a control character types nothing.
        if (!c.c.isPrint())
            row(qPrintable(QStringLiteral("surname typed with %1").arg(QLatin1String(c.name))),
                "DBEdit2", "Soyadi", typed, text, QStringLiteral("Kaya"));
    }
    const QString tabbed = QStringLiteral("Mavi\tSarı");
    row("colour pasted with a TAB", "DBComboBox1", "Renk", pasted, tabbed, tabbed);

    const QString syntax = QStringLiteral("'\"*[]()=<>");
    row("surname typed the filter's characters", "DBEdit2", "Soyadi", typed, syntax, syntax);
    row("surname typed AND OR NOT", "DBEdit2", "Soyadi", typed, "a AND b OR NOT c",
        "a AND b OR NOT c");
    row("surname typed a lone quote", "DBEdit2", "Soyadi", typed, "'", "'");
    row("surname typed O'Brien", "DBEdit2", "Soyadi", typed, "O'Brien", "O'Brien");
    row("remarks typed ending in a backslash", "DBEdit12", "Dusunceler", typed, "C:\\yol\\",
        "C:\\yol\\");

    row("surname typed in Cyrillic", "DBEdit2", "Soyadi", typed, kCyrillic, kCyrillic);
    row("name typed in Chinese", "DBEdit3", "Adi", typed, kCjk, kCjk);
    row("surname typed in Hebrew, right to left", "DBEdit2", "Soyadi", typed, kHebrew, kHebrew);
    const QString combining = QStringLiteral("Şe\u0301ker\u0308");
    row("surname typed with combining marks", "DBEdit2", "Soyadi", typed, combining, combining);
    row("surname typed emoji", "DBEdit2", "Soyadi", typed, kEmoji + "Gül" + kEmoji,
        kEmoji + "Gül" + kEmoji);
    // 19 letters and then pairs: the limit falls inside the first pair.
    const QString nineteen = letters.left(19);
    row("surname pasted emoji across the limit: no half pair", "DBEdit2", "Soyadi", pasted,
        nineteen + kEmoji.repeated(5), nineteen);
    row("K. No pasted emoji across the limit: no half pair", "DBEdit13", "Kno", pasted,
        kEmoji.repeated(3), kEmoji.repeated(2));
    row("colour pasted emoji across the limit: no half pair", "DBComboBox1", "Renk", pasted,
        "Mor" + kEmoji.repeated(6), "Mor" + kEmoji.repeated(3));
    row("K. No typed emoji past the limit: no half pair", "DBEdit13", "Kno", typed,
        "a" + kEmoji.repeated(4), "a" + kEmoji.repeated(2));
    row("K. No typed emoji into the last place: no half pair", "DBEdit13", "Kno", typed,
        "ab" + kEmoji.repeated(3), "ab" + kEmoji);
    row("name committed in Chinese by an input method", "DBEdit3", "Adi", Entry::Committed, kCjk,
        kCjk);
    row("K. No committed emoji past the limit: no half pair", "DBEdit13", "Kno", Entry::Committed,
        "abc" + kEmoji.repeated(2), "abc" + kEmoji);
}

void TestBadInput::textBoxes() {
    QFETCH(QString, box);
    QFETCH(QString, field);
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    Program p;
    QVERIFY(addRecord());
    QLineEdit* edit = entryBox(box);
    QVERIFY(edit);
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    enter(edit, input, how);
    QCOMPARE(edit->text(), shown);
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(p.storedCount(), 1);
    const QString stored = p.stored(field).toString();
    QCOMPARE(stored, shown);
    QCOMPARE(edit->text(), shown);  // the saved record shows as it was typed
}

// The rows run in the users' Turkish locale; those about the decimal separator also in an
// English one.
// The character and value rules of number boxes are the box's own (tests/controls/tst_dbedit);
// here each way in reaches them through the window: typing, pasting, an input method, and the
// message box of a refusal, typed and pasted.
void TestBadInput::numberBoxes_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("box");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");    // what the box holds before "Kaydet"
    QTest::addColumn<QString>("message");  // the refusal, or empty
    QTest::addColumn<QVariant>("stored");  // the value read back when taken
    QTest::addColumn<QString>("after");    // what the box shows for the saved value
    const QLocale tr = kTurkish;
    const auto refusal = [](const char* shown, const char* field) {
        return QStringLiteral("'%1' is not a valid floating point value for field '%2'")
            .arg(QString::fromUtf8(shown), QLatin1String(field));
    };
    QTest::newRow("typed letters are dropped") << tr << "DBEdit11" << Entry::Typed << "1a2b3"
                                               << "123" << QString() << QVariant(123.0) << "123";
    QTest::newRow("pasted 100000 digits: the first 11")
        << tr << "DBEdit11" << Entry::Pasted << QString(100000, QLatin1Char('7')) << "77777777777"
        << QString() << QVariant(77777777777.0) << "77777777777";
    QTest::newRow("committed emoji is dropped, the field stays empty")
        << tr << "DBEdit11" << Entry::Committed << kEmoji << "" << QString() << QVariant() << "";
    QTest::newRow("several separators, Turkish")
        << tr << "DBEdit11" << Entry::Typed << "1,2,3"
        << "1,2,3" << refusal("1,2,3", "Tckimlikno") << QVariant() << QString();
    QTest::newRow("pasted hexadecimal in a co-defendant's box")
        << tr << "DBEdit44" << Entry::Pasted << "0x1F"
        << "0x1F" << refusal("0x1F", "Tckimlik8") << QVariant() << QString();
}

void TestBadInput::numberBoxes() {
    QFETCH(QLocale, locale);
    QFETCH(QString, box);
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);
    QFETCH(QString, after);
    QLocale::setDefault(locale);
    Program p;
    QVERIFY(addRecord());
    QLineEdit* edit = entryBox(box);
    QVERIFY(edit);
    const QString field = qobject_cast<DBEdit*>(edit)->dataField();
    enter(edit, input, how);
    QCOMPARE(edit->text(), shown);
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    QTest::keyClick(edit, Qt::Key_Return);  // "Kaydet", the default button
    if (!message.isEmpty()) {
        verifyRefused(p, edit, error, message, field, shown);
        return;
    }
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(p.stored(field), stored);
    QCOMPARE(edit->text(), after);
}

// The refusal quotes the text the user put in; the message box shows it as it is, never as
// markup.
void TestBadInput::refusalShowsTextAsTyped_data() {
    QTest::addColumn<QString>("pasted");
    QTest::newRow("a bold tag") << "<b>1</b>";
    QTest::newRow("a line break tag") << "1<br>2";
    QTest::newRow("an entity") << "&lt;1&gt;";
    QTest::newRow("a link") << "<a href=x>";
}

void TestBadInput::refusalShowsTextAsTyped() {
    QFETCH(QString, pasted);
    Program p;
    QVERIFY(addRecord());
    enter(Form2->DBEdit11, pasted, Entry::Pasted);
    QCOMPARE(Form2->DBEdit11->text(), pasted);
    bool plain = false;
    QString shown;
    DialogAnswerer error([&](QWidget* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().contains(QLatin1String("is not a valid"))) {
                shown = label->text();
                plain = label->textFormat() == Qt::PlainText ||
                        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
            }
        dialog->close();
    });
    QTest::keyClick(Form2->DBEdit11, Qt::Key_Return);  // "Kaydet"
    QTRY_VERIFY(error.answered());
    QCOMPARE(shown, QStringLiteral("'%1' is not a valid floating point value for field "
                                   "'Tckimlikno'")
                        .arg(pasted));
    QVERIFY(plain);
}

void TestBadInput::dateBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");    // what the box shows before "Kaydet"
    QTest::addColumn<QString>("message");  // the refusal, or empty
    QTest::addColumn<QDate>("stored");     // the date read back when taken
    const auto taken = [](const char* name, const char* box, Entry how, const QString& input,
                          const QString& shown, const QDate& stored) {
        QTest::newRow(name) << QString(box) << how << input << shown << QString() << stored;
    };
    const auto refused = [](const char* name, const char* box, Entry how, const QString& input,
                            const QString& shown, const QString& message) {
        QTest::newRow(name) << QString(box) << how << input << shown << message << QDate();
    };
    const auto invalid = [](const QString& shown) {
        return QStringLiteral("'%1' is not a valid date.").arg(shown);
    };
    const Entry typed = Entry::Typed, pasted = Entry::Pasted;

    taken("digits", "DBEdit6", typed, "15031980", "15.03.1980", QDate(1980, 3, 15));
    taken("separators typed as well", "DBEdit6", typed, "15.03.1980", "15.03.1980",
          QDate(1980, 3, 15));
    taken("letters and signs are dropped", "DBEdit19", typed, "a1b5-0+3x1y9z8w0", "15.03.1980",
          QDate(1980, 3, 15));
    taken("29 February of a leap year", "DBEdit22", typed, "29022000", "29.02.2000",
          QDate(2000, 2, 29));
    taken("year 9999", "DBEdit30", typed, "31129999", "31.12.9999", QDate(9999, 12, 31));
    taken("pasted with separators", "DBEdit33", pasted, "01.06.2001", "01.06.2001",
          QDate(2001, 6, 1));
    taken("pasted with other separators", "DBEdit35", pasted, "01/06/2001", "01.06.2001",
          QDate(2001, 6, 1));
    taken("pasted with letters among the digits", "DBEdit6", pasted, "1a5.0b3.19c80", "15.03.1980",
          QDate(1980, 3, 15));
    taken("pasted far too long: the first digits", "DBEdit19", pasted, "15.03.19801234567",
          "15.03.1980", QDate(1980, 3, 15));
    refused("pasted in the order year, month, day", "DBEdit22", pasted, "2020-12-31", "20.20.1231",
            invalid("20.20.1231"));
    refused("pasted 100000 nines", "DBEdit30", pasted, QString(100000, QLatin1Char('9')),
            "99.99.9999", invalid("99.99.9999"));
    taken("pasted a control character only: the date stays empty", "DBEdit6", pasted, "\t",
          "__.__.____", QDate());
    refused("31 February", "DBEdit6", typed, "31022020", "31.02.2020", invalid("31.02.2020"));
    refused("all zeros", "DBEdit19", typed, "00000000", "00.00.0000", invalid("00.00.0000"));
    refused("29 February 1900", "DBEdit22", typed, "29021900", "29.02.1900", invalid("29.02.1900"));
    refused("year 0000", "DBEdit30", typed, "01010000", "01.01.0000", invalid("01.01.0000"));
    refused("month 13", "DBEdit35", typed, "01131999", "01.13.1999", invalid("01.13.1999"));
    refused("all nines", "DBEdit33", typed, "99999999", "99.99.9999", invalid("99.99.9999"));
    taken("several separators: a day and a month of one digit", "DBEdit6", typed, "1..2..2020",
          "1_.2_.2020", QDate(2020, 2, 1));
    taken("letters only leave the date empty", "DBEdit6", typed, "abcdefgh", "__.__.____", QDate());
}

void TestBadInput::dateBoxes() {
    QFETCH(QString, box);
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QDate, stored);
    Program p;
    QVERIFY(addRecord());
    QLineEdit* edit = entryBox(box);
    QVERIFY(edit);
    const QString field = qobject_cast<DBEdit*>(edit)->dataField();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_Home);
    if (how == Entry::Typed)
        typeCharacters(edit, input);
    else
        paste(edit, input);
    QCOMPARE(edit->displayText(), shown);
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    QTest::keyClick(edit, Qt::Key_Return);  // "Kaydet", the default button
    if (!message.isEmpty()) {
        verifyRefused(p, edit, error, message, field, shown);
        return;
    }
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(fieldvalue::toDate(p.stored(field)), stored);
    QCOMPARE(edit->displayText(), stored.isValid() ? dateformat::format(stored) : shown);
}

// The pick list takes no text: what is typed only searches the names, literally.
void TestBadInput::pickList_data() {
    QTest::addColumn<bool>("dropped");  // typed into the open list, then Enter
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");  // the name in Sucu afterwards, or empty
    const auto row = [](const char* name, const QString& typed, const QString& chosen) {
        QTest::addRow("%s, list closed", name) << false << typed << chosen;
        QTest::addRow("%s, list open", name) << true << typed << chosen;
    };
    row("a star finds the name that begins with one", "*", "*Özel");
    row("a quote finds the name that begins with one", "'", "'Tırnak'");
    row("a bracket", "[", "[Köşeli]");
    row("Cyrillic", "Ив", "Иванов");
    row("emoji", kEmoji, kEmoji + "Suç");
    row("emoji, then a letter", kEmoji + "A", kEmoji + "Ağır");
    row("a backslash", "\\", "\\Ters");
    row("text no name begins with", "%_", "");
    row("a control character", QString(QChar(27)), "");
}

void TestBadInput::pickList() {
    QFETCH(bool, dropped);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    Program p({}, {"Hırsızlık", "Adam Öldürme", "*Özel", "'Tırnak'", "[Köşeli]", "Иванов",
                   kEmoji + "Suç", kEmoji + "Ağır", "\\Ters"});
    QVERIFY(addRecord());
    DBLookupComboBox* list = Form2->DBLookupComboBox1;
    list->setFocus(Qt::TabFocusReason);
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    if (dropped) {
        list->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(list->listView()->window()));
        typeCharacters(list->listView(), typed);
        // Enter takes the name found; with none found the user leaves the list.
        QTest::keyClick(list->listView(), chosen.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        QTRY_VERIFY(!list->popupVisible());
    } else {
        typeCharacters(list, typed);
    }
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(p.storedCount(), 1);
    QCOMPARE(p.stored("Sucu").toString(), chosen);
    QCOMPARE(list->currentText(), chosen);
}

// The note is bound to nothing: whatever is put into it stores nothing.
void TestBadInput::note_data() {
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::newRow("100000 characters pasted")
        << Entry::Pasted << QStringLiteral("Not ").repeated(25000);
    QTest::newRow("control characters pasted") << Entry::Pasted
                                               << QStringLiteral("a") + QChar(0) +
                                                      QStringLiteral(
                                                          "b\tc\rd\ne\x1b"
                                                          "f\x7fg\u0085h\u2028i");
    QTest::newRow("emoji and right-to-left typed") << Entry::Typed << kEmoji + kHebrew;
}

void TestBadInput::note() {
    QFETCH(Entry, how);
    QFETCH(QString, input);
    Program p(QList<Values>{{{"Soyadi", "Kaya"}}});
    Form1->Dzenle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    enter(Form2->Memo1, input, how);
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(p.storedCount(), 1);
    QCOMPARE(p.stored("Soyadi").toString(), QStringLiteral("Kaya"));
    QVERIFY(p.stored("Dusunceler").isNull());
}

// ---- the active search window

void TestBadInput::search_data() {
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("view");  // the surnames left, comma-separated
    // Run in parts side by side, each part has its share of the rows.
    auto row = [index = 0](const char* name, const char* boxName, Entry how, const QString& input,
                           const QString& view) mutable {
        if (testmain::part().has(index++))
            QTest::newRow(name) << QString(boxName) << how << input << view;
    };
    const Entry typed = Entry::Typed, pasted = Entry::Pasted;
    row("O'Brien by its quote", "Edit1", typed, "o'", "O'Brien");
    row("a lone quote", "Edit1", typed, "'", "'Tırnak");
    row("two quotes", "Edit1", typed, "''", "");
    row("a star is a star", "Edit1", typed, "*", "*Yıldız");
    row("a star after letters", "Edit1", typed, "a*", "a*b");
    row("a star in the middle", "Edit1", typed, "a*b", "a*b");
    row("brackets", "Edit1", typed, "[ad]", "[Ad]");
    row("a closing bracket and quote", "Edit1", typed, "]'", "");
    row("a double quote", "Edit1", typed, "\"", "\"Çift\"");
    row("parentheses", "Edit1", typed, "ka(", "Ka(ya)");
    row("an equals sign and comparisons", "Edit1", typed, "=<", "=<>");
    row("AND", "Edit1", typed, "and", "AND");
    row("OR with a blank", "Edit1", typed, "or ", "Or Ali");
    row("NOT", "Edit1", typed, "NOT", "NOT");
    row("the whole filter syntax", "Edit1", pasted, "x' OR [Soyadi]='", "");
    row("a text ending in a backslash", "Edit1", typed, "back\\", "Back\\");
    row("a backslash alone", "Edit1", typed, "\\", "");
    row("Cyrillic", "Edit1", typed, kCyrillic.left(2), kCyrillic);
    row("Chinese", "Edit1", typed, kCjk.left(1), kCjk);
    row("emoji", "Edit1", typed, kEmoji, kEmoji + "Gül");
    row("right to left", "Edit1", typed, kHebrew.left(2), kHebrew);
    row("combining mark", "Edit1", typed, "e\u0301", "E\u0301lif");
    row("the letters without the combining mark", "Edit1", typed, "el", "Elif");
    row("pasted NUL", "Edit1", pasted, QString(QChar(0)), "");
    row("pasted NUL after letters", "Edit1", pasted, kNul.left(3).toUpper(), kNul);
    row("pasted TAB", "Edit1", pasted, "\t", "");
    row("pasted TAB after letters", "Edit1", pasted, "kA\t", kTab);
    row("letters before a control character", "Edit1", typed, "ka", "Ka(ya)," + kNul + "," + kTab);
    row("pasted line feed", "Edit1", pasted, "a\nb", "");
    row("pasted ESC", "Edit1", pasted, "\x1b", "");
    row("pasted DEL", "Edit1", pasted, "\x7f", "");
    row("pasted NEL", "Edit1", pasted, "\u0085", "");
    row("pasted line separator", "Edit1", pasted, "\u2028", "");
    row("pasted 100000 characters", "Edit1", pasted, QStringLiteral("a").repeated(100000), "");
    row("a quote in the name box", "Edit2", typed, "d'", "AND");
    row("a star in the crime box", "Edit4", typed, "*", "O'Brien");
    row("a quote in the province box", "Edit5", typed, "'", "NOT");
    row("brackets in the authority box", "Edit6", typed, "[", "Or Ali");
    row("a backslash in the father's name box", "Edit3", typed, "\\", "*Yıldız");
}

void TestBadInput::search() {
    QFETCH(QString, boxName);
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, view);
    const QStringList surnames = {
        "O'Brien",  "OBrien", "'Tırnak",      "*Yıldız", "a*b",        "ab",   "[Ad]",   "Ad",
        "\"Çift\"", "Ka(ya)", "=<>",          "AND",     "Or Ali",     "NOT",  "Back\\", "Back",
        kCyrillic,  kCjk,     kEmoji + "Gül", kHebrew,   "E\u0301lif", "Elif", kNul,     kTab};
    QList<Values> rows;
    for (const QString& s : surnames) rows.append({{"Soyadi", s}});
    rows[0].append({QStringLiteral("Sucu"), QStringLiteral("*Özel")});
    rows[3].append({QStringLiteral("Babaadi"), QStringLiteral("\\Ters")});
    rows[11].append({QStringLiteral("Adi"), QStringLiteral("D'Artagnan")});
    rows[12].append({QStringLiteral("Makam"), QStringLiteral("[Ankara]")});
    rows[13].append({QStringLiteral("Il"), QStringLiteral("'Rize")});
    Program p(rows);
    Form7->showWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form7));
    QLineEdit* box = Form7->findChild<QLineEdit*>(boxName);
    QVERIFY(box);
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    enter(box, input, how);
    QCOMPARE(box->text(), input.left(box->maxLength()));
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QVERIFY(records()->filtered());
    QCOMPARE(surnamesOf(*records()).join(QLatin1Char(',')), view);
    // The same once the search fields' keys are in memory.
    records()->waitForKeys();
    box->clear();
    enter(box, input, how);
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(surnamesOf(*records()).join(QLatin1Char(',')), view);
    // Emptied, the box lets every record through again.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(surnamesOf(*records()), surnames);
}

// A surname saved in the entry window is found by the search as typed, before the table is
// opened anew.
void TestBadInput::searchFindsWhatWasSaved_data() {
    QTest::addColumn<QString>("surname");   // pasted into the surname box
    QTest::addColumn<QString>("searched");  // pasted into the search box
    const auto row = [](const char* name, const QString& surname, const QString& searched) {
        QTest::newRow(name) << surname << searched;
    };
    row("a quote", "O'Brien", "o'");
    row("a star", "a*b", "A*");
    row("brackets and an equals sign", "[x]=y", "[X]=");
    row("a backslash at the end", "Back\\", "back\\");
    row("a NUL", kNul, kNul.left(3));
    row("a TAB", kTab, kTab.left(3));
    row("Cyrillic", kCyrillic, kCyrillic.left(3));
    row("emoji", kEmoji + "Gül", kEmoji);
    row("a combining mark", "E\u0301lif", "e\u0301");
}

void TestBadInput::searchFindsWhatWasSaved() {
    QFETCH(QString, surname);
    QFETCH(QString, searched);
    Program p(QList<Values>{{{"Soyadi", "Kaya"}}, {{"Soyadi", "Demir"}}});
    records()->waitForKeys();
    QVERIFY(addRecord());
    enter(entryBox("DBEdit2"), surname, Entry::Pasted);
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    Form7->showWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form7));
    enter(Form7->Edit1, searched, Entry::Pasted);
    QVERIFY2(!error.answered(), qPrintable(error.text()));
    QCOMPARE(surnamesOf(*records()), QStringList{surname});
}

// A box of the entry window holds text its field refuses, not yet handed over; a change in the
// search box settles the pending record first, so the refusal is shown, the filter stays as it
// was and nothing typed is lost.
void TestBadInput::searchWithRefusedPendingText_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const auto row = [](const char* name, const char* box, const char* typed,
                        const QString& message) {
        QTest::newRow(name) << QString(box) << QString(typed) << message;
    };
    row("a number beyond the largest float", "DBEdit37", "1e309",
        "'1e309' is not a valid floating point value for field 'Tckimlik1'");
    row("31 February", "DBEdit6", "31022020", "'31.02.2020' is not a valid date.");
    row("a date without its year", "DBEdit6", "3101", kMaskMessage);
}

void TestBadInput::searchWithRefusedPendingText() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Program p(QList<Values>{{{"Soyadi", "Kaya"}}, {{"Soyadi", "Demir"}}});
    QVERIFY(addRecord());
    enter(entryBox("DBEdit2"), "Kara", Entry::Typed);
    QLineEdit* edit = entryBox(box);
    enter(edit, typed, Entry::Typed);
    const QString shown = edit->displayText();
    Form7->showWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form7));
    DialogAnswerer error = DialogAnswerer::pressing("OK");
    typeCharacters(Form7->Edit1, "k");
    QTRY_VERIFY(error.answered());
    QCOMPARE(error.text(), message);
    QCOMPARE(Form7->Edit1->text(), "k");  // the box keeps the new text
    QVERIFY(!records()->filtered());
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(records()->fieldByName("Soyadi")->text(), "Kara");
    QCOMPARE(edit->displayText(), shown);
    QCOMPARE(p.storedCount(), 2);
}

TOVEK_TEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
