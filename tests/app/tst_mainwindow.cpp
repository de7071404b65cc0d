// The program's start-up and main window: the window set, the commands, the grid, the
// shortcuts, the letter tabs, find, the settings file and both ways out. Real windows on the
// offscreen platform; the real dialogs are answered from the test.
#include "DialogAnswerer.h"
#include "TestDatabase.h"
#include "TestProgram.h"

#include "Alias.h"
#include "Application.h"
#include "Cp1254.h"
#include "DateFormat.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit9.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A database of its own with the given surnames, the alias pointing at it, and the window set.
class Program : public TestProgram {
public:
    // Only prepares the files on disk. The windows come up with the separate call of start(), so a
    // test can first remove a table, write a settings file or set up the answer to a dialog that
    // start() itself opens.
    explicit Program(const QStringList& surnames = {}, bool withCrimeTable = true) {
        if (!surnames.isEmpty()) db().addSurnames(surnames);
        if (!withCrimeTable) QFile::remove(db().crimeFile());
    }
};

// Goes through the global Form5 at each call, so it may be used only after start() has made the
// window set. It is the same table that the grid of Form1 and the entry window Form2 show.
Table* records() {
    return Form5->Table1;
}

// Reads whichever record the cursor is on, so its result changes with every move, filter or
// search.
QString currentSurname() {
    return records()->fieldByName("Soyadi")->text();
}

// The crime table of a register directory, open.
std::unique_ptr<Table> crimeTableIn(const QString& directory) {
    // A table object separate from those of the windows. The directory itself is given as the
    // database name, so what is read here does not depend on the alias, which the caller checks on
    // its own.
    auto t = std::make_unique<Table>(tables::crimeFields());
    t->setObjectName("Table1");
    t->setDatabaseName(directory);
    t->setTableName(tables::kCrimeTable);
    t->open();
    return t;
}

// Returns the raw bytes, so that line ends and Windows-1254 letters can be compared exactly. A
// missing file gives the same empty result as an empty one; a test that must tell them apart asks
// QFile::exists instead.
QByteArray settingsText() {
    QFile f(TForm1::settingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each one and around each row of its _data slot. The tests keep no members: what they
// share is the global form pointers, the settings path and the application object, which is why
// each builds its own Program.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowSetInOrder();
    void recordTableMissingEndsStartUp();
    void crimeTableMissingShowsOneError();
    void runShowsErrorAndReturnsZero();
    void firstStartOffersTheDefaultRegister_data();
    void firstStartOffersTheDefaultRegister();
    void menusAndToolbar();
    void standardTextsAreTurkish();
    void addEditOpen();
    void deleteAsks_data();
    void deleteAsks();
    void ctrlDeleteInGrid_data();
    void ctrlDeleteInGrid();
    void rightClickLeavesTheCurrentRecord();
    void enterThatClosedADialogOpensNothing_data();
    void enterThatClosedADialogOpensNothing();
    void gridAndCursorAreOne();
    void typingIntoGridChangesNothing();
    void leavingGridDropsUntouchedNewRecord();
    void shortcutsFromOtherWindows();
    void letterTabs_data();
    void letterTabs();
    void tabsAndActiveSearch();
    void find_data();
    void find();
    void settingsRead_data();
    void settingsRead();
    void exitYesWritesSettings();
    void exitNoKeepsRunning();
    void closeAsksAndStaysOnNo();
    void readOnlySettingsKeepRunning();

    // The goodbye text, the window's size, the date picker.
    void statusTextOutlivesHovering();
    void windowTakesAnySize_data();
    void windowTakesAnySize();
    void datePickerShowsWholeDate_data();
    void datePickerShowsWholeDate();
};

void TestMainWindow::initTestCase() {
    // Must come before anything asks QStandardPaths for a folder: from here on it hands out test
    // folders instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestMainWindow::init() {
    QFile::remove(TForm1::settingsFilePath());
    // QFile::remove does not remove a folder, and readOnlySettingsKeepRunning leaves one at this
    // very path. Without this second step the tests after it could not write their settings file.
    QDir(TForm1::settingsFilePath()).removeRecursively();
}

// A confirmed exit asks the application's loop to end; one turn of the loop takes that back,
// so that the next test's dialogs run.
void TestMainWindow::cleanup() {
    // exit() has no effect while no loop is running, so it is queued and called from inside
    // exec(). The timer is due on the first turn, which also makes exec() return at once instead
    // of waiting for ever.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TestMainWindow::windowSetInOrder() {
    Program p({"Kaya", "Şahin"});
    p.start();
    QVERIFY(Form1 && Form2 && Form5 && Form6 && Form7);
    QCOMPARE(Form1->DataSource1->dataSet(), records());
    QCOMPARE(Form2->DataSource1->dataSet(), records());
    QVERIFY(records()->active());
    QVERIFY(Form6->Table1->active());
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 2);
    QCOMPARE(Form2->windowTitle(), "Ekle / Düzenle");
    QCOMPARE(Form6->windowTitle(), "Suç Tanımları");
    // start() builds the windows and opens the tables but shows nothing. A test that needs focus,
    // mouse positions or painting has to call Form1->show() itself and wait for the window.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestMainWindow::recordTableMissingEndsStartUp() {
    Program p;
    QFile::remove(p.db().recordFile());
    // A missing record table leaves start() as an exception, while a missing crime table ends in a
    // message box and lets the program go on, as the next test shows.
    try {
        p.start();
        QFAIL("started without the record table");
    } catch (const Error& e) {
        // The exception's text has no full stop at its end; the message box in
        // crimeTableMissingShowsOneError shows the same sentence with one.
        QCOMPARE(e.message(),
                 QString("Table1: Table file '%1' does not exist").arg(p.db().recordFile()));
    }
}

