// The entry window in the whole window set over real table files: its frame and blocks, the
// boxes with their fields, lengths and labels, the focus order, and what typing, "Kaydet",
// "Kapat", "Yazdır", Enter, the colour box, the pick list, activation and the close command do
// to the record table. Real windows on the offscreen platform; the real message boxes are
// answered from the test.
#include "DialogAnswerer.h"
#include "TestDatabase.h"
#include "TestInput.h"
#include "TestMain.h"
#include "TestProgram.h"

#include "Alias.h"
#include "Application.h"
#include "DateFormat.h"
#include "Program.h"
#include "TableDefs.h"
#include "Ui.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit6.h"

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractItemView>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using State = Table::State;
using Values = TestDatabase::Values;
using Records = QList<Values>;

namespace {

// Qt's Turkish locale writes a decimal comma and the US English one a decimal point. The
// locale-dependent tests take one of the two as a data column and make it the default locale for
// that row.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A field's value in the current record; a date as a date.
QVariant valueOf(const Field* f) {
    // A date field goes through asDate() so that the QVariant compares equal to a plain QDate in
    // the data rows. A null date takes the other branch and returns value(), so asDate() is called
    // only on a date that is set.
    return f->kind() == FieldKind::Date && !f->isNull() ? QVariant(f->asDate()) : f->value();
}

// A database of its own with the given records, the alias pointing at it, and the window set.
class Program : public TestProgram {
public:
    // The rows must be in the files before start() builds the windows, since the tests expect to
    // find them in the open table at once. Empty lists add nothing, which leaves a table without
    // records. When the constructor returns, Form1 to Form6 can be used, but the entry window is
    // still hidden.
    explicit Program(const Records& records = {}, const QStringList& crimes = {}) {
        if (!records.isEmpty()) db().addRecords(records);
        if (!crimes.isEmpty()) db().addCrimes(crimes);
        start();
    }

    // The records as stored in the table file, read through a table of their own.
    QList<QStringList> stored(const QStringList& fields) const {
        // Reading through a second table is what separates saved from pending: an edit or insert
        // still open in Form5->Table1 does not appear here, while field() shows it. Tests that
        // expect an unsaved change compare the two.
        std::unique_ptr<Table> table = db().openRecordTable();
        QList<QStringList> rows;
        // Rows come in the table's order and columns in the order of the names asked for. A field
        // that was not filled in gives an empty string, as in {"Kaya", ""} for a record with a
        // surname and no name.
        for (table->first(); !table->eof(); table->next()) {
            QStringList row;
            for (const QString& f : fields) row << table->fieldByName(f)->text();
            rows << row;
        }
        return rows;
    }
    // A value as stored; a date as a date.
    QVariant storedValue(int row, const QString& field) const {
        // The table is opened afresh for each call, so the value is the one in the file at that
        // moment. Rows count from 0: after one record is added to a file of one, the new record is
        // row 1. The value is returned as a QVariant of its own, because the table is gone when
        // the function returns.
        std::unique_ptr<Table> table = db().openRecordTable();
        table->moveToRow(row);
        return valueOf(table->fieldByName(field));
    }
};

// This is the table the program itself works on, shared by the main window and the entry window.
// Its state, cursor and unsaved values are what the windows' buttons and boxes change.
Table* records() {
    return Form5->Table1;
}

Field* field(const QString& name) {
    // Reads the current record with its unsaved changes. Text that is still only in a focused box
    // is not seen here until the box hands it over, for instance when it loses the focus.
    return records()->fieldByName(name);
}

template <typename T = QWidget>
T* control(const QString& name) {
    // The search goes down through the group boxes, so a box is found by its object name wherever
    // it sits in the window. The result is null when no child has both that name and the type T.
    return Form2->findChild<T*>(name);
}

// Shows the entry window as the main window does and waits until it is the active window.
[[nodiscard]] bool openEntry() {
    // The activation steps, which put the table into edit or insert state, enable BitBtn1 and
    // colour the swatch, run when the window becomes active and not when it is shown. A test that
    // checks their effect has to wait for the activation, and the result must be checked because
    // the wait can time out.
    Form2->showWindow();
    return QTest::qWaitForWindowActive(Form2);
}

// Makes the main window the active one, as a click into it does.
[[nodiscard]] bool activateMain() {
    // Form1 is shown first because a hidden window cannot become active. Leaving the entry window
    // for this window, unlike leaving it for a message box, makes the next return count as a new
    // activation.
    Form1->show();
    Form1->activateWindow();
    return QTest::qWaitForWindowActive(Form1);
}

// Puts the focus into a box with a click, as the user does, and types into it.
void typeInto(QWidget* box, const QString& text) {
    // The click lands 3 pixels from the left edge at half height. Setting the focus with the mouse
    // reason matters for a line edit: the Tab reason would select the whole text, and the first
    // key would then replace it. Moving the focus here also makes the box that had it hand its
    // text to the record.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    box->setFocus(Qt::MouseFocusReason);
    typeText(box, text);
}

// The same, typing over the box's whole text.
void typeOver(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    box->setFocus(Qt::MouseFocusReason);
    // With everything selected, the first key typed replaces the old text. Without this step the
    // new text would be inserted into the old one at the place of the click.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, text);
}

// A message box gone, the window system gives the activation back to the window below it.
[[nodiscard]] bool backFromMessageBox() {
    // Needed before a test looks at the focus widget or sends more keys after a box was answered.
    // The wait also gives a wrongly repeated activation the chance to happen, so that the checks
    // after it would notice.
    Form2->activateWindow();
    return QTest::qWaitForWindowActive(Form2);
}

// The digits of a date as typed through the date mask, in the order of the short format.
QString dateKeys(const QDate& date) {
    // Gives eight digits and no separators, as the mask supplies those. 15 March 1980 becomes
    // "15031980" with the day first and "03151980" with the month first. The year is last either
    // way, so cutting two characters off the end leaves a year of two digits.
    const QString day = date.toString(QStringLiteral("dd"));
    const QString month = date.toString(QStringLiteral("MM"));
    const QString year = date.toString(QStringLiteral("yyyy"));
    return dateformat::shortDate().dayFirst ? day + month + year : month + day + year;
}

// A close as the window system asks for it (the keyboard's close command), delivered to the
// window as the system delivers it.
void closeFromWindowSystem(QWidget* window) {
    // An event sent by QCoreApplication::sendEvent() loses its spontaneous mark, so the mark is
    // set by hand and notify() is called directly. The receiver is the QWindow behind the widget,
    // which exists only once the window has been shown.
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window->windowHandle(), &close);
}

// The colour the swatch has when the record names none that it knows. It is read from the palette,
// so the expected value follows the style in use.
QColor buttonFace() {
    return Form2->palette().color(QPalette::Button);
}

// What the swatch shows, read from its pixels: inside, and on its outline.
QColor swatchInside() {
    // Renders the swatch itself and samples its middle, well away from the outline. This checks
    // what is painted, where brushColor() tells only what was set.
    return Form2->Shape1->grab().toImage().pixelColor(Form2->Shape1->rect().center());
}
QColor swatchOutline() {
    // The sample comes from the leftmost column at half height, which belongs to the outline.
    return Form2->Shape1->grab().toImage().pixelColor(0, Form2->Shape1->height() / 2);
}

// Picks an item of the colour box with the mouse in its drop-down list.
void pick(QComboBox* box, int index) {
    // The choice goes through the drop-down list because a click there sends the signals of a
    // user's choice, even when the item was already current. QComboBox::setCurrentIndex() does not
    // send activated(). A QVERIFY that fails here returns only from this helper: the test is
    // marked failed, but the caller runs on.
    box->showPopup();
    QAbstractItemView* view = box->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // The list closes through the event loop, so its end is waited for. The next mouse click in a
    // test could otherwise go to the popup.
    QTRY_VERIFY(!view->window()->isVisible());
}

// The text of the label that names a box: the labels just to its left on its row, or else the
// labels of the nearest line above it that it lies under, from left to right.
QString labelOf(QWidget* box) {
    // Only labels under the box's own parent are looked at, so all geometries share one coordinate
    // system. The first pass wants a label whose vertical centre equals that of the box and which
    // ends left of it; among several, the one with the largest x is nearest and wins.
    const QList<QLabel*> labels = box->parentWidget()->findChildren<QLabel*>();
    QLabel* left = nullptr;
    for (QLabel* l : labels)
        if (l->geometry().center().y() == box->geometry().center().y() &&
            l->geometry().right() < box->x() && (!left || l->x() > left->x()))
            left = l;
    if (left) return left->text();
    // With no label beside the box, the second pass looks above it. A label counts when its bottom
    // is less than 8 pixels over the box's top and the two overlap horizontally; the largest
    // bottom marks the nearest line. One label can serve two boxes this way, as "S.lık Teslim
    // Tarih ve No" does for DBEdit33 and DBEdit34.
    int lineBottom = -1;
    for (QLabel* l : labels)
        if (l->geometry().bottom() < box->y() && box->y() - l->geometry().bottom() < 8 &&
            l->x() <= box->geometry().right() && l->geometry().right() >= box->x())
            lineBottom = std::max(lineBottom, l->geometry().bottom());
    // One caption can be made of several labels on the same line, so all those that overlap the
    // box are collected. A box with no label nearby ends with an empty list and gives an empty
    // text, which is what the rows of GroupBox5 and GroupBox6 expect.
    QList<QLabel*> line;
    for (QLabel* l : labels)
        if (l->geometry().bottom() == lineBottom && l->x() <= box->geometry().right() &&
            l->geometry().right() >= box->x())
            line << l;
    // findChildren() does not promise an order from left to right, so the labels are sorted by x
    // before they are joined. "S. Takip " and "Dosya No" give "S. Takip Dosya No" for DBEdit32;
    // the blank comes from the first label.
    std::sort(line.begin(), line.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QString text;
    for (QLabel* l : line) text += l->text();
    return text;
}

// The texts of the message boxes that action brings up, each answered with its OK button: a
// click on "Kaydet" takes the focus from a box whose text is refused, which reports, and the
// save reports once more.
QStringList messagesShownBy(const std::function<void()>& action) {
    // A window that is no message box, or has no OK button, is closed instead. It must not be left
    // open, as its modal loop would keep the action from returning.
    const auto ok = [](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->button(QMessageBox::Ok))
            box->button(QMessageBox::Ok)->click();
        else
            dialog->close();
    };
    // Both answerers have to exist before the action runs, because the action returns only after
    // its modal boxes are gone. Two are needed for a refusal that is reported on leaving the box
    // and again by the save.
    DialogAnswerer first(ok);
    DialogAnswerer second(ok);
    action();
    QStringList texts;
    // An answerer that met no box is left out, so the list holds none, one or two texts. Callers
    // check that it is not empty, since a loop over an empty list would compare nothing and pass.
    for (const DialogAnswerer* a : {&first, &second})
        if (a->answered()) texts << a->text();
    return texts;
}