void TestMainWindow::crimeTableMissingShowsOneError() {
    Program p({"Kaya"}, false);
    // Has to exist before start(), because the box is modal and opens inside that call: nothing
    // after it would run until the box is answered.
    auto answer = DialogAnswerer::pressing("Tamam");
    p.start();
    QVERIFY(answer.answered());
    QCOMPARE(answer.title(), "tst_mainwindow");  // the program file's name
    QCOMPARE(answer.text(),
             QString("Table1: Table file '%1' does not exist.").arg(p.db().crimeFile()));
    QVERIFY(!Form6->Table1->active());
    QCOMPARE(records()->recordCount(), 1);
}

void TestMainWindow::runShowsErrorAndReturnsZero() {
    Program p;
    QFile::remove(p.db().recordFile());
    auto answer = DialogAnswerer::pressing("Tamam");
    // The cast holds because main() creates an Application, not a plain QApplication. Unlike
    // start(), run() lets no exception out: it shows the error and still returns 0.
    QCOMPARE(program::run(*static_cast<Application*>(qApp)), 0);
    QVERIFY(answer.answered());
    QVERIFY(answer.text().contains("TakipData.DB"));
    QVERIFY(!Form1);  // the main window was never shown, and is gone
    QVERIFY(!Form9);  // and so is the splash
}

// With no configuration at all, the first start offers to make the default register: "Evet"
// makes it, as "tovek-db init" does, and the program starts on it; "Hayır" keeps the start-up
// error. The tool the program runs reads and writes this test's folders.
void TestMainWindow::firstStartOffersTheDefaultRegister_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Evet: the default register") << true;
    QTest::newRow("Hayır: the start-up error") << false;
}

void TestMainWindow::firstStartOffersTheDefaultRegister() {
    QFETCH(bool, yes);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The test mode of QStandardPaths holds in this process only. A tool started as a process of
    // its own inherits the environment, so the same two folders are passed to it this way.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    QFile::remove(alias::configFilePath());
    QDir(alias::defaultDataDirectory()).removeRecursively();
    // A failed QVERIFY or QCOMPARE returns from the function at once. The guard removes the
    // register and the configuration on that path too, so that neither reaches the next row or
    // test.
    const auto tidy = qScopeGuard([] {
        QFile::remove(alias::configFilePath());
        QDir(alias::defaultDataDirectory()).removeRecursively();
    });

    QString question, error;
    // One function answers the three dialogs that can come, telling them apart by the opening
    // words, then by the icon. With "Evet" they are the offer and the exit question, with "Hayır"
    // the offer and the error: two on either path, hence two answerers. It writes to the locals by
    // reference, so they must outlive run().
    const auto answer = [&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        if (box->text().startsWith("Bu bilgisayarda")) {
            question = box->text();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (box->icon() == QMessageBox::Critical) {
            error = box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            box->button(QMessageBox::Yes)->click();  // the exit question
        }
    };
    // The offer, then the start-up error or the exit question.
    DialogAnswerer first(answer), second(answer);
    // Once the main window is up, the exit.
    QTimer leave;
    // run() does not return until the program ends, so the exit has to come from inside its loop.
    // The timer looks every 20 ms and waits while Form1 is missing or hidden or a modal dialog is
    // open. With "Hayır" the main window never shows and the timer does nothing.
    leave.setInterval(20);
    connect(&leave, &QTimer::timeout, [&] {
        if (!Form1 || !Form1->isVisible() || QApplication::activeModalWidget()) return;
        // Stopped before the trigger, because the exit question runs a loop of its own in which
        // the timer would go on firing.
        leave.stop();
        Form1->k2->trigger();
    });
    leave.start();
    QCOMPARE(program::run(*static_cast<Application*>(qApp)), 0);
    QVERIFY2(question.contains(alias::defaultDataDirectory()), qPrintable(question));
    QVERIFY(question.startsWith("Bu bilgisayarda henüz bir kütük yok."));
    if (yes) {
        QCOMPARE(error, QString());
        QCOMPARE(alias::lookup(tables::kAlias), alias::defaultDataDirectory());
        std::unique_ptr<Table> crimes = crimeTableIn(alias::defaultDataDirectory());
        QVERIFY(crimes->recordCount() > 0);  // the starter list of crime names
    } else {
        QVERIFY2(error.startsWith("Table1: Unknown database alias 'Tovek2002'"), qPrintable(error));
        QVERIFY(!QFile::exists(alias::configFilePath()));
    }
}

void TestMainWindow::menusAndToolbar() {
    Program p;
    p.start();
    // The ampersand marks the letter that opens the menu with Alt and is part of the title, so it
    // has to be in the expected text.
    QCOMPARE(Form1->Kayt1->title(), "İşl&emler");
    QCOMPARE(Form1->Dier1->title(), "&Tanımlar");
    QCOMPARE(Form1->k1->title(), "&Program");
    QCOMPARE(Form1->Ekle1->shortcut(), QKeySequence(Qt::Key_F2));
    // Ctrl+X is also the usual key for cutting text in an edit box. shortcutsFromOtherWindows
    // checks that the exit command wins there.
    QCOMPARE(Form1->k2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(Form1->k2->text(), "Çıkış");
    QStringList popup;
    for (QAction* a : Form1->PopupMenu1->actions()) popup << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(popup, QStringList({"Ekle", "Düzenle", "Sil", "-", "Liste Yazdır", "Kart Yazdır"}));
    QCOMPARE(Form1->SpeedButton2->toolTip(), "Ekle");
    QVERIFY(Form1->SpeedButton1->toolTip().isEmpty());
    QCOMPARE(Form1->DBGrid1->gridModel()->headerData(8, Qt::Horizontal).toString(), "Makam");
    QCOMPARE(Form1->DBGrid1->columnWidth(0), 108);
    QCOMPARE(Form1->DateTimePicker1->date(), QDate(2002, 1, 7));
    QCOMPARE(Form1->TabSet1->tabs().size(), 32);
    QVERIFY(Form1->StatusBar1->currentMessage().isEmpty());
}

void TestMainWindow::addEditOpen() {
    Program p({"Kaya", "Şahin"});
    p.start();
    Form1->Ekle1->trigger();
    QCOMPARE(records()->state(), Table::State::Insert);
    QVERIFY(Form2->isVisible());
    // Back to browsing and with the window hidden before the next command; otherwise the state and
    // visibility left by the previous step could pass for the result of the next.
    records()->cancel();
    Form2->hide();
    Form1->Dzenle1->trigger();
    QCOMPARE(records()->state(), Table::State::Edit);
    records()->cancel();
    Form2->hide();
    // A double-click opens the entry window but leaves the table browsing, unlike "Düzenle", which
    // puts the record into edit state.
    Form1->DBGrid1DblClick();
    QCOMPARE(records()->state(), Table::State::Browse);
    QVERIFY(Form2->isVisible());
}

// Whatever the system's language, the standard buttons and dialogs speak Turkish.
void TestMainWindow::standardTextsAreTurkish() {
    QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.button(QMessageBox::Yes)->text().remove('&'), "Evet");
    QCOMPARE(question.button(QMessageBox::No)->text().remove('&'), "Hayır");
    QInputDialog input;
    // QInputDialog builds its buttons only when it is first shown; before that findChild would
    // return null.
    input.show();
    const QList<QAbstractButton*> buttons = input.findChild<QDialogButtonBox*>()->buttons();
    QStringList texts;
    for (const QAbstractButton* b : buttons) texts << b->text().remove('&');
    // The order of the buttons depends on the platform's style, so the texts are sorted. The sort
    // goes by character code, which puts "İptal" after "Tamam".
    texts.sort();
    QCOMPARE(texts, QStringList({"Tamam", "İptal"}));
    QFileDialog files;
    // A native dialog would bring the system's own labels; this makes Qt build the dialog with the
    // program's translations.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(files.labelText(QFileDialog::Accept).remove('&'), "Kaydet");
    QVERIFY(files.labelText(QFileDialog::LookIn) != "Look in:");
}

void TestMainWindow::deleteAsks_data() {
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << false << "&Evet" << QStringList({"Şahin"});
    QTest::newRow("no") << false << "&Hayır" << QStringList({"Kaya", "Şahin"});
    // append() adds a third record that is not yet saved and makes it current. The delete drops
    // that one, so both saved surnames must remain.
    QTest::newRow("yes on a new record drops it")
        << true << "&Evet" << QStringList({"Kaya", "Şahin"});
}

void TestMainWindow::deleteAsks() {
    QFETCH(bool, newRecord);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    Program p({"Kaya", "Şahin"});
    p.start();
    if (newRecord) records()->append();
    // Set up before the trigger, which does not return until the question is answered. The
    // ampersand of the button text is taken off here, so the answerer gets the plain word.
    auto box = DialogAnswerer::pressing(answer.remove('&'));
    Form1->Sil1->trigger();
    QCOMPARE(box.text(), "Kayıt Silinecek?");
    QCOMPARE(box.title(), "Tovek 2002");
    QCOMPARE(records()->state(), Table::State::Browse);
    QCOMPARE(surnamesOf(*records()), left);
}

void TestMainWindow::ctrlDeleteInGrid_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("OK deletes") << "OK" << 1;
    QTest::newRow("Cancel keeps") << "Cancel" << 2;
}

// Ctrl+Delete is handled by the grid and asks its own question, with English texts and OK and
// Cancel, while the "Sil" command asks in Turkish with "Evet" and "Hayır". A change to one
// question does not reach the other.
void TestMainWindow::ctrlDeleteInGrid() {
    QFETCH(QString, answer);
    QFETCH(int, left);
    Program p({"Kaya", "Şahin"});
    p.start();
    auto box = DialogAnswerer::pressing(answer);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(box.title(), "Confirm");
    QCOMPARE(box.text(), "Delete record?");
    QCOMPARE(records()->recordCount(), left);
}