// The report for a date whose mask is only partly filled, the same on leaving the box and on
// saving. The two blanks after the full stop are part of the text compared.
const QString kMaskMessage =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

}  // namespace

// QtTest runs the private slots in the order declared here. A slot whose name ends in _data
// supplies the rows for the test of the same name, and init() and cleanup() run around each row.
// The tests build a Program of their own, so no record or window state passes from one to the
// next.
class TestEntryWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frame();
    void placeOnScreen();
    void blocks_data();
    void blocks();
    void boxes_data();
    void boxes();
    void everyText();
    void noteAndHints();
    void bindings();
    void focusOrder();
    void pictures();

    void addTypeSave_data();
    void addTypeSave();
    void addSeveralBoxesSaveOnce();
    void addThenCloseLeavesNothing();
    void editThenCloseRestores();
    void saveTwice();
    void refusedValueStaysForCorrection();
    void refusalNamesTheField_data();
    void refusalNamesTheField();
    void storedDirectionControlShowsAsMark();
    void printKeepsPendingChanges();

    void emptyFilteredViewStartsInsert();
    void saveEnabledFromFirstActivation();
    void failedActivationKeepsSaveDisabled();
    void everyActivationEdits();
    void swatchOnActivation_data();
    void swatchOnActivation();
    void swatchOnPick_data();
    void swatchOnPick();
    void swatchKeepsTypedColour();

    void numberBoxes_data();
    void numberBoxes();
    void fractionSavedWithKaydet_data();
    void fractionSavedWithKaydet();
    void pasteIsCut_data();
    void pasteIsCut();
    void dateMaskUnfilledYear();
    void pickList_data();
    void pickList();
    void enterKey_data();
    void enterKey();
    void saveKeepsTheDefaultFrame();
    void f2SettlesTypedText();
    void closeCommandHides();
    void rendersWithData();
};

void TestEntryWindow::initTestCase() {
    // Moves the writable locations of QStandardPaths to its test directories. It runs once, before
    // the first init() asks for the settings file and deletes it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestEntryWindow::init() {
    // Each test and each data row begins without settings left by the one before. When the file
    // does not exist remove() returns false, which does not matter here.
    QFile::remove(TForm1::settingsFilePath());
}

// A message box answered in a test may leave a request to end the loop; one turn of the loop
// takes it back.
void TestEntryWindow::cleanup() {
    // The timer is set before exec() and fires as soon as the loop turns, so exec() returns at
    // once. Without it the loop would run until something else ended it, and the test run would
    // hang.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// ---- the window as laid out

void TestEntryWindow::frame() {
    Program p;
    QCOMPARE(Form2->windowTitle(), "Ekle / Düzenle");
    QCOMPARE(Form2->size(), QSize(750, 381));
    QCOMPARE(Form2->minimumSize(), Form2->maximumSize());  // not sizable
    const Qt::WindowFlags flags = Form2->windowFlags();
    // The window type shares its bits with the hints, so the type is masked out before it is
    // compared. With CustomizeWindowHint set, the title bar gets only the parts asked for, which
    // is why the title hint has to be present by itself.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));  // so the title bar shows no buttons
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(Form2->autoFillBackground());
    QCOMPARE(Form2->palette().color(Form2->backgroundRole()),
             QApplication::palette().color(QPalette::Button));
    QCOMPARE(Form2->font().family(), ui::fontFamily("MS Sans Serif"));
    QCOMPARE(Form2->font().pixelSize(), 11);
    QVERIFY(!Form2->isVisible());  // made hidden
    // The button is the default one from the start but disabled. It is the first successful
    // activation that enables it, so Enter saves nothing before then.
    QVERIFY(!Form2->BitBtn1->isEnabled());
    QVERIFY(Form2->BitBtn1->isDefault());
    QVERIFY(Form2->StatusBar1->currentMessage().isEmpty());
}

void TestEntryWindow::placeOnScreen() {
    Program p;
    QVERIFY(openEntry());
    QVERIFY(!QApplication::activeModalWidget());  // modeless
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame is centred and not only the client area, so a title bar or border takes part in
    // the sum. This holds for the first showing; after the move below, hiding and showing again
    // must keep the user's position.
    QCOMPARE(Form2->frameGeometry().center(), screen.center());
    QCOMPARE(Form2->size(), QSize(750, 381));
    Form2->move(12, 34);  // where the user puts it
    Form2->BitBtn2->click();
    QVERIFY(!Form2->isVisible());
    QVERIFY(openEntry());
    QCOMPARE(Form2->pos(), QPoint(12, 34));
}

void TestEntryWindow::blocks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    // The object name doubles as the row's name in the test output. The caption is compared for
    // group boxes and buttons only: the empty one of GroupBox7 is really checked, while those of
    // Memo1, Shape1 and StatusBar1 are fillers.
    const auto row = [](const char* name, const char* caption, QRect place) {
        QTest::newRow(name) << QString(name) << QString(caption) << place;
    };
    row("GroupBox1", "Kimlik Bilgileri", {0, 0, 241, 281});
    row("GroupBox2", "İşlem Bilgileri", {248, 0, 257, 249});
    row("GroupBox4", "Kayıt Bilgileri", {512, 48, 137, 233});
    row("Memo1", "", {592, 0, 153, 49});
    row("GroupBox6", "Kimlik No", {656, 48, 89, 281});
    row("GroupBox3", "Fiş Bilgileri", {0, 288, 281, 68});
    row("GroupBox7", "", {288, 288, 185, 68});
    row("GroupBox5", "Düşünceler", {480, 288, 169, 41});
    row("Shape1", "", {360, 256, 145, 25});
    row("BitBtn1", "Kaydet", {488, 336, 75, 25});
    row("BitBtn3", "Yazdır", {576, 336, 75, 25});
    row("BitBtn2", "Kapat", {664, 336, 83, 25});
    row("StatusBar1", "", {0, 362, 750, 19});
}

void TestEntryWindow::blocks() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    Program p;
    // The lookup is by name alone, as the blocks are of different classes. The casts further down
    // add the checks that fit each class: a title for a group, a text and a picture for a button.
    QWidget* block = control(name);
    QVERIFY(block);
    QCOMPARE(block->parentWidget(), Form2);
    QCOMPARE(block->geometry(), place);
    if (auto* group = qobject_cast<QGroupBox*>(block)) QCOMPARE(group->title(), caption);
    if (auto* button = qobject_cast<QPushButton*>(block)) {
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->icon().isNull());
    }
}

void TestEntryWindow::boxes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("length");  // 0: the field's size
    QTest::addColumn<bool>("white");
    const auto row = [](const char* name, const char* group, const char* label,
                        const char* fieldName, int length, bool white) {
        // The row's name carries both the box and its field, so a failure shows the pair at once.
        // The length is the limit set on the box itself, where 0 leaves it to the size of the
        // field.
        QTest::addRow("%s %s", name, fieldName) << QString(name) << QString(group) << QString(label)
                                                << QString(fieldName) << length << white;
    };
    row("DBEdit11", "GroupBox1", "T.C.Kim.No.", "Tckimlikno", 11, false);
    row("DBEdit2", "GroupBox1", "Soyadı", "Soyadi", 0, true);
    row("DBEdit47", "GroupBox1", "Kız. S. Adı", "KizSayadi", 0, false);
    row("DBEdit3", "GroupBox1", "Adı", "Adi", 0, true);
    row("DBEdit4", "GroupBox1", "Baba Adi", "Babaadi", 0, true);
    row("DBEdit5", "GroupBox1", "Ana Adi", "Anaadi", 0, true);
    row("DBEdit6", "GroupBox1", "D.Tarihi", "Dtarih", 10, true);
    row("DBEdit7", "GroupBox1", "Yeri", "Dyeri", 0, true);
    row("DBEdit8", "GroupBox1", "İl", "Il", 0, true);
    row("DBEdit9", "GroupBox1", "İlçe", "Ilce", 0, true);
    row("DBEdit10", "GroupBox1", "Mahalle", "Mah", 0, true);
    row("DBEdit13", "GroupBox1", "K. No", "Kno", 0, true);
    row("DBEdit14", "GroupBox1", "H. No", "Hno", 0, true);
    row("DBEdit15", "GroupBox1", "C. No", "Cno", 0, true);
    row("DBEdit16", "GroupBox1", "Sh. No", "Shno", 0, true);
    row("DBEdit17", "GroupBox2", "Örgütü", "Orgutu", 0, false);
    row("DBEdit18", "GroupBox2", "İl", "Sucyeri", 0, false);
    row("DBEdit1", "GroupBox2", "İlçe", "Sucilce", 0, false);
    row("DBEdit50", "GroupBox2", "M/Köy", "Sucmah", 0, false);
    row("DBEdit19", "GroupBox2", "Tarihi", "Suctarihi", 10, false);
    row("DBEdit20", "GroupBox2", "Makam", "Makam", 0, false);
    row("DBEdit21", "GroupBox2", "Cinsi", "Muzekcinsi", 0, false);
    row("DBEdit22", "GroupBox2", "Tarih", "Tarih", 10, false);
    row("DBEdit23", "GroupBox2", "No", "No", 0, false);
    row("DBEdit24", "GroupBox2", "İli", "Gkil", 0, false);
    row("DBEdit25", "GroupBox2", "İlçe", "Gkilce", 0, false);
    row("DBEdit26", "GroupBox3", "Sıra No", "Yil", 0, false);
    row("DBEdit27", "GroupBox3", "Fiş No", "Fisno", 0, false);
    row("DBEdit28", "GroupBox3", "Nedeni", "Fisnedeni", 0, false);
    row("DBEdit29", "GroupBox3", "Dosya No", "Dosyano", 0, false);
    row("DBEdit30", "GroupBox3", "Form Tar.", "Fistarihi", 10, false);
    row("DBEdit31", "GroupBox4", "Cetvel S. No", "Cetvelsira", 0, false);
    row("DBEdit32", "GroupBox4", "S. Takip Dosya No", "Takipno", 0, false);
    row("DBEdit33", "GroupBox4", "S.lık Teslim Tarih ve No", "Csteslimtarihi", 10, false);
    row("DBEdit34", "GroupBox4", "S.lık Teslim Tarih ve No", "Csteslimno", 0, false);
    row("DBEdit35", "GroupBox4", "Tutuklanma Tarihi", "Tutuklanmatarihi", 10, false);
    row("DBEdit36", "GroupBox4", "Kesinleşen Ceza Kararı", "Cezakarari", 0, false);
    row("DBEdit12", "GroupBox5", "", "Dusunceler", 0, false);
    // The ten boxes of GroupBox6 run from DBEdit37 to DBEdit46, and their fields start at 1 and
    // end with 0. For i = 0 the pair is DBEdit37 and Tckimlik1, for i = 8 DBEdit45 and Tckimlik9,
    // and for i = 9 the remainder of 10 by 10 gives DBEdit46 and Tckimlik0.
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "DBEdit" + QByteArray::number(37 + i);
        const QByteArray fieldName = "Tckimlik" + QByteArray::number((i + 1) % 10);
        row(name.constData(), "GroupBox6", "", fieldName.constData(), 11, false);
    }
    row("DBEdit48", "GroupBox7", "Ver.Gir.Op", "Vergirop", 0, false);
    row("DBEdit49", "GroupBox7", "Tas. Gör.", "Tasgor", 0, false);
}