// The popup's commands act on the highlighted record: a right-click on another row opens the
// popup and moves nothing, so "Sil" deletes the record the user had selected.
void TestMainWindow::rightClickLeavesTheCurrentRecord() {
    Program p({"Kaya", "Şahin", "Yılmaz"});
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // An item view gets its mouse events through its viewport, and visualRect() gives viewport
    // coordinates, so the clicks are sent there and not to the grid itself.
    QWidget* viewport = Form1->DBGrid1->viewport();
    const QPoint third = Form1->DBGrid1->visualRect(Form1->DBGrid1->viewIndex(2)).center();
    // Neither a single nor a double right-click may select the row or open the entry window. The
    // cursor therefore has to stay on row 0 although the pointer is on the third row.
    QTest::mouseClick(viewport, Qt::RightButton, {}, third);
    QTest::mouseDClick(viewport, Qt::RightButton, {}, third);
    QCOMPARE(records()->currentRow(), 0);
    QCOMPARE(Form2->isVisible(), false);
    // The window system follows the press with the popup's event.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, third, viewport->mapToGlobal(third));
    QApplication::sendEvent(viewport, &menuEvent);
    QTRY_VERIFY(Form1->PopupMenu1->isVisible());
    auto question = DialogAnswerer::pressing("Evet");
    QTest::mouseClick(Form1->PopupMenu1, Qt::LeftButton, {},
                      Form1->PopupMenu1->actionGeometry(Form1->Sil1).center());
    QVERIFY(question.answered());
    // "Kaya", the record on row 0, is gone, and "Yılmaz", the row under the pointer, is still
    // there.
    QCOMPARE(surnamesOf(*records()), QStringList({"Şahin", "Yılmaz"}));
}

// The entry window opens on the release of Enter in the grid, but not on the release of an
// Enter whose press closed a dialog over the grid.
void TestMainWindow::enterThatClosedADialogOpensNothing_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("opens");
    QTest::newRow("none: pressed in the grid") << "" << true;
    QTest::newRow("the find box") << "find" << false;
    QTest::newRow("the message of a failed find") << "message" << false;
    QTest::newRow("the delete question") << "delete" << false;
}

void TestMainWindow::enterThatClosedADialogOpensNothing() {
    QFETCH(QString, dialog);
    QFETCH(bool, opens);
    Program p({"Kaya", "Şahin"});
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->DBGrid1->setFocus();
    // Enter pressed in each dialog: the find box gets its text first.
    const QString text = dialog == "find" ? "Şa" : "Yok";
    const auto pressEnter = [text](QWidget* box) {
        if (auto* edit = box->findChild<QLineEdit*>()) edit->setText(text);
        // Sends the press alone. The release is sent to the grid further down, as happens when a
        // dialog closes while the key is still held. The box itself takes the key if nothing in it
        // has the focus.
        QTest::keyPress(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    };
    {
        DialogAnswerer first(pressEnter), second(pressEnter);
        if (dialog.isEmpty())
            QTest::keyPress(Form1->DBGrid1, Qt::Key_Return);
        else if (dialog == "delete")
            Form1->Sil1->trigger();
        else
            Form1->Soyad1->trigger();
        // Pressing in the grid opens no dialog, the find box and the delete question use one
        // answerer, and the failed find uses both.
        QCOMPARE(first.answered(), !dialog.isEmpty());
        QCOMPARE(second.answered(), dialog == "message");
    }
    QTest::keyRelease(Form1->DBGrid1, Qt::Key_Return);
    QCOMPARE(Form2->isVisible(), opens);
    QCOMPARE(records()->state(), Table::State::Browse);
}

// Follows one position from both sides. Moving the table to row 2 moves the grid there; Down in
// the grid takes the table to row 3, "D"; Ctrl+Home takes it back to "A". The appended record is
// the fifth row, index 4, and its row header shows the star.
void TestMainWindow::gridAndCursorAreOne() {
    Program p({"A", "B", "C", "D"});
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    records()->moveToRow(2);
    QCOMPARE(Form1->DBGrid1->currentIndex().row(), 2);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Down);
    QCOMPARE(records()->currentRow(), 3);
    QCOMPARE(currentSurname(), "D");
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(currentSurname(), "A");
    records()->append();
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 5);
    QCOMPARE(Form1->DBGrid1->currentIndex().row(), 4);
    QCOMPARE(Form1->DBGrid1->gridModel()->headerData(4, Qt::Vertical).toString(), "*");
}

void TestMainWindow::typingIntoGridChangesNothing() {
    Program p({"Ali", "Bora", "Cem"});
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Qt's item views normally jump to a row whose text begins with the typed letters. The
    // surnames begin with A, B and C so that such a jump would show as a changed row.
    QTest::keyClicks(Form1->DBGrid1, "cb");
    QCOMPARE(records()->currentRow(), 0);
    QCOMPARE(records()->state(), Table::State::Browse);
    QCOMPARE(surnamesOf(*records()), QStringList({"Ali", "Bora", "Cem"}));
}

void TestMainWindow::leavingGridDropsUntouchedNewRecord() {
    Program p({"Ali"});
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Focus events reach only the active window. Without this the later change of focus would not
    // be noticed by the grid, and the new record would stay.
    Form1->activateWindow();
    Form1->DBGrid1->setFocus();
    records()->append();
    // Leaving the grid cancels a new record in which nothing was entered: the grid had two rows
    // after append() and is back to one.
    Form1->DateTimePicker1->setFocus(Qt::TabFocusReason);
    QCOMPARE(records()->state(), Table::State::Browse);
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 1);
}

void TestMainWindow::shortcutsFromOtherWindows() {
    Program p({"Ali"});
    p.start();
    Form1->show();
    Form7->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Form7));
    Form7->activateWindow();
    QLineEdit* box = Form7->Edit2;
    box->setFocus();
    box->setText("veli");
    // With the whole text selected, a cut would empty the box, so the unchanged "veli" below
    // proves that the key went to the exit command.
    box->selectAll();
    {
        auto question = DialogAnswerer::pressing("Hayır");
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(question.answered());
        QCOMPARE(question.text(), "Çıkmak istediğinize eminmisiniz?");
    }
    QCOMPARE(box->text(), "veli");  // nothing was cut
    // F2 pressed in the search window starts a new record and opens the entry window, just as it
    // does from the main window.
    QTest::keyClick(box, Qt::Key_F2);
    QCOMPARE(records()->state(), Table::State::Insert);
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form1->StatusBar1->currentMessage(), "Tovek2002 kullandığınız için teşekkür ederiz.");
}

// The tabs pair the letters as Turkish does: i with İ, and ı with I. The expected lists are in the
// order in which the records were added, not in alphabetical order.
void TestMainWindow::letterTabs_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a, both cases") << "a" << QStringList({"Aydın", "akın"});
    QTest::newRow("ç") << "ç" << QStringList({"Çelik"});
    QTest::newRow("i") << "i" << QStringList({"İnce", "ilker"});
    QTest::newRow("ı") << "ı" << QStringList({"Işık"});
    QTest::newRow("no surname") << "q" << QStringList();
    QTest::newRow("Genel") << "Genel"
                           << QStringList({"Aydın", "akın", "Çelik", "İnce", "ilker", "Işık"});
}

void TestMainWindow::letterTabs() {
    QFETCH(QString, tab);
    QFETCH(QStringList, shown);
    Program p({"Aydın", "akın", "Çelik", "İnce", "ilker", "Işık"});
    p.start();
    const QStringList tabs = Form1->TabSet1->tabs();
    // No surname here begins with b, so this also empties the view first. A click on the tab that
    // is already selected does nothing, as tabsAndActiveSearch shows.
    Form1->TabSet1->clickTab(tabs.indexOf("b"));  // so that Genel is a change
    Form1->TabSet1->clickTab(tabs.indexOf(tab));
    QCOMPARE(surnamesOf(*records()), shown);
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), shown.size());
    // letterTabs() and the tab bar must keep the same order, since one index serves both. The tab
    // "a" stands for the filter [Soyadi]='a*', and "Genel" for the empty filter, which shows every
    // record.
    QCOMPARE(TForm1::letterTabs()[tabs.indexOf(tab)].second,
             tab == "Genel" ? QString() : QString("[Soyadi]='%1*'").arg(tab));
}

void TestMainWindow::tabsAndActiveSearch() {
    Program p({"Kaya", "Kara", "Şahin"});
    p.start();
    const int k = Form1->TabSet1->tabs().indexOf("k");
    Form1->TabSet1->clickTab(k);
    QCOMPARE(records()->recordCount(), 2);
    Form7->showWindow();
    // The text replaces the tab's filter instead of narrowing it: Kaya and Kara disappear and
    // Şahin, which the k tab had hidden, is shown.
    Form7->Edit1->setText("ş");  // the box changed last decides
    QCOMPARE(surnamesOf(*records()), QStringList({"Şahin"}));
    // The k tab is still the selected one, so clicking it straight away would change nothing. The
    // detour over the next tab makes it a change, and the filter comes back with two records.
    Form1->TabSet1->clickTab(k + 1);
    Form1->TabSet1->clickTab(k);
    QCOMPARE(records()->recordCount(), 2);
    Form7->hide();  // hiding turns the tab's filter off too
    QCOMPARE(records()->recordCount(), 3);
    Form1->TabSet1->clickTab(k);  // the selected tab again: nothing
    QCOMPARE(records()->recordCount(), 3);
}