void TestEntryWindow::boxes() {
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, label);
    QFETCH(QString, fieldName);
    QFETCH(int, length);
    QFETCH(bool, white);
    Program p;
    auto* box = control<DBEdit>(name);
    QVERIFY(box);
    QCOMPARE(box->parentWidget()->objectName(), group);
    QCOMPARE(box->dataField(), fieldName);
    QVERIFY(box->field());
    QCOMPARE(box->field()->table(), records());
    QCOMPARE(box->maxLengthSetting(), length);
    // A length of 11 in the row is the limit as it stands, and 0 means that field()->size()
    // applies. Boxes with an input mask are left out of the comparison below, because there the
    // mask decides how much can be typed.
    const int limit = length > 0 ? length : box->field()->size();
    if (box->qtInputMask().isEmpty()) QCOMPARE(box->effectiveMaxLength(), limit);
    QCOMPARE(box->palette().color(QPalette::Base),
             white ? QColor(Qt::white) : QApplication::palette().color(QPalette::Base));
    QCOMPARE(box->font().family(), ui::fontFamily("MS Sans Serif"));
    QCOMPARE(box->font().pixelSize(), 11);
    // Inside its group, in a row of the usual height.
    QVERIFY(box->parentWidget()->rect().contains(box->geometry()));
    QVERIFY(box->height() >= 17 && box->height() <= 21);
    QCOMPARE(labelOf(box), label);
    // Every label of the group is checked against this box: its text must fit its width, so
    // nothing is cut, and it must not touch the box. As the test runs for each box, all pairs of
    // label and box in a group are covered.
    for (QLabel* l : box->parentWidget()->findChildren<QLabel*>()) {
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                 qPrintable(l->text()));
        QVERIFY(!l->geometry().intersects(box->geometry()));
    }
    // Boxes of a group never overlap.
    for (DBEdit* other : box->parentWidget()->findChildren<DBEdit*>())
        if (other != box) QVERIFY(!other->geometry().intersects(box->geometry()));
}

// Every label, group caption and button text of the window, as the user reads it, with the
// fonts: bold Tahoma 8 pt, 7 pt in the form group and two of the register group, and the
// window's own font for "Dosya No" of the register group.
void TestEntryWindow::everyText() {
    Program p;
    QStringList texts;
    for (QLabel* l : Form2->findChildren<QLabel*>()) {
        texts << l->text();
        // "Dosya No" occurs twice, in GroupBox3 and in GroupBox4, so the text alone does not
        // identify the label and the parent has to decide.
        const bool own = l->text() == "Dosya No" && l->parentWidget() == Form2->GroupBox4;
        const bool small = l->parentWidget() == Form2->GroupBox3 ||
                           l->text() == "S.lık Teslim Tarih ve No" ||
                           l->text() == "Kesinleşen Ceza Kararı";
        QCOMPARE(l->font().bold(), !own);
        QCOMPARE(l->font().family(), ui::fontFamily(own ? "MS Sans Serif" : "Tahoma"));
        // The sizes are in pixels at 96 dots per inch: 8 pt is 8 * 96 / 72 = 10.67, rounded to 11,
        // and 7 pt is 9.33, rounded to 9.
        QCOMPARE(l->font().pixelSize(), small ? 9 : 11);
        QVERIFY(l->toolTip().isEmpty());
    }
    // Both lists are sorted since the order in which the labels are found does not matter.
    // Duplicates stay in: "İlçe" has to appear three times and "Dosya No" twice, so a label
    // missing or doubled is noticed even when its text occurs elsewhere.
    texts.sort();
    QStringList expected = {
        "T.C.Kim.No.", "Soyadı", "Kız. S. Adı", "Adı", "Baba Adi", "Ana Adi", "D.Tarihi", "Yeri",
        "İl", "İlçe", "Mahalle", "K. No", "H. No", "C. No", "Sh. No",
        // GroupBox2
        "Örgütü", "Suçu", "İl", "İlçe", "M/Köy", "Tah. Yapan ", "Tarihi", "Makam", "Cinsi", "Tarih",
        "No", "Formu Açan  Güvenlik Kuvveti", "İli", "İlçe",
        // GroupBox3
        "Suç Def./Cer.", "Form Aç.", "Sıra No", "Fiş No", "Nedeni", "Dosya No", "Form Tar.",
        // GroupBox4
        "Cetvel S. No", "S. Takip ", "Dosya No", "S.lık Teslim Tarih ve No", "Tutuklanma Tarihi",
        "Kesinleşen Ceza Kararı",
        // GroupBox7 and the colour row
        "Ver.Gir.Op", "Tas. Gör.", "Renk"};
    expected.sort();
    QCOMPARE(texts, expected);

    // "Tah. Yapan " heads the Makam box; the heading stands over the row of "İli".
    auto* tahYapan = Form2->GroupBox2->findChildren<QLabel*>().at(0);
    for (QLabel* l : Form2->GroupBox2->findChildren<QLabel*>())
        if (l->text() == "Tah. Yapan ") tahYapan = l;
    QCOMPARE(tahYapan->x(), control("DBEdit20")->x());
    QVERIFY(tahYapan->geometry().bottom() < control("DBEdit20")->y());
    // The colour row: label, box and swatch side by side from 259,256 to 505,281.
    QLabel* renk = nullptr;
    // Only direct children of the window are searched, as "Renk" has to lie on the window itself
    // and not in a group. The position checked next is then in window coordinates, like those of
    // the colour box and the swatch.
    for (QLabel* l : Form2->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->text() == "Renk") renk = l;
    QVERIFY(renk);
    QCOMPARE(renk->pos(), QPoint(259, 256));
    QCOMPARE(Form2->DBComboBox1->width(), 57);
    QVERIFY(renk->geometry().right() < Form2->DBComboBox1->x());
    QVERIFY(Form2->DBComboBox1->geometry().right() < Form2->Shape1->x());
    // QRect counts the last pixel inside the rectangle. The swatch starts at 360,256 and measures
    // 145 x 25, so its bottom right is 360 + 145 - 1 = 504 and 256 + 25 - 1 = 280.
    QCOMPARE(Form2->Shape1->geometry().bottomRight(), QPoint(504, 280));
    QVERIFY(QRect(259, 256, 246, 25).contains(Form2->DBComboBox1->geometry()));
    // The pick list belongs to the window and lies over GroupBox2's second row.
    DBLookupComboBox* pickList = Form2->DBLookupComboBox1;
    // Being a child of the window, the pick list has window coordinates, while the boxes of
    // GroupBox2 have coordinates within the group. The group's own position is therefore added to
    // theirs in the comparisons that follow.
    QCOMPARE(pickList->parentWidget(), Form2);
    QVERIFY(Form2->GroupBox2->geometry().contains(pickList->geometry()));
    QCOMPARE(pickList->x(), Form2->GroupBox2->x() + control("DBEdit17")->x());
    QVERIFY(pickList->y() > Form2->GroupBox2->y() + control("DBEdit17")->geometry().bottom());
    QVERIFY(pickList->geometry().bottom() < Form2->GroupBox2->y() + control("DBEdit18")->y());
    // Asks which child a click in the middle of the list would reach. The list and GroupBox2 are
    // siblings that overlap, so the list must be stacked above the group, or the group would cover
    // it and take the clicks. A part of the list itself is also a right answer.
    QVERIFY(Form2->childAt(pickList->geometry().center()) == pickList ||
            pickList->isAncestorOf(Form2->childAt(pickList->geometry().center())));
    // The colour box and its items.
    QStringList items;
    // The order counts as well as the texts: swatchOnPick() and other tests choose a colour by its
    // index, 2 being "Turuncu".
    for (int i = 0; i < Form2->DBComboBox1->count(); ++i) items << Form2->DBComboBox1->itemText(i);
    QCOMPARE(items, QStringList({"Sarı", "Mavi", "Turuncu", "Beyaz"}));
    QCOMPARE(Form2->DBComboBox1->dataField(), "Renk");
    QVERIFY(Form2->DBComboBox1->isEditable());
    QCOMPARE(Form2->DBComboBox1->lineEdit()->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(Form2->Shape1->brushColor(), buttonFace());
}

void TestEntryWindow::noteAndHints() {
    Program p(Records{{{"Soyadi", "Kaya"}}});
    QPlainTextEdit* memo = Form2->Memo1;
    QCOMPARE(memo->toPlainText().split('\n'),
             QStringList({"4422 Sayılı Kanun Kapsamına ", "Giren Suçlara İştirak Eden Diğer",
                          "Sanıkların T.C. Kimlik Numaraları"}));
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->font().family(), ui::fontFamily("MS Sans Serif"));
    QCOMPARE(memo->font().pixelSize(), 9);
    QCOMPARE(memo->palette().color(QPalette::Base), buttonFace());
    QVERIFY(!memo->isReadOnly());

    const QString hint =
        "4422 Sayılı Kanun Kapsamına Giren Suçlara İştirak Eden Diğer\n"
        "Sanıkların Kimlik Numaraları";
    QCOMPARE(Form2->GroupBox6->toolTip(), hint);
    QList<QWidget*> withHint;
    // Collects every widget with a tool tip in the whole window, so a hint that strayed to a label
    // or to another group would raise the count above 11.
    for (QWidget* w : Form2->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty()) withHint << w;
    QCOMPARE(withHint.size(), 11);  // the group and its ten boxes
    for (QWidget* w : withHint) {
        QCOMPARE(w->toolTip(), hint);
        QVERIFY(w == Form2->GroupBox6 || w->parentWidget() == Form2->GroupBox6);
    }

    // Every line fits the note as it is laid out, and shows whole.
    QVERIFY(openEntry());
    // The document keeps a margin on both sides, so a line has the viewport's width less twice
    // that margin. The widths are measured once the window is shown, when the viewport has its
    // final size.
    for (const QString& line : memo->toPlainText().split('\n'))
        QVERIFY(memo->fontMetrics().horizontalAdvance(line) <
                memo->viewport()->width() - 2 * memo->document()->documentMargin());
    QCOMPARE(memo->document()->lineCount(), 3);  // none wraps
    QVERIFY(3 * memo->fontMetrics().lineSpacing() + 2 * memo->document()->documentMargin() <=
            memo->viewport()->height());

    // Typing into the note stores nothing.
    records()->cancel();  // the activation's edit state
    typeInto(memo, "not");
    QCOMPARE(records()->state(), State::Browse);
    QVERIFY(memo->toPlainText().contains("not"));
    QCOMPARE(p.stored({"Soyadi"}), QList<QStringList>({{"Kaya"}}));
}