// The search compares the beginning of the field and takes the first match. Capitals and small
// letters are equal for ASCII, so i matches I, while ı and İ match neither. This differs from the
// letter tabs, which pair i with İ.
void TestMainWindow::find_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");  // the current surname after, or "message"
    QTest::newRow("empty text: first record") << "Soyad1"
                                              << ""
                                              << ""
                                              << "AYDIN";
    QTest::newRow("ayd finds AYDIN") << "Soyad1"
                                     << ""
                                     << "ayd"
                                     << "AYDIN";
    QTest::newRow("ALI finds ali") << "Soyad1"
                                   << ""
                                   << "ALI"
                                   << "ali";
    QTest::newRow("aydi finds AYDIN, an ASCII I") << "Soyad1"
                                                  << ""
                                                  << "aydi"
                                                  << "AYDIN";
    // AYDIN comes earlier in the table but is passed over, because the typed ı does not match its
    // I; the hit is the second record.
    QTest::newRow("Aydı finds Aydın") << "Soyad1"
                                      << ""
                                      << "Aydı"
                                      << "Aydın";
    QTest::newRow("ŞAH finds ŞAHİN") << "Soyad1"
                                     << ""
                                     << "ŞAH"
                                     << "ŞAHİN";
    QTest::newRow("ali does not find ALİ") << "Soyad1"
                                           << ""
                                           << "alİ"
                                           << "message";
    QTest::newRow("şahin does not find ŞAHİN") << "Soyad1"
                                               << ""
                                               << "şahin"
                                               << "message";
    QTest::newRow("match on the last record") << "Soyad1"
                                              << ""
                                              << "Zeki"
                                              << "Zeki";
    // The typed text has to fit into the field: "alix" is longer than "ali", so the matching first
    // three letters are not enough.
    QTest::newRow("longer than the field") << "Soyad1"
                                           << ""
                                           << "alix"
                                           << "message";
    // The typed text is used as it is, without trimming, so the space has to be found too.
    QTest::newRow("trailing space counts") << "Soyad1"
                                           << ""
                                           << "ali "
                                           << "message";
    QTest::newRow("by name") << "Ad1"
                             << ""
                             << "meh"
                             << "Aydın";
    // The b tab leaves only Bora. AYDIN, Aydın and ali begin with the letter but are filtered out,
    // and the a at the end of Bora does not count because only the beginning is compared.
    QTest::newRow("only the filtered records") << "Soyad1"
                                               << "b"
                                               << "a"
                                               << "message";
    // Empty text stops at the first record, but the q tab shows none, so even this search ends in
    // the message.
    QTest::newRow("empty view, empty text") << "Soyad1"
                                            << "q"
                                            << ""
                                            << "message";
}

void TestMainWindow::find() {
    QFETCH(QString, command);
    QFETCH(QString, tab);
    QFETCH(QString, text);
    QFETCH(QString, found);
    Program p;
    // The order matters: AYDIN stands before Aydın, so the surname found tells which of the two
    // matched. Only Aydın has a first name, for the search by name.
    p.db().addRecords({{{"Soyadi", "AYDIN"}},
                       {{"Soyadi", "Aydın"}, {"Adi", "Mehmet"}},
                       {{"Soyadi", "ali"}},
                       {{"Soyadi", "ŞAHİN"}},
                       {{"Soyadi", "Bora"}},
                       {{"Soyadi", "Zeki"}}});
    p.start();
    if (!tab.isEmpty()) Form1->TabSet1->clickTab(Form1->TabSet1->tabs().indexOf(tab));
    // Both are set up before the trigger and in the order of the dialogs: the input box first,
    // then the message, which comes only when nothing is found.
    auto input = DialogAnswerer::typing(text);
    auto message = DialogAnswerer::pressing("Tamam");
    (command == "Soyad1" ? Form1->Soyad1 : Form1->Ad1)->trigger();
    QCOMPARE(input.title(), command == "Soyad1" ? "Soyadı    VozavoDovive 1.0 by DLV"
                                                : "Adı    VozavoDovive 1.0 by DLV");
    QCOMPARE(input.text(), command == "Soyad1" ? "Soyadı" : "Adı");
    if (found == "message") {
        QVERIFY(message.answered());
        QCOMPARE(message.text(), "Aranan Kayıt Bulunamadı!");
        // A failed search leaves the cursor on the last record of the view: row 5 of the six
        // records, row 0 with the b tab, and -1 in the empty view of the q tab.
        QCOMPARE(records()->currentRow(), records()->recordCount() - 1);
    } else {
        QVERIFY(!message.answered());
        QCOMPARE(currentSurname(), found);
        // The grid's row index counts from the first record on display, so topRecord() has to be
        // added to get the row in the table. This shows that the grid scrolled along with the
        // search.
        QCOMPARE(Form1->DBGrid1->topRecord() + Form1->DBGrid1->currentIndex().row(),
                 records()->currentRow());
    }
}

void TestMainWindow::settingsRead_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("title");
    // A null string stands for no file at all and is told apart by isNull(). The expected
    // rectangle and title are the program's defaults.
    QTest::newRow("no file") << QString() << QRect(100, 10, 649, 410) << "Tovek2002";
    // Numbers may be hexadecimal in two spellings: 0x300 is 768 and $10 is 16. "abc" is no number,
    // so the height falls back to 410, while the negative top is taken as it stands.
    QTest::newRow("hexadecimal and bad values")
        << "[Form]\r\nWidth=0x300\r\nHeight=abc\r\nLeft=$10\r\nTop=-5\r\n"
        << QRect(16, -5, 768, 410) << "Tovek2002";
    QTest::newRow("keys without case, caption") << "[form]\r\nCAPTION=Aranan Şahıslar\r\n"
                                                << QRect(100, 10, 649, 410) << "Aranan Şahıslar";
    QTest::newRow("other section") << "[Other]\r\nWidth=5\r\n"
                                   << QRect(100, 10, 649, 410) << "Tovek2002";
}