void TestEntryWindow::bindings() {
    Program p(Records{{{"Soyadi", "Kaya"}, {"Tasgor", "Onaylayan"}}}, {"Hırsızlık"});
    QCOMPARE(Form2->DataSource1->dataSet(), records());
    // Two boxes are left out: DBEdit49, whose source belongs to the main window, and the edit part
    // inside the colour box, which is checked through the colour box. Both sources lead to the
    // same table, so DBEdit49 still shows the current record.
    for (DBEdit* box : Form2->findChildren<DBEdit*>())
        if (box != Form2->DBEdit49 && box != Form2->DBComboBox1->dbEdit())
            QCOMPARE(box->dataSource(), Form2->DataSource1);
    QCOMPARE(Form2->DBEdit49->dataSource(), Form1->DataSource1);
    QCOMPARE(Form2->DBEdit49->text(), "Onaylayan");
    QCOMPARE(Form2->DBComboBox1->dataSource(), Form2->DataSource1);
    QCOMPARE(Form2->DBLookupComboBox1->dataSource(), Form2->DataSource1);
    QCOMPARE(Form2->DBLookupComboBox1->dataField(), "Sucu");
    QCOMPARE(Form2->DBLookupComboBox1->keyField(), "Suc");
    QCOMPARE(Form2->DBLookupComboBox1->listField(), "Suc");
    QVERIFY(openEntry());
    QCOMPARE(Form2->DBLookupComboBox1->listSource(), Form6->DataSource1);
    QCOMPARE(Form2->DBLookupComboBox1->listNames(), QStringList({"Hırsızlık"}));
    // 52 of the 55 fields have a box; Sno, Tahyapan and Kod have none.
    QStringList bound;
    for (DBEdit* box : Form2->findChildren<DBEdit*>()) bound << box->dataField();
    bound << Form2->DBLookupComboBox1->dataField();
    bound.removeDuplicates();  // the colour box's edit part is bound to Renk as the box is
    // The 50 DBEdit boxes with a field each, the colour box and the pick list make 52; with the
    // three fields that have no box that is all 55.
    QCOMPARE(bound.size(), 52);
    // The comparison works in both directions: it fails for a field that lost its box and also
    // when one of the three exceptions gets one.
    for (const auto& f : records()->fields())
        QCOMPARE(bound.contains(f->fieldName()),
                 !QStringList({"Sno", "Tahyapan", "Kod"}).contains(f->fieldName()));
}

void TestEntryWindow::focusOrder() {
    Program p;
    QVERIFY(openEntry());
    QCOMPARE(QApplication::focusWidget(), Form2->DBEdit11);  // the first box
    // The list names 56 stops and then the first one again, so the walk must close into a ring.
    // Memo1 is among them, which requires that Tab leaves the note; a plain text edit would by
    // default insert a tab character and hold the focus.
    const QStringList expected = {
        "DBEdit11",    "DBEdit2",  "DBEdit47", "DBEdit3",           "DBEdit4",  "DBEdit5",
        "DBEdit6",     "DBEdit7",  "DBEdit8",  "DBEdit9",           "DBEdit10", "DBEdit13",
        "DBEdit14",    "DBEdit15", "DBEdit16", "DBLookupComboBox1", "DBEdit17", "DBEdit18",
        "DBEdit1",     "DBEdit50", "DBEdit19", "DBEdit20",          "DBEdit21", "DBEdit22",
        "DBEdit23",    "DBEdit24", "DBEdit25", "DBEdit26",          "DBEdit27", "DBEdit28",
        "DBEdit29",    "DBEdit30", "DBEdit31", "DBEdit32",          "DBEdit33", "DBEdit34",
        "DBEdit35",    "DBEdit36", "DBEdit12", "BitBtn1",           "BitBtn2",  "BitBtn3",
        "DBComboBox1", "DBEdit37", "DBEdit38", "DBEdit39",          "DBEdit40", "DBEdit41",
        "DBEdit42",    "DBEdit43", "DBEdit44", "DBEdit45",          "DBEdit46", "Memo1",
        "DBEdit48",    "DBEdit49", "DBEdit11"};
    // The colour box's edit part has the focus for the box.
    const auto nameOf = [](QWidget* w) {
        // The focus widget can be the line edit inside the colour box, whose name is not the one
        // in the list, so it is replaced by its parent. No focus at all gives an empty name, which
        // fails the comparison instead of crashing.
        if (w && w->parentWidget() == Form2->DBComboBox1) w = Form2->DBComboBox1;
        return w ? w->objectName() : QString();
    };
    QStringList forwards{nameOf(QApplication::focusWidget())};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forwards << nameOf(QApplication::focusWidget());
    }
    QCOMPARE(forwards, expected);
    // Starts where the forward walk ended, on DBEdit11. After 56 steps back the names are in
    // reverse order, and since the list begins and ends with the same box, turning it round must
    // give the same list.
    QStringList backwards{nameOf(QApplication::focusWidget())};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backwards << nameOf(QApplication::focusWidget());
    }
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(backwards, expected);
    // The table has no records, so the activation began an insert. Visiting a box without typing
    // must not write its unchanged text into the record, or modified() would be true.
    QCOMPARE(records()->state(), State::Insert);  // moving through the boxes changes nothing
    QVERIFY(!records()->modified());
}

// The printer has a greyed image of its own for the disabled button.
void TestEntryWindow::pictures() {
    Program p;
    for (QPushButton* b : {Form2->BitBtn1, Form2->BitBtn2, Form2->BitBtn3})
        QVERIFY(!b->icon().pixmap(16, 16).isNull());
    const QImage normal = Form2->BitBtn3->icon().pixmap(16, 16).toImage();
    // The Disabled mode returns the icon's own greyed image if it has one. Comparing it with the
    // normal image shows that the two differ.
    const QImage greyed = Form2->BitBtn3->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    QVERIFY(normal != greyed);
    int inked = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Transparent pixels are passed over because their colour is not seen. The others must
            // have equal red, green and blue parts, and counting them keeps an empty picture from
            // passing the test.
            const QColor c = greyed.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++inked;
            QCOMPARE(c.red(), c.green());
            QCOMPARE(c.green(), c.blue());
        }
    QVERIFY(inked > 20);
    // The check mark is green.
    const QImage ok = Form2->BitBtn1->icon().pixmap(16, 16).toImage();
    // Samples one pixel that lies on the check mark at 16 x 16. The bounds leave room for shades
    // of green.
    const QColor mark = ok.pixelColor(7, 9);
    QVERIFY(mark.green() > 100 && mark.red() < 60 && mark.blue() < 60);
}

// ---- adding, saving, closing

void TestEntryWindow::addTypeSave_data() {
    // The columns are the box, the keys sent, the field to read afterwards and the value expected
    // in the file, which can differ from the keys. "98x76" loses its letter and is stored as 9876,
    // and the 25 letters from A to y are cut after the twentieth, t.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QVariant>("stored");
    const QDate birth(1980, 3, 15);
    QTest::newRow("surname") << "DBEdit2"
                             << "Yılmaz"
                             << "Soyadi" << QVariant("Yılmaz");
    QTest::newRow("surname of 25 letters, cut to 20")
        << "DBEdit2"
        << "Abcdefghijklmnopqrstuvwxy"
        << "Soyadi" << QVariant("Abcdefghijklmnopqrst");
    QTest::newRow("birth date through the mask")
        << "DBEdit6" << dateKeys(birth) << "Dtarih" << QVariant(birth);
    // The identity numbers are written as doubles, the way the field holds them. 12345678901 is
    // too large for a 32-bit integer.
    QTest::newRow("identity number") << "DBEdit11"
                                     << "12345678901"
                                     << "Tckimlikno" << QVariant(12345678901.0);
    QTest::newRow("accomplice's number, letters dropped") << "DBEdit37"
                                                          << "98x76"
                                                          << "Tckimlik1" << QVariant(9876.0);
    QTest::newRow("tenth accomplice is Tckimlik0") << "DBEdit46"
                                                   << "5"
                                                   << "Tckimlik0" << QVariant(5.0);
    QTest::newRow("remarks") << "DBEdit12"
                             << "Tehlikeli"
                             << "Dusunceler" << QVariant("Tehlikeli");
    QTest::newRow("approver, through the main window's source") << "DBEdit49"
                                                                << "Onay"
                                                                << "Tasgor" << QVariant("Onay");
    QTest::newRow("colour typed by hand") << "DBComboBox1"
                                          << "Mor"
                                          << "Renk" << QVariant("Mor");
}

void TestEntryWindow::addTypeSave() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, fieldName);
    QFETCH(QVariant, stored);
    // One record is there beforehand, so the new one must be row 1 and the count 2. A save that
    // wrote over the existing record would be noticed by the count.
    Program p(Records{{{"Soyadi", "Kaya"}}});
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(records()->state(), State::Insert);
    QWidget* target = control(box);
    // Keys for the colour box have to go to its line edit, because that is the part that takes the
    // text.
    if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
    typeInto(target, keys);
    // A real mouse click moves the focus to the button, so the box hands its text to the record
    // before the button's action saves. QAbstractButton::click() would not move the focus.
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(records()->state(), State::Browse);
    QVERIFY(Form2->isVisible());  // the window stays open, on the saved record
    QCOMPARE(p.storedCount(), 2);
    // The value is checked in the file and then in the live table, whose cursor must have stayed
    // on the saved record. If it had gone back to row 0, the second check would read the record of
    // "Kaya".
    QCOMPARE(p.storedValue(1, fieldName), stored);
    QCOMPARE(valueOf(field(fieldName)), stored);
    QCOMPARE(records()->currentRow(), 1);
}

void TestEntryWindow::addSeveralBoxesSaveOnce() {
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    // Each call takes the focus from the box before it, which passes that box's text on to the one
    // pending record. The last box is settled by the click on the button, and everything reaches
    // the file in a single post.
    typeInto(Form2->DBEdit11, "10987654321");
    typeInto(Form2->DBEdit2, "Şahin");
    typeInto(Form2->DBEdit3, "Ayşe");
    typeInto(Form2->DBEdit6, dateKeys(QDate(1975, 12, 1)));
    typeInto(Form2->DBEdit20, "Ankara C.Savcılığı");
    typeInto(Form2->DBEdit22, dateKeys(QDate(2001, 6, 30)));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(p.storedCount(), 1);
    QCOMPARE(p.storedValue(0, "Tckimlikno"), QVariant(10987654321.0));
    QCOMPARE(p.storedValue(0, "Soyadi"), QVariant("Şahin"));
    QCOMPARE(p.storedValue(0, "Adi"), QVariant("Ayşe"));
    QCOMPARE(p.storedValue(0, "Dtarih"), QVariant(QDate(1975, 12, 1)));
    QCOMPARE(p.storedValue(0, "Makam"), QVariant("Ankara C.Savcılığı"));
    QCOMPARE(p.storedValue(0, "Tarih"), QVariant(QDate(2001, 6, 30)));
    // A box that was never visited leaves its field null in the file, not set to some default.
    QVERIFY(p.storedValue(0, "Babaadi").isNull());
    QVERIFY(!p.storedValue(0, "Kod").isNull());  // the engine numbered it
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 1);
}

void TestEntryWindow::addThenCloseLeavesNothing() {
    Program p(Records{{{"Soyadi", "Kaya"}}});
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    typeInto(Form2->DBEdit3, "Ali");  // the surname is in the record now, the name in its box
    // At this point the changes are in two places, and both must go: the inserted row is taken out
    // of the table, and the text still in the focused box is dropped instead of being written into
    // the record that becomes current. "Ali" would otherwise turn up as the name in the record of
    // "Kaya".
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(records()->rowCount(), 1);
    QCOMPARE(field("Soyadi")->text(), "Kaya");
    QCOMPARE(p.stored({"Soyadi", "Adi"}), QList<QStringList>({{"Kaya", ""}}));
    QCOMPARE(Form2->DBEdit2->text(), "Kaya");
}

void TestEntryWindow::editThenCloseRestores() {
    Program p(Records{{{"Soyadi", "Kaya"}, {"Adi", "Ali"}, {"Dtarih", QDate(1970, 1, 2)}}});
    Form1->Dzenle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(records()->state(), State::Edit);
    typeOver(Form2->DBEdit2, "Yılmaz");
    typeOver(Form2->DBEdit3, "Veli");
    // The surname reached the record when DBEdit3 took the focus, while "Veli" is still only in
    // its box. Closing must undo both, in the record and in what the boxes show.
    QCOMPARE(field("Soyadi")->text(), "Yılmaz");
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(field("Soyadi")->text(), "Kaya");
    QCOMPARE(field("Adi")->text(), "Ali");
    QCOMPARE(Form2->DBEdit2->text(), "Kaya");
    QCOMPARE(Form2->DBEdit3->text(), "Ali");
    QCOMPARE(p.stored({"Soyadi", "Adi"}), QList<QStringList>({{"Kaya", "Ali"}}));
}

void TestEntryWindow::saveTwice() {
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(records()->state(), State::Browse);
    {
        // The answerer has to be in place before the click, since the click returns only when the
        // message box is gone. The first save left the table in Browse and no new activation
        // followed, so the second save has no edit or insert to post.
        auto error = DialogAnswerer::pressing("Tamam");
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        QVERIFY(error.answered());
        QCOMPARE(error.text(), "Table1: Dataset not in edit or insert mode.");
        QCOMPARE(error.title(), ui::applicationTitle());
    }
    // Coming back from the message box is no activation: nothing changed.
    QVERIFY(backFromMessageBox());
    // If the return from the box counted as an activation, the table would be in Edit here.
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(p.storedCount(), 1);
    QVERIFY(Form2->isVisible());
    QVERIFY(Form2->BitBtn1->isEnabled());
}

// A number the field refuses: the message, and the record stays with everything typed.
void TestEntryWindow::refusedValueStaysForCorrection() {
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    // The box lets "1e" through because it is the beginning of a number with an exponent. Only the
    // conversion to a number, when the text is handed over, finds it incomplete.
    typeInto(Form2->DBEdit37, "1e");
    auto error = DialogAnswerer::pressing("Tamam");
    // Enter in a box presses the default button and leaves the focus in the box.
    QTest::keyClick(Form2->DBEdit37, Qt::Key_Return);
    QVERIFY(error.answered());
    QVERIFY2(error.text().contains("'1e'"), qPrintable(error.text()));
    QVERIFY(Form2->isVisible());
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(field("Soyadi")->text(), "Yılmaz");
    QCOMPARE(Form2->DBEdit37->text(), "1e");
    QVERIFY(backFromMessageBox());
    QCOMPARE(QApplication::focusWidget(), Form2->DBEdit37);
    QCOMPARE(p.storedCount(), 0);
    // Corrected, it saves.
    QTest::keyClick(Form2->DBEdit37, Qt::Key_End);
    typeText(Form2->DBEdit37, "3");
    QTest::keyClick(Form2->DBEdit37, Qt::Key_Return);
    QCOMPARE(records()->state(), State::Browse);
    QCOMPARE(p.storedValue(0, "Tckimlik1"), QVariant(1000.0));
}

// What a field cannot hold as typed is refused by "Kaydet" with a message that names the field:
// a number beyond the range of a float (it would be stored as zero or with fewer digits), and a
// text holding a direction control (it would show in another order than stored).
void TestEntryWindow::refusalNamesTheField_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");
    // The message quotes the text as typed and names the field. The smallest normal double is
    // about 2.2E-308, so both 1E-310 and 2.5e-320 are below the range that keeps full precision.
    const QString number =
        QStringLiteral("'%1' is not a valid floating point value for field '%2'");
    QTest::newRow("identity number too close to zero")
        << "DBEdit11"
        << "1E-310" << number.arg("1E-310", "Tckimlikno");
    // The decimal sign of the current locale goes into the keys and into the expected message
    // alike, so the row holds whatever locale the test runs under.
    QTest::newRow("accomplice's number with a fraction too close to zero")
        << "DBEdit40"
        << "2" + QLocale().decimalPoint() + "5e-320"
        << number.arg("2" + QLocale().decimalPoint() + "5e-320", "Tckimlik4");
    // Here %1 is the field's name and %2 the code of the character in four hexadecimal digits. The
    // rows try an override, an isolate, an embedding and a pop, so the refusal is tested for more
    // than the one character that is best known.
    const QString direction = QStringLiteral(
        "The text for field '%1' holds the direction control character "
        "U+%2, which shows it in another order than it is stored.");
    QTest::newRow("surname with a right-to-left override")
        << "DBEdit2" << QString::fromUtf8("Ali\u202Eveli") << direction.arg("Soyadi", "202E");
    QTest::newRow("name with a right-to-left isolate")
        << "DBEdit3" << QString::fromUtf8("\u2067Ayşe") << direction.arg("Adi", "2067");
    QTest::newRow("remarks with a left-to-right embedding")
        << "DBEdit12" << QString::fromUtf8("not\u202Ayok") << direction.arg("Dusunceler", "202A");
    QTest::newRow("colour typed with a pop")
        << "DBComboBox1" << QString::fromUtf8("Mavi\u202C") << direction.arg("Renk", "202C");
}