void TestMainWindow::settingsRead() {
    QFETCH(QString, file);
    QFETCH(QRect, bounds);
    QFETCH(QString, title);
    if (!file.isNull()) {
        QFile f(TForm1::settingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The settings file is in Windows-1254, so the Turkish letters of a caption have to be
        // written in that encoding. The file is closed at the end of this block, before start()
        // reads it.
        f.write(cp1254::encode(file));
    }
    Program p;
    p.start();
    QCOMPARE(QRect(Form1->pos(), Form1->size()), bounds);
    QCOMPARE(Form1->windowTitle(), title);
}

void TestMainWindow::exitYesWritesSettings() {
    Program p({"Ali"});
    p.start();
    records()->append();
    // The text is in the record but never posted. After the exit the table is opened again, and
    // finding only "Ali" shows that the exit neither saved the record nor stopped to ask about it.
    records()->fieldByName("Soyadi")->setText("kaybolur");  // unsaved: lost at exit
    auto question = DialogAnswerer::pressing("Evet");
    Form1->k2Click();
    QCOMPARE(question.text(), "Çıkmak istediğinize eminmisiniz?");
    QCOMPARE(question.title(), "Tovek 2002");
    QCOMPARE(Form1->StatusBar1->currentMessage(),
             "Tovek2002 kullandığınız için teşekkür ederiz. İyi günler!");
    QVERIFY(!records()->active());
    QVERIFY(!Form6->Table1->active());
    // The whole file is compared byte by byte, so the order of the keys and the CRLF line ends
    // count. 0xFE is ş in Windows-1254. Position and size are the defaults, because init() removed
    // any earlier file.
    QCOMPARE(
        settingsText(),
        QByteArray("[Form]\r\nYazan=Tovek2002 Geli\xFEtirme Ekibi\r\nTop=10\r\nLeft=100\r\n"
                   "Width=649\r\nHeight=410\r\nCaption=Tovek2002\r\nActive=0\r\nInitMax=0\r\n"));
    records()->open();
    QCOMPARE(surnamesOf(*records()), QStringList({"Ali"}));
}

void TestMainWindow::exitNoKeepsRunning() {
    Program p({"Ali"});
    p.start();
    auto question = DialogAnswerer::pressing("Hayır");
    Form1->k2Click();
    QVERIFY(question.answered());
    QCOMPARE(Form1->StatusBar1->currentMessage(), "Tovek2002 kullandığınız için teşekkür ederiz.");
    QVERIFY(records()->active());
    QVERIFY(Form6->Table1->active());
    // init() has removed the file, so its absence here means that the refused exit wrote nothing.
    QVERIFY(!QFile::exists(TForm1::settingsFilePath()));
}

void TestMainWindow::closeAsksAndStaysOnNo() {
    Program p({"Ali"});
    p.start();
    Form1->show();
    {
        auto question = DialogAnswerer::pressing("Hayır");
        // close() returns false when the window refuses the close event. The row count below shows
        // that the table was still open for the grid after the refusal.
        QVERIFY(!Form1->close());
        QVERIFY(question.answered());
    }
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 1);
    auto question = DialogAnswerer::pressing("Evet");
    QVERIFY(Form1->close());
    QVERIFY(!records()->active());
    QVERIFY(settingsText().contains("InitMax=0"));
}

void TestMainWindow::readOnlySettingsKeepRunning() {
    QDir().mkpath(TForm1::settingsFilePath());  // a folder where the file should be: no write
    Program p({"Ali"});
    p.start();
    auto question = DialogAnswerer::pressing("Evet");
    // Set up after the exit question's answerer, because the error comes after it: the exit is
    // confirmed first, and only then does the writing fail.
    auto error = DialogAnswerer::pressing("Tamam");
    Form1->k2->trigger();
    QVERIFY(error.answered());
    QVERIFY(error.text().contains(TForm1::settingsFilePath()));
    // The failed write stops the exit: the tables stay open and the program can be used further,
    // although the status bar already shows the goodbye text.
    QVERIFY(records()->active());
    QCOMPARE(Form1->StatusBar1->currentMessage(),
             "Tovek2002 kullandığınız için teşekkür ederiz. İyi günler!");
}

namespace {

// To be called before start(), which reads the file. QVERIFY leaves only this function when the
// file cannot be opened; the test is marked as failed, but the caller goes on.
void writeSettingsFile(const QString& text) {
    QFile f(TForm1::settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(cp1254::encode(text));
}

// The first and the last column in which a picture of dark text on a light ground has ink.
QPair<int, int> inkSpan(const QImage& image) {
    // Stays at -1, -1 when no pixel is darker than the middle grey. The columns are scanned from
    // left to right, so the first hit fixes the start and each later one moves the end: ink in
    // columns 3, 4 and 9 gives 3 and 9.
    QPair<int, int> span{-1, -1};
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (span.first < 0) span.first = x;
                span.second = x;
            }
    return span;
}

}  // namespace