void TestEntryWindow::refusalNamesTheField() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    Program p(Records{{{"Soyadi", "Kaya"}}});
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QWidget* target = control(box);
    if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
    typeInto(target, keys);
    const QStringList shown =
        messagesShownBy([] { QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); });
    QVERIFY(!shown.isEmpty());
    // Whether the refusal was reported once or twice, each text must be the full message for this
    // field. The record stays in insert state, and the file still holds only "Kaya".
    for (const QString& text : shown) QCOMPARE(text, message);
    QCOMPARE(records()->state(), State::Insert);  // kept for a correction
    QCOMPARE(p.storedCount(), 1);
}

// A direction control that another tool stored shows as a mark in the grid, the entry window's
// box and the printed card, so that the name keeps the order in which it is stored; a save
// that leaves the box untouched keeps the stored text.
void TestEntryWindow::storedDirectionControlShowsAsMark() {
    // The stored text keeps U+202E, and the shown text has the replacement character U+FFFD in its
    // place. Both are one character long, so the length is the same.
    const QString stored = QString::fromUtf8("Ali\u202Eveli");
    const QString shown = QString::fromUtf8("Ali\uFFFDveli");
    Program p(Records{{{"Soyadi", stored}, {"Adi", "Can"}}});
    QCOMPARE(Form1->DBGrid1->gridModel()->index(0, 0).data().toString(), shown);
    Form1->Dzenle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(Form2->DBEdit2->text(), shown);
    // Entering the box must not bring the raw character back into view, so the text is compared
    // again once it has the focus.
    Form2->DBEdit2->setFocus(Qt::TabFocusReason);
    QCOMPARE(Form2->DBEdit2->text(), shown);
    typeOver(Form2->DBEdit3, "Cem");
    QCOMPARE(errorShownBy([] { QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); }), QString());
    // Proves that the box did not write its displayed text back: otherwise the file would now hold
    // U+FFFD where U+202E was. The change to "Adi" makes sure that the record really was saved.
    QCOMPARE(p.storedValue(0, "Soyadi"), QVariant(stored));
    QCOMPARE(p.storedValue(0, "Adi"), QVariant("Cem"));
}

// The card preview is modal over the window; when it closes the window is active again and
// the activation steps run once more.
void TestEntryWindow::printKeepsPendingChanges() {
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    pick(Form2->DBComboBox1, 2);
    // A picked "Turuncu" colours the swatch 128,128,0, while the activation gives the same name
    // 0,170,68. The change from the first to the second after the preview shows that the
    // activation steps ran again.
    QCOMPARE(Form2->Shape1->brushColor(), QColor(128, 128, 0));
    DialogAnswerer preview([](QWidget* window) { window->close(); });
    QTest::mouseClick(Form2->BitBtn3, Qt::LeftButton);
    QVERIFY(preview.answered());
    QVERIFY(preview.title().startsWith("Baskı Önizleme"));
    // The activation comes back through the event loop after the preview has closed, so it is
    // waited for. The checks below then show that it left the pending insert and its values alone.
    QTRY_VERIFY(Form2->isActiveWindow());
    QCOMPARE(Form2->Shape1->brushColor(), QColor(0, 170, 68));  // the activation's Turuncu
    QVERIFY(Form2->isVisible());
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(field("Soyadi")->text(), "Yılmaz");
    QCOMPARE(field("Renk")->text(), "Turuncu");
    QCOMPARE(p.storedCount(), 0);
}

// ---- activation

void TestEntryWindow::emptyFilteredViewStartsInsert() {
    Program p(Records{{{"Soyadi", "Kaya"}}, {{"Soyadi", "Kara"}}});
    // The tab "q" filters the view, and neither "Kaya" nor "Kara" passes, so the view is empty
    // while the file has two records. The activation finds no record to edit and begins a new one,
    // which is the one row counted below. Saved, it makes three in the file.
    Form1->TabSet1->clickTab(Form1->TabSet1->tabs().indexOf("q"));
    QCOMPARE(records()->recordCount(), 0);
    Form1->DBGrid1DblClick();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(records()->rowCount(), 1);
    typeInto(Form2->DBEdit2, "Yılmaz");
    QTest::keyClick(Form2->DBEdit2, Qt::Key_Return);
    QCOMPARE(p.storedCount(), 3);
}

void TestEntryWindow::saveEnabledFromFirstActivation() {
    Program p(Records{{{"Soyadi", "Kaya"}}});
    QVERIFY(!Form2->BitBtn1->isEnabled());
    // Before the first activation Enter presses nothing.
    records()->edit();
    field("Soyadi")->setText("Kara");
    QTest::keyClick(Form2->DBEdit2, Qt::Key_Return);
    QCOMPARE(records()->state(), State::Edit);
    records()->cancel();
    QVERIFY(openEntry());
    QVERIFY(Form2->BitBtn1->isEnabled());
    QCOMPARE(records()->state(), State::Edit);
    Form2->BitBtn2->click();
    QVERIFY(Form2->BitBtn1->isEnabled());
    records()->close();  // the next activation fails, and still nothing disables it
    auto error = DialogAnswerer::pressing("Tamam");
    Form2->showWindow();
    // The failing step belongs to the activation, which arrives through the event loop after
    // showWindow() has returned.
    QTRY_VERIFY(error.answered());
    QCOMPARE(error.text(), "Table1: Cannot perform this operation on a closed dataset.");
    QVERIFY(Form2->BitBtn1->isEnabled());
}

void TestEntryWindow::failedActivationKeepsSaveDisabled() {
    Program p(Records{{{"Soyadi", "Kaya"}, {"Renk", "Mavi"}}});
    records()->close();
    auto error = DialogAnswerer::pressing("Tamam");
    // The second answerer should remain unused. It would catch a second message box if the return
    // from the first were taken for an activation, and the 100 ms wait below gives such a box time
    // to appear.
    auto again = DialogAnswerer::pressing("Tamam");
    Form2->showWindow();
    QTRY_VERIFY(error.answered());
    QCOMPARE(error.text(), "Table1: Cannot perform this operation on a closed dataset.");
    QVERIFY(backFromMessageBox());
    QTest::qWait(100);
    QVERIFY(!again.answered());  // shown once: the way back from the box is no activation
    QVERIFY(!Form2->BitBtn1->isEnabled());
    QCOMPARE(Form2->Shape1->brushColor(), buttonFace());  // the closed table has no colour
    QCOMPARE(records()->state(), State::Inactive);
}

// Each activation from another window of the program runs the steps anew: edit state after a
// save, the swatch after the record's colour.
void TestEntryWindow::everyActivationEdits() {
    Program p(
        Records{{{"Soyadi", "Kaya"}, {"Renk", "Turuncu"}}, {{"Soyadi", "Kara"}, {"Renk", "Sarı"}}});
    QVERIFY(openEntry());
    QCOMPARE(Form2->Shape1->brushColor(), QColor(0, 170, 68));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(records()->state(), State::Browse);
    // The table is in Browse after the save, and the pick brings it back to an edit state by
    // writing the field. The name is the one already there, but picking it changes the green of
    // the activation to the olive of a choice.
    pick(Form2->DBComboBox1, 2);  // Turuncu once more, picked this time
    QCOMPARE(Form2->Shape1->brushColor(), QColor(128, 128, 0));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QVERIFY(activateMain());
    QCOMPARE(Form2->Shape1->brushColor(), QColor(128, 128, 0));  // follows at activation only
    records()->next();
    QCOMPARE(Form2->DBComboBox1->currentText(), "Sarı");
    // Activates the window without showWindow(), as a click on it would. The second half of the
    // test goes through showWindow() on the window that is already open, and both ways must run
    // the steps.
    Form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(Form2->Shape1->brushColor(), QColor(255, 255, 0));
    QCOMPARE(records()->state(), State::Edit);
    // Showing it again while open activates it anew as well.
    QVERIFY(activateMain());
    records()->first();
    QVERIFY(openEntry());
    QCOMPARE(Form2->Shape1->brushColor(), QColor(0, 170, 68));
    QCOMPARE(records()->state(), State::Edit);
}

void TestEntryWindow::swatchOnActivation_data() {
    QTest::addColumn<QString>("renk");
    // A default-constructed QColor is invalid and marks the rows where the name is not recognised.
    // The names must match exactly: another case, a dotted i in place of the dotless one or a
    // blank at the end all give the plain button face.
    QTest::addColumn<QColor>("colour");  // invalid: the button face
    QTest::newRow("Mavi: blue") << "Mavi" << QColor(0, 0, 255);
    QTest::newRow("mavi in small letters") << "mavi" << QColor();
    QTest::newRow("Sarı: yellow") << "Sarı" << QColor(255, 255, 0);
    QTest::newRow("Sari without the dotless i") << "Sari" << QColor();
    QTest::newRow("Turuncu: a green") << "Turuncu" << QColor(0, 170, 68);
    QTest::newRow("Beyaz: white") << "Beyaz" << QColor(255, 255, 255);
    QTest::newRow("trailing blank") << "Beyaz " << QColor();
    QTest::newRow("another name") << "Kırmızı" << QColor();
    QTest::newRow("empty") << "" << QColor();
}

void TestEntryWindow::swatchOnActivation() {
    QFETCH(QString, renk);
    QFETCH(QColor, colour);
    Values record{{"Soyadi", "Kaya"}};
    // For the empty row the field is not set at all, so that row tests a record without a colour.
    if (!renk.isEmpty()) record.append({"Renk", renk});
    Program p(Records{record});
    Form1->DBGrid1DblClick();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    const QColor expected = colour.isValid() ? colour : buttonFace();
    // The colour is checked as a property and then in the painted pixels, and the outline must be
    // black whatever the inside shows.
    QCOMPARE(Form2->Shape1->brushColor(), expected);
    QCOMPARE(swatchInside(), expected);
    QCOMPARE(swatchOutline(), QColor(Qt::black));
    QCOMPARE(Form2->DBComboBox1->currentText(), renk);
    QCOMPARE(records()->state(), State::Edit);
}

void TestEntryWindow::swatchOnPick_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("renk");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Sarı: yellow") << 0 << "Sarı" << QColor(255, 255, 0);
    QTest::newRow("Mavi: blue") << 1 << "Mavi" << QColor(0, 0, 255);
    // For this name the pick and the activation use different colours; the other three names give
    // the same colour both ways. Whoever changes one of the two tables must not take over the
    // values of the other.
    QTest::newRow("Turuncu: olive") << 2 << "Turuncu" << QColor(128, 128, 0);
    QTest::newRow("Beyaz: white") << 3 << "Beyaz" << QColor(255, 255, 255);
}

void TestEntryWindow::swatchOnPick() {
    QFETCH(int, item);
    QFETCH(QString, renk);
    QFETCH(QColor, colour);
    Program p(Records{{{"Soyadi", "Kaya"}}});
    QVERIFY(openEntry());
    // The record has no colour, so the swatch starts with the button face and the colour seen
    // afterwards can only come from the pick.
    QCOMPARE(Form2->Shape1->brushColor(), buttonFace());
    pick(Form2->DBComboBox1, item);
    QCOMPARE(Form2->DBComboBox1->currentIndex(), item);
    QCOMPARE(Form2->Shape1->brushColor(), colour);
    QCOMPARE(swatchInside(), colour);
    QCOMPARE(field("Renk")->text(), renk);  // written at once
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(p.stored({"Renk"}), QList<QStringList>({{renk}}));
    QCOMPARE(Form2->Shape1->brushColor(), colour);  // the swatch is never stored
}

// A colour typed by hand leaves the swatch as it was, and is stored as typed.
void TestEntryWindow::swatchKeepsTypedColour() {
    Program p(Records{{{"Soyadi", "Kaya"}}});
    QVERIFY(openEntry());
    pick(Form2->DBComboBox1, 0);
    QCOMPARE(Form2->Shape1->brushColor(), QColor(255, 255, 0));
    typeOver(Form2->DBComboBox1->lineEdit(), "Mavi");
    // "Mavi" is an item of the list, but typing it selects nothing: the index is -1 and the swatch
    // keeps the yellow of the earlier pick. Saving does not recolour it either, though the file
    // then says "Mavi".
    QCOMPARE(Form2->DBComboBox1->currentIndex(), -1);
    QCOMPARE(Form2->Shape1->brushColor(), QColor(255, 255, 0));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(p.stored({"Renk"}), QList<QStringList>({{"Mavi"}}));
    QCOMPARE(Form2->Shape1->brushColor(), QColor(255, 255, 0));
}

// ---- typing

void TestEntryWindow::numberBoxes_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters dropped") << kTurkish << "DBEdit11"
                                     << "12a3b4"
                                     << "1234";
    QTest::newRow("at most 11 digits") << kTurkish << "DBEdit11"
                                       << "123456789012345"
                                       << "12345678901";
    QTest::newRow("tenth box, 11 at most") << kTurkish << "DBEdit46"
                                           << "99999999999999"
                                           << "99999999999";
    QTest::newRow("a text box takes letters and digits") << kTurkish << "DBEdit2"
                                                         << "ab12"
                                                         << "ab12";
}

void TestEntryWindow::numberBoxes() {
    QFETCH(QLocale, locale);
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    // The default locale has to be set before the windows are built. The guard resets it even when
    // a failed check leaves the function early, and since p is declared after it, the windows are
    // destroyed before the locale changes back.
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    auto* edit = control<DBEdit>(box);
    typeInto(edit, keys);
    QCOMPARE(edit->text(), shown);
}

// A fraction typed as the locale writes it is saved by "Kaydet" and shown again as typed (a
// whole-number box shows it rounded); that text saved once more changes nothing.
void TestEntryWindow::fractionSavedWithKaydet_data() {
    // The shown text can differ from the typed one, and saving it can change the number. DBEdit11
    // shows 5,25 in full and stores 5.25 both times; DBEdit37 shows 2,5 rounded to 3, and saving
    // that text stores 3.0.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("storedAgain");  // after the shown text is saved
    QTest::newRow("identity number, Turkish") << kTurkish << "DBEdit11"
                                              << "5,25"
                                              << "Tckimlikno" << 5.25 << "5,25" << 5.25;
    QTest::newRow("identity number, English") << kEnglish << "DBEdit11"
                                              << "5.25"
                                              << "Tckimlikno" << 5.25 << "5.25" << 5.25;
    QTest::newRow("negative with an exponent, Turkish")
        << kTurkish << "DBEdit11"
        << "-1,5e-7"
        << "Tckimlikno" << -1.5e-7 << "-1,5E-7" << -1.5e-7;
    QTest::newRow("accomplice's number, Turkish") << kTurkish << "DBEdit37"
                                                  << "2,5"
                                                  << "Tckimlik1" << 2.5 << "3" << 3.0;
    QTest::newRow("accomplice's number, English") << kEnglish << "DBEdit46"
                                                  << "41.7"
                                                  << "Tckimlik0" << 41.7 << "42" << 42.0;
}

void TestEntryWindow::fractionSavedWithKaydet() {
    QFETCH(QLocale, locale);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, fieldName);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(double, storedAgain);
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    Program p(Records{{{"Soyadi", "Kaya"}}});
    QVERIFY(openEntry());
    auto* edit = control<DBEdit>(box);
    // Then the text the box shows, typed over itself, is taken as it is.
    const QList<QPair<QString, double>> entries{{typed, stored}, {shown, storedAgain}};
    for (const auto& [text, value] : entries) {
        typeOver(edit, text);
        // The box must take every character, including the decimal sign, the minus and the
        // exponent. A filter that dropped one would change the number without any message.
        QCOMPARE(edit->text(), text);
        // Leaving the box first: a refusal there would come once more from "Kaydet".
        QCOMPARE(errorShownBy([&] { QTest::keyClick(edit, Qt::Key_Tab); }), QString());
        QCOMPARE(errorShownBy([] { QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); }),
                 QString());
        QCOMPARE(records()->state(), State::Browse);
        QCOMPARE(p.storedValue(0, fieldName), QVariant(value));
        QCOMPARE(edit->text(), shown);
    }
}

// A paste brings the whole text at once, so the limit has to hold for more than single keys. The
// limits are the sizes of the fields, 20, 50 and 10 characters, and the 11 set on the number
// boxes; "Açık Yeşil" is just ten characters with its blank.
void TestEntryWindow::pasteIsCut_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("surname, 20") << "DBEdit2" << QString(30, 'k') << QString(20, 'k');
    QTest::newRow("remarks, 50") << "DBEdit12" << QString(60, 'd') << QString(50, 'd');
    QTest::newRow("identity number, 11") << "DBEdit11"
                                         << "123456789012345"
                                         << "12345678901";
    QTest::newRow("accomplice, 11") << "DBEdit42"
                                    << "98765432109876"
                                    << "98765432109";
    QTest::newRow("colour, 10") << "DBComboBox1"
                                << "Açık Yeşil Renk"
                                << "Açık Yeşil";
}

void TestEntryWindow::pasteIsCut() {
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QWidget* target = control(box);
    if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
    auto* edit = qobject_cast<QLineEdit*>(target);
    QVERIFY(edit);
    QApplication::clipboard()->setText(pasted);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), shown);
    // The cut text must also be one that the field accepts: the save goes through and one record
    // is stored.
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(p.storedCount(), 1);
}

void TestEntryWindow::dateMaskUnfilledYear() {
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    const QString keys = dateKeys(QDate(1980, 3, 15));
    // The first six of eight digits remain, "150319" or "031519" by the short date format, so the
    // year is only half entered.
    typeInto(Form2->DBEdit6, keys.left(6));  // two digits of the year left out
    // displayText() includes the mask's separators and unfilled places, so the comparison below
    // notices any change in the box after the refusal.
    const QString typed = Form2->DBEdit6->displayText();
    {
        auto error = DialogAnswerer::pressing("Tamam");
        QTest::keyClick(Form2->DBEdit6, Qt::Key_Tab);
        QVERIFY(error.answered());
        QCOMPARE(error.text(), kMaskMessage);
    }
    QVERIFY(backFromMessageBox());
    QCOMPARE(QApplication::focusWidget(), Form2->DBEdit6);  // kept for the correction
    QCOMPARE(Form2->DBEdit6->displayText(), typed);
    {
        auto error = DialogAnswerer::pressing("Tamam");
        QTest::keyClick(Form2->DBEdit6, Qt::Key_Return);  // Kaydet
        QVERIFY(error.answered());
        QCOMPARE(error.text(), kMaskMessage);
    }
    QVERIFY(backFromMessageBox());
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(p.storedCount(), 0);
    // Escape puts the box back to the field's value, which is still null. With nothing half
    // entered left, Tab is no longer refused and reaches DBEdit7, the next box in the order.
    QTest::keyClick(Form2->DBEdit6, Qt::Key_Escape);  // abandons the change
    QVERIFY(field("Dtarih")->isNull());
    QTest::keyClick(Form2->DBEdit6, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form2->DBEdit7);
}