void TestMainWindow::statusTextOutlivesHovering() {
    Program p({"Ali"});
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    {
        auto question = DialogAnswerer::pressing("Hayır");
        Form1->k2->trigger();
        QVERIFY(question.answered());
    }
    const QString thanks = "Tovek2002 kullandığınız için teşekkür ederiz.";
    QMenuBar* bar = Form1->menuBar();
    // Qt sends a status tip event when the pointer enters a menu or an action, and a main window
    // normally puts that tip into its status bar. An action without a tip would so wipe the text.
    QTest::mouseMove(bar, bar->actionGeometry(Form1->Kayt1->menuAction()).center());
    QCOMPARE(Form1->StatusBar1->currentMessage(), thanks);
    // The pointer rests on one item of an open menu, then on the next, and the menu closes.
    for (QMenu* menu : {Form1->Kayt1, Form1->PopupMenu1}) {
        menu->popup(Form1->mapToGlobal(QPoint(20, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        for (QAction* item : menu->actions().first(2)) {
            QTest::mouseMove(menu, menu->actionGeometry(item).center());
            // The menu has to have taken the item as active before the pointer moves on; otherwise
            // the tip of that item might not have been sent yet.
            QTRY_COMPARE(menu->activeAction(), item);
        }
        menu->close();
        QVERIFY2(Form1->StatusBar1->currentMessage() == thanks, qPrintable(menu->objectName()));
    }
    // The pointer on toolbar buttons, and the tips a button sends as the pointer comes and goes.
    for (QToolButton* button : {Form1->SpeedButton2, Form1->SpeedButton6}) {
        QTest::mouseMove(button);
        // The second tip is empty, as when the pointer leaves. With Qt's usual handling the first
        // would replace the thanks and the second would clear the bar.
        QStatusTipEvent comes(QStringLiteral("Ekle")), goes{QString()};
        QApplication::sendEvent(button, &comes);
        QApplication::sendEvent(button, &goes);
        QVERIFY2(Form1->StatusBar1->currentMessage() == thanks, qPrintable(button->objectName()));
    }
}

void TestMainWindow::windowTakesAnySize_data() {
    QTest::addColumn<QSize>("stored");
    QTest::newRow("300 x 100") << QSize(300, 100);
    QTest::newRow("60 x 20") << QSize(60, 20);
}

void TestMainWindow::windowTakesAnySize() {
    QFETCH(QSize, stored);
    writeSettingsFile(QString("[Form]\r\nLeft=40\r\nTop=30\r\nWidth=%1\r\nHeight=%2\r\n")
                          .arg(stored.width())
                          .arg(stored.height()));
    Program p;
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Compared after the window is shown, because a layout puts its minimum size into force by
    // then. A window held to its contents would come out larger than the stored 60 x 20.
    QCOMPARE(Form1->frameGeometry(), QRect(QPoint(40, 30), stored));
    // Half of the stored size, so 150 x 50 and 30 x 10. resize() is held to the minimum size, so
    // an exact result shows that no such limit stands in the way.
    const QSize smaller = stored / 2;
    Form1->resize(smaller);
    QCOMPARE(Form1->size(), smaller);
}

void TestMainWindow::datePickerShowsWholeDate_data() {
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("shown");
    // Both rows show the same day, 7 January 2002, which is the picker's starting date; the order
    // of day and month and the separator are what differ.
    QTest::newRow("Turkish") << true << QChar('.') << "07.01.2002";
    QTest::newRow("English") << false << QChar('/') << "01/07/2002";
}

void TestMainWindow::datePickerShowsWholeDate() {
    QFETCH(bool, dayFirst);
    QFETCH(QChar, separator);
    QFETCH(QString, shown);
    const dateformat::ShortDate system = dateformat::shortDate();
    // The format is shared by the whole process. It is set before start(), so that the picker is
    // built with it, and the guard puts the old one back even when a check fails and returns
    // early.
    dateformat::setShortDate({dayFirst, separator});
    const auto restore = qScopeGuard([&] { dateformat::setShortDate(system); });
    Program p;
    p.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QDateEdit* picker = Form1->DateTimePicker1;
    auto* edit = picker->findChild<QLineEdit*>();
    QCOMPARE(edit->text(), shown);
    QCOMPARE(picker->height(), 22);
    QVERIFY(picker->width() >= 79);
    // The line edit's text line lies 2 pixels inside its ends and keeps a pixel for the cursor.
    QVERIFY(edit->contentsRect().width() - 4 >= edit->fontMetrics().horizontalAdvance(shown) + 1);
    // On the screen: the ink of the date drawn where nothing cuts it, inside that text line and
    // so clear of the button.
    QLineEdit whole(shown);
    whole.setFrame(false);
    whole.setFont(edit->font());
    whole.resize(300, edit->height());
    const QPair<int, int> ink = inkSpan(edit->grab().toImage());
    QCOMPARE(ink, inkSpan(whole.grab().toImage()));
    QVERIFY2(ink.second < edit->width() - 2, qPrintable(QString::number(ink.second)));
}

int main(int argc, char** argv) {
    // The program's own Application class is needed, since the tests hand qApp to program::run()
    // as one. It is made before the test object and so outlives it.
    Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