void TestEntryWindow::pickList_data() {
    QTest::addColumn<QString>("sucu");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a name of the list") << "Yağma"
                                        << "Yağma";
    // A crime that the list does not have exactly so, by name or by case, shows as an empty box
    // although the field has a value. The test then makes sure that a save does not replace the
    // stored name with that empty text.
    QTest::newRow("a name not in the list") << "Bilinmeyen"
                                            << "";
    QTest::newRow("differs in case") << "yağma"
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEntryWindow::pickList() {
    QFETCH(QString, sucu);
    QFETCH(QString, shown);
    Values record{{"Soyadi", "Kaya"}};
    if (!sucu.isEmpty()) record.append({"Sucu", sucu});
    Program p(Records{record}, {"Hırsızlık", "Yağma", "Dolandırıcılık"});
    QVERIFY(openEntry());
    DBLookupComboBox* list = Form2->DBLookupComboBox1;
    QCOMPARE(list->listNames(), QStringList({"Hırsızlık", "Yağma", "Dolandırıcılık"}));
    QCOMPARE(list->currentText(), shown);
    QCOMPARE(field("Sucu")->text(), sucu);
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QCOMPARE(p.stored({"Sucu"}), QList<QStringList>({{sucu}}));  // the stored name stays
    // Choosing by keyboard writes the name.
    list->setFocus();
    // The list reacts to the first letter, and "Dolandırıcılık" is the only name that begins with
    // D. Writing it puts the table, in Browse since the save, back into Edit.
    QTest::keyClick(list, Qt::Key_D);
    QCOMPARE(list->currentText(), "Dolandırıcılık");
    QCOMPARE(field("Sucu")->text(), "Dolandırıcılık");
    QCOMPARE(records()->state(), State::Edit);
}

void TestEntryWindow::enterKey_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("saves");
    QTest::newRow("surname box") << "DBEdit2" << true;
    QTest::newRow("number box") << "DBEdit11" << true;
    QTest::newRow("date box") << "DBEdit6" << true;
    QTest::newRow("accomplice box") << "DBEdit44" << true;
    QTest::newRow("approver box") << "DBEdit49" << true;
    QTest::newRow("colour box") << "DBComboBox1" << true;
    QTest::newRow("pick list") << "DBLookupComboBox1" << true;
    QTest::newRow("Kaydet focused") << "BitBtn1" << true;
    QTest::newRow("note: a new line") << "Memo1" << false;
}

void TestEntryWindow::enterKey() {
    QFETCH(QString, box);
    QFETCH(bool, saves);
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    QWidget* target = control(box);  // the colour box has the focus for its edit part
    // For all rows but the first this takes the focus from DBEdit2 and so moves the surname into
    // the record. In the first row the text is still only in the box, and Enter itself has to hand
    // it over before saving.
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    const QString note = Form2->Memo1->toPlainText();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(records()->state(), saves ? State::Browse : State::Insert);
    QCOMPARE(p.storedCount(), saves ? 1 : 0);
    if (saves) QCOMPARE(p.stored({"Soyadi"}), QList<QStringList>({{"Yılmaz"}}));
    // In the note Enter belongs to the text: one more line break, no save, and the insert stays
    // pending. In all other rows the note must be unchanged.
    QCOMPARE(Form2->Memo1->toPlainText().count('\n'), note.count('\n') + (saves ? 0 : 1));
    QVERIFY(Form2->isVisible());
}

// "Kaydet" shows the default button's frame whenever no other button has the focus, also after
// the focus went through the buttons; Enter in a box still presses it.
void TestEntryWindow::saveKeepsTheDefaultFrame() {
    Program p;
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    for (QPushButton* button : {Form2->BitBtn1, Form2->BitBtn2, Form2->BitBtn3}) {
        button->setFocus(Qt::TabFocusReason);
        // A focused push button can take over the default role, so BitBtn1 keeps it only while it
        // has the focus itself. When the focus goes on to a box, the role has to return to
        // BitBtn1, or Enter would press the button visited last.
        QCOMPARE(Form2->BitBtn1->isDefault(), button == Form2->BitBtn1);
        QCOMPARE(button->isDefault(), true);  // the focused button is framed
        Form2->DBEdit12->setFocus(Qt::TabFocusReason);
        QVERIFY(Form2->BitBtn1->isDefault());
        QVERIFY(!Form2->BitBtn2->isDefault());
        QVERIFY(!Form2->BitBtn3->isDefault());
    }
    QTest::keyClick(Form2->DBEdit12, Qt::Key_Return);
    QCOMPARE(p.stored({"Soyadi"}), QList<QStringList>({{"Yılmaz"}}));
}

// F2 in the entry window is the main window's "Ekle": the text typed into the focused box
// reaches the record, which is saved, before the new one is appended.
void TestEntryWindow::f2SettlesTypedText() {
    Program p(Records{{{"Soyadi", "Kaya"}}});
    Form1->show();
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    QVERIFY(field("Soyadi")->text().isEmpty());  // still in the box
    QTest::keyClick(Form2->DBEdit2, Qt::Key_F2);
    QCOMPARE(records()->state(), State::Insert);
    QCOMPARE(p.stored({"Soyadi"}), QList<QStringList>({{"Kaya"}, {"Yılmaz"}}));
    // The rows are "Kaya", the saved "Yılmaz" and the new record just begun, which is not in the
    // file yet.
    QCOMPARE(records()->rowCount(), 3);
    QCOMPARE(Form2->DBEdit2->text(), QString());  // the new record
    QVERIFY(Form2->isVisible());
}

void TestEntryWindow::closeCommandHides() {
    Program p(Records{{{"Soyadi", "Kaya"}}});
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    typeInto(Form2->DBEdit2, "Yılmaz");
    // Leaving the box moves the surname into the record. The close request below must then neither
    // save nor cancel it, unlike a click on BitBtn2, which cancels.
    QTest::keyClick(Form2->DBEdit2, Qt::Key_Tab);
    closeFromWindowSystem(Form2);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(records()->state(), State::Insert);  // untouched: still the new record
    QCOMPARE(field("Soyadi")->text(), "Yılmaz");
    QCOMPARE(p.storedCount(), 1);
    QVERIFY(Form2);  // hidden, not destroyed
    // The activation finds an insert already pending and must go on with it. Starting another
    // record or an edit would lose the surname or move to a different row.
    QVERIFY(openEntry());
    QCOMPARE(Form2->DBEdit2->text(), "Yılmaz");
    QTest::keyClick(Form2->DBEdit2, Qt::Key_Return);
    QCOMPARE(p.stored({"Soyadi"}), QList<QStringList>({{"Kaya"}, {"Yılmaz"}}));
}

// The window drawn with a record: the swatch in its colour with its outline, the texts in
// their boxes. TOVEK_ENTRY_PNG names a file to keep the picture in.
void TestEntryWindow::rendersWithData() {
    Program p(Records{{{"Soyadi", "Şahinoğlu"},
                       {"Adi", "Mehmet Ali"},
                       {"Babaadi", "Hüseyin"},
                       {"Anaadi", "Ayşe"},
                       {"KizSayadi", "Öztürk"},
                       {"Dtarih", QDate(1975, 12, 1)},
                       {"Dyeri", "Iğdır"},
                       {"Il", "Iğdır"},
                       {"Ilce", "Merkez"},
                       {"Mah", "Cumhuriyet Mah."},
                       {"Kno", "12"},
                       {"Hno", "34"},
                       {"Cno", "56"},
                       {"Shno", "78"},
                       {"Tckimlikno", 12345678901.0},
                       {"Orgutu", "Bilinmiyor"},
                       {"Sucu", "Yağma"},
                       {"Sucyeri", "Ankara"},
                       {"Sucilce", "Çankaya"},
                       {"Sucmah", "Kızılay"},
                       {"Suctarihi", QDate(2001, 6, 30)},
                       {"Makam", "Ankara C.Savcılığı"},
                       {"Muzekcinsi", "Yakalama"},
                       {"Tarih", QDate(2001, 7, 2)},
                       {"No", "2001/123"},
                       {"Gkil", "Ankara"},
                       {"Gkilce", "Çankaya"},
                       {"Yil", "2002"},
                       {"Fisno", "145"},
                       {"Fisnedeni", "Aranan"},
                       {"Dosyano", "2002/45"},
                       {"Fistarihi", QDate(2002, 1, 7)},
                       {"Cetvelsira", "17"},
                       {"Takipno", "2002/9"},
                       {"Csteslimtarihi", QDate(2002, 1, 8)},
                       {"Csteslimno", "88"},
                       {"Tutuklanmatarihi", QDate(2002, 1, 9)},
                       {"Cezakarari", "5 yıl hapis"},
                       {"Dusunceler", "Silahlı olabilir"},
                       {"Renk", "Turuncu"},
                       {"Vergirop", "Op. Kaya"},
                       {"Tasgor", "Kom. Demir"},
                       {"Tckimlik1", 11111111111.0},
                       {"Tckimlik2", 22222222222.0},
                       {"Tckimlik0", 10101010101.0}}},
              {"Hırsızlık", "Yağma"});
    // Opening the window runs the activation, which colours the swatch from the record's
    // "Turuncu". The picture taken before that would show the button face.
    QVERIFY(openEntry());
    const QImage image = Form2->grab().toImage();
    if (const QByteArray file = qgetenv("TOVEK_ENTRY_PNG"); !file.isEmpty())
        image.save(QString::fromLocal8Bit(file));
    QCOMPARE(image.size(), QSize(750, 381));
    const QRect swatch = Form2->Shape1->geometry();
    // The colour is 0,170,68, the one the activation gives, since nothing was picked here. The two
    // corners are outline pixels and must be black.
    QCOMPARE(image.pixelColor(swatch.center()), QColor(0, 170, 68));
    QCOMPARE(image.pixelColor(swatch.topLeft()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(swatch.bottomRight()), QColor(Qt::black));
    QCOMPARE(Form2->DBLookupComboBox1->currentText(), "Yağma");
    QCOMPARE(Form2->DBEdit11->text(), "12345678901");
    QCOMPARE(Form2->DBEdit6->text(), dateformat::format(QDate(1975, 12, 1)));
    // Every text shows whole in its box.
    for (DBEdit* box : Form2->findChildren<DBEdit*>()) {
        if (box->parentWidget() == Form2->DBComboBox1) continue;
        // Compares the width of the text in the box's own font with the box less 4 pixels for its
        // frame. The failure message names the box that is too narrow.
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) < box->width() - 4,
                 qPrintable(box->objectName()));
    }
}

// QTEST_MAIN would create a plain QApplication, while the windows here run under the program's own
// Application. It has to exist before any widget does. The result of qExec() is the exit code, 0
// when no test failed.
int main(int argc, char** argv) {
    Application app(argc, argv);
    TestEntryWindow test;
    return QTest::qExec(&test, testmain::arguments(test, argc, argv));
}
#include "tst_entrywindow.moc"
