// The preview window and the two ways of opening it: composing while it shows, navigation and
// zoom, closing while composing, a second request while it is open, printing and saving.
// The tests drive the open preview from timers, as a user would, and close it at the end.
#include "CardReport.h"
#include "ComposedDocument.h"
#include "ListReport.h"
#include "MemorySource.h"
#include "PageReading.h"
#include "PdfInfo.h"
#include "PreviewTesting.h"
#include "PreviewWindow.h"
#include "ReportPdf.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Values = TestDatabase::Values;

// Runs check on the preview as soon as one shows, then closes it with Esc. A preview that is
// still open after a minute is closed all the same, so that a failing test cannot hang.
void whenShown(const std::function<void(PreviewWindow&)>& check) {
    // The timer fires once an event loop runs, so whenShown must be called before the preview is
    // opened. The function object is copied into the timer, but the variables it captures by
    // reference belong to the test and must outlive the preview.
    QTimer::singleShot(0, [check] {
        // If no preview appears in ten seconds, check is not run at all. The tests therefore start
        // their variables at values that fail, such as nextAtEnd = true, so that a check that
        // never ran cannot pass.
        if (!QTest::qWaitFor([] { return !openPreviews().isEmpty(); }, 10000)) return;
        PreviewWindow* preview = openPreviews().first();
        check(*preview);
        // A return inside check leaves just that function, so Esc is still sent after an early
        // exit. The test for visibility covers a check that has already closed the window itself.
        if (preview->isVisible()) QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTimer::singleShot(60000, [] {
        for (PreviewWindow* p : openPreviews()) p->reject();
    });
}

// Waiting this way keeps the event loop turning, which lets composing go on meanwhile. The result
// is false after 30 seconds, and a check that needs finished pages should then stop.
bool waitUntilComposed(PreviewWindow& preview) {
    return QTest::qWaitFor([&] { return !preview.composing(); }, 30000);
}

// Actions, labels and buttons are found by object name. findChild gives null for an unknown name
// and the callers use the result directly, so a renamed object in the window has to be renamed
// here too.
QAction* action(PreviewWindow& preview, const char* name) {
    return preview.findChild<QAction*>(QLatin1String(name));
}

QString pageLabel(PreviewWindow& preview) {
    return preview.findChild<QLabel*>(QStringLiteral("pageLabel"))->text();
}

QString statusText(PreviewWindow& preview) {
    return preview.findChild<QLabel*>(QStringLiteral("status"))->text();
}

QProgressBar* progressBar(PreviewWindow& preview) {
    return preview.findChild<QProgressBar*>(QStringLiteral("progress"));
}

QPushButton* cancelButton(PreviewWindow& preview) {
    return preview.findChild<QPushButton*>(QStringLiteral("cancelWriting"));
}

// Starts saving the composed pages as path; true once the first pages are drawn.
bool startSaving(PreviewWindow& preview, const QString& path) {
    // Returning at the first drawn page leaves the save still running, which is the moment the
    // tests want for cancelling or closing. They use 30,000 records to make that moment long
    // enough.
    preview.saveAsPdf(path);
    return QTest::qWaitFor([&] { return progressBar(preview)->value() > 0; }, 30000);
}

// Allows two minutes, more than composing gets, and handles events while it waits. After a
// cancelled save it also returns true, so true means ended, not saved.
bool waitUntilWritten(PreviewWindow& preview) {
    return QTest::qWaitFor([&] { return !preview.writing(); }, 120000);
}

// Answers the next question box with its Yes or No button; gives its text.
DialogAnswerer answering(QMessageBox::StandardButton button) {
    // A dialog of another kind, or one without the wanted button, is closed instead. Otherwise it
    // would stay open and block the action that raised it.
    return DialogAnswerer([button](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog); box && box->button(button))
            box->button(button)->click();
        else
            dialog->close();
    });
}

// The names in a directory, hidden ones too.
QStringList entriesOf(const QTemporaryDir& dir) {
    // Hidden entries are included so that a partial file left under a hidden name would also be
    // noticed.
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// Each test sets up its variables, registers a check with whenShown, opens the preview and
// verifies after the call returns. The window is gone by then, so whatever is to be verified has
// to be copied out inside the check.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void modalPreviewNavigatesAndClosesWithEscape();
    void pagesShowWhileComposing();
    void closingWhileComposingStops();
    void secondRequestWhileOpenDoesNothing_data();
    void secondRequestWhileOpenDoesNothing();
    void modelessPreviewLeavesOtherWindowsUsable();
    void twoRequestsInARowComposeAnew();
    void zoom_data();
    void zoom();
    void errorOfTheDataShowsInThePreview();
    void printWithoutPrinterDoesNothing();
    void printComposesAgainFromTheDataAsTheyAre();
    void printHonoursThePageRange();
    void saveAsPdfWritesThePagesShown();
    void savingShowsItsProgressWhileTheWindowAnswers();
    void aCancelledSaveLeavesNoFile_data();
    void aCancelledSaveLeavesNoFile();
    void closingWhileSavingAsksFirst();
    void aCancelledPrintToAFileLeavesNoFile();
};

void TestPreview::modalPreviewNavigatesAndClosesWithEscape() {
    TestDatabase db;
    // Two hundred records make four pages: 60 on the first, 62 on each of the next two and 16 on
    // the last. That leaves a page between the second and the last for the step back.
    addPeople(db, 200);
    auto table = db.openRecordTable();
    ListReport report(*table);
    bool modal = false, maximised = false;
    QStringList labels;
    bool nextAtEnd = true, previousAtStart = true;
    whenShown([&](PreviewWindow& preview) {
        modal = QApplication::activeModalWidget() == &preview;
        maximised = preview.windowState().testFlag(Qt::WindowMaximized);
        if (!waitUntilComposed(preview)) return;
        labels << pageLabel(preview);
        previousAtStart = action(preview, "previousPage")->isEnabled();
        action(preview, "nextPage")->trigger();
        labels << pageLabel(preview);
        action(preview, "lastPage")->trigger();
        labels << pageLabel(preview);
        // Read while the last page shows, before stepping back; on any other page the action would
        // rightly be enabled.
        nextAtEnd = action(preview, "nextPage")->isEnabled();
        action(preview, "previousPage")->trigger();
        labels << pageLabel(preview);
        action(preview, "firstPage")->trigger();
        labels << pageLabel(preview);
    });
    PreviewWindow::openModal(report);
    QVERIFY(modal);
    QVERIFY(maximised);
    QCOMPARE(labels, (QStringList{"Sayfa 1 / 4", "Sayfa 2 / 4", "Sayfa 4 / 4", "Sayfa 3 / 4",
                                  "Sayfa 1 / 4"}));
    QVERIFY(!previousAtStart);
    QVERIFY(!nextAtEnd);
    QVERIFY(openPreviews().isEmpty());
    QVERIFY(!PreviewWindow::of(report));
    // Composing walks the table to its end, and row 199 is the last of 200. Moving between pages
    // and closing do not bring the cursor back.
    QCOMPARE(table->currentRow(), 199);
    QVERIFY(!table->controlsDisabled());
}

void TestPreview::pagesShowWhileComposing() {
    TestDatabase db;
    // The list must be long enough for composing to be still under way when the first pages are
    // announced.
    addPeople(db, 30000);
    auto table = db.openRecordTable();
    ListReport report(*table);
    int firstCount = 0, shownAtFirst = -1;
    bool composingAtFirst = false, printAtFirst = true, saveAtFirst = true;
    bool printAfter = false, saveAfter = false, setUpAfter = false;
    int pages = 0;
    whenShown([&](PreviewWindow& preview) {
        QMetaObject::Connection c;
        // The connection is kept in c so that the handler can end it on its first call. The values
        // then describe the first announcement alone and are not overwritten by later ones. c is
        // captured by reference and stays in scope during the wait below.
        c = QObject::connect(&preview, &PreviewWindow::pagesComposed, [&](int count) {
            QObject::disconnect(c);
            firstCount = count;
            shownAtFirst = preview.currentPage();
            composingAtFirst = preview.composing();
            printAtFirst = action(preview, "print")->isEnabled();
            saveAtFirst = action(preview, "savePdf")->isEnabled();
        });
        if (!waitUntilComposed(preview)) return;
        pages = preview.pageCount();
        printAfter = action(preview, "print")->isEnabled();
        saveAfter = action(preview, "savePdf")->isEnabled();
        setUpAfter = action(preview, "printerSetup")->isEnabled();
    });
    PreviewWindow::openModal(report);
    QVERIFY(firstCount >= 1);
    QVERIFY(composingAtFirst);
    // Pages are counted from 0 here, while the label seen by the user starts at 1.
    QCOMPARE(shownAtFirst, 0);
    // Fewer pages at the first announcement than at the end proves that the window showed pages
    // before the list was complete.
    QVERIFY(firstCount < pages);
    QVERIFY(!printAtFirst);
    QVERIFY(!saveAtFirst);
    QVERIFY(printAfter && saveAfter && setUpAfter);
    // Adding 61 before dividing by 62 rounds up: (30000 - 60 + 61) / 62 is 483, and with page 1
    // the total is 484.
    QCOMPARE(pages, 1 + (30000 - 60 + 61) / 62);
}

void TestPreview::closingWhileComposingStops() {
    TestDatabase db;
    addPeople(db, 30000);
    auto table = db.openRecordTable();
    ListReport report(*table);
    bool shown = false, wasComposing = false;
    whenShown([&](PreviewWindow& preview) {
        // The check ends as soon as one page exists, and the Esc sent by whenShown then closes the
        // window in the middle of composing.
        shown = QTest::qWaitFor([&] { return preview.pageCount() > 0; }, 10000);
        wasComposing = preview.composing();
    });
    PreviewWindow::openModal(report);
    QVERIFY(shown);
    QVERIFY(wasComposing);
    // Stopping early must still release the controls, otherwise the other windows would no longer
    // follow the table.
    QVERIFY(!table->controlsDisabled());
    QVERIFY(table->currentRow() < 29999);  // the walk stopped on its way
    QVERIFY(!PreviewWindow::of(report));
}

void TestPreview::secondRequestWhileOpenDoesNothing_data() {
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("firstModal");
    QTest::addColumn<bool>("secondModal");
    QTest::newRow("list, modal then modal") << false << true << true;
    QTest::newRow("list, modal then modeless") << false << true << false;
    QTest::newRow("card, modeless then modeless") << true << false << false;
    QTest::newRow("card, modeless then modal") << true << false << true;
}

void TestPreview::secondRequestWhileOpenDoesNothing() {
    QFETCH(bool, card);
    QFETCH(bool, firstModal);
    QFETCH(bool, secondModal);
    TestDatabase db;
    addPeople(db, 10);
    auto table = db.openRecordTable();
    std::unique_ptr<Report> report;
    if (card)
        report = std::make_unique<CardReport>(*table);
    else
        report = std::make_unique<ListReport>(*table);
    bool returned = false;
    int previews = 0;
    int rowAfterSecond = -1;
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        // Composing the list leaves the cursor on row 9, the last of ten. It is put on row 3 so
        // that a second walk would show, as it would carry the cursor away again.
        table->moveToRow(3);
        // This runs inside the first preview's event loop, so the second request has to return at
        // once for the lines after it to see the first preview still open.
        secondModal ? PreviewWindow::openModal(*report) : PreviewWindow::openModeless(*report);
        returned = true;
        previews = int(openPreviews().size());
        rowAfterSecond = table->currentRow();
        // Inside a lambda a failing QCOMPARE records the failure and leaves the lambda, not the
        // test.
        QCOMPARE(PreviewWindow::of(*report), &preview);
    });
    // The verifications below rely on the check having run, so both ways of opening must not
    // return until the preview is closed.
    firstModal ? PreviewWindow::openModal(*report) : PreviewWindow::openModeless(*report);
    QVERIFY(returned);
    QCOMPARE(previews, 1);
    QCOMPARE(rowAfterSecond, 3);  // nothing composed, nothing walked
    QVERIFY(!PreviewWindow::of(*report));
}

void TestPreview::modelessPreviewLeavesOtherWindowsUsable() {
    TestDatabase db;
    addPeople(db, 3);
    auto table = db.openRecordTable();
    table->moveToRow(1);
    CardReport report(*table);
    QWidget mainWindow;
    mainWindow.show();
    // Starts on a real widget, so that the nullptr expected below can come only from the check,
    // which finds no modal window active.
    QWidget* modal = &mainWindow;
    bool maximised = false;
    int pages = 0;
    whenShown([&](PreviewWindow& preview) {
        modal = QApplication::activeModalWidget();
        maximised = preview.windowState().testFlag(Qt::WindowMaximized);
        // Read without waiting, so the test counts on the single page of a card being composed by
        // the time the window shows.
        pages = preview.pageCount();
        // The user moves to another record meanwhile; the preview stays as it was composed.
        table->moveToRow(2);
    });
    PreviewWindow::openModeless(report);
    QCOMPARE(modal, nullptr);
    QVERIFY(maximised);
    QCOMPARE(pages, 1);
    // The row chosen by the user stays. Neither the open preview nor its closing moves the table
    // back to the record on the card.
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(!PreviewWindow::of(report));
}

void TestPreview::twoRequestsInARowComposeAnew() {
    TestDatabase db;
    addPeople(db, 70);
    auto table = db.openRecordTable();
    ListReport report(*table);
    QList<int> pages;
    QStringList firstNumbers;
    for (int run = 0; run < 2; ++run) {
        whenShown([&](PreviewWindow& preview) {
            waitUntilComposed(preview);
            pages << preview.pageCount();
            const auto page = preview.document()->primitives(0);
            // The tops and lefts pick out the number cell of the first row on page 1, at 5.26 and
            // 25.61 mm. The tolerance absorbs rounding of the positions.
            for (const Primitive& p : page)
                if (p.kind == Primitive::Kind::Text && qAbs(p.box.top() - 25.61) < 0.001 &&
                    qAbs(p.box.left() - 5.26) < 0.001)
                    firstNumbers << p.text;
        });
        PreviewWindow::openModal(report);
        // The first run has 70 records, which is two pages. With 62 more there are 132, ten over
        // the 122 that two pages hold, so the second request must show three.
        if (run == 0) addPeople(db, 62);  // more records for the second request
        // The records were added through the database, so the open table is refreshed before the
        // next preview composes from it.
        table->refresh();
    }
    QCOMPARE(pages, (QList<int>{2, 3}));
    QCOMPARE(firstNumbers, (QStringList{"1", "1"}));
}

void TestPreview::zoom_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("factor");  // of the paper's real size; 0: fitted to the window
    QTest::newRow("50 %") << int(PreviewWindow::Zoom::Percent50) << 0.5;
    QTest::newRow("75 %") << int(PreviewWindow::Zoom::Percent75) << 0.75;
    QTest::newRow("100 %") << int(PreviewWindow::Zoom::Percent100) << 1.0;
    QTest::newRow("150 %") << int(PreviewWindow::Zoom::Percent150) << 1.5;
    QTest::newRow("200 %") << int(PreviewWindow::Zoom::Percent200) << 2.0;
    QTest::newRow("whole page") << int(PreviewWindow::Zoom::WholePage) << 0.0;
    QTest::newRow("page width") << int(PreviewWindow::Zoom::PageWidth) << 0.0;
}

void TestPreview::zoom() {
    QFETCH(int, zoom);
    QFETCH(double, factor);
    TestDatabase db;
    addPeople(db, 3);
    auto table = db.openRecordTable();
    ListReport report(*table);
    double scale = 0, natural = 0;
    QSize area, page;
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        preview.setZoom(PreviewWindow::Zoom(zoom));
        scale = preview.pageScale();
        // Logical dots per inch divided by 25.4 gives pixels per millimetre at real size. At 96
        // dpi that is about 3.78, so 150 % should give about 5.67.
        natural = preview.logicalDpiX() / 25.4;
        area = preview.findChild<QWidget*>(QStringLiteral("pages"))->size();
        // The size of an A4 page in pixels at the current scale, for the two fitted zooms that
        // have no fixed factor.
        page = QSize(qRound(210 * scale), qRound(297 * scale));
    });
    PreviewWindow::openModal(report);
    if (factor > 0) {
        QCOMPARE(scale, natural * factor);
    } else {
        // Both fitted zooms must keep the width inside the area. Whole page must also fit in
        // height, while page width may run over below but has to use more than four fifths of the
        // width.
        QVERIFY(page.width() <= area.width());
        if (zoom == int(PreviewWindow::Zoom::WholePage)) QVERIFY(page.height() <= area.height());
        if (zoom == int(PreviewWindow::Zoom::PageWidth)) QVERIFY(page.width() > area.width() * 0.8);
    }
}

void TestPreview::errorOfTheDataShowsInThePreview() {
    MemorySource source;
    source.addNumbered(100);
    // The source breaks off on its way through the 100 rows, so the composer has to deal with an
    // error after pages already exist.
    source.failAt(70);
    Report report;
    ReportDefinition& d = report.definition();
    // A plain report with one detail band is enough here. Source and report are both locals, with
    // the source declared first so that it outlives the report pointing to it.
    d.dataset = &source;
    d.addBand(BandKind::Detail, 4.23)
        .add(ReportElement::field(QStringLiteral("Name"), {0, 0, 50, 3.97}));
    QString error;
    int pages = 0;
    bool printable = false;
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        error = preview.errorText();
        pages = preview.pageCount();
        printable = action(preview, "print")->isEnabled();
    });
    PreviewWindow::openModal(report);
    QCOMPARE(error, QStringLiteral("the records cannot be read"));
    QCOMPARE(pages, 2);  // the rows read before the error
    QVERIFY(printable);
    // The source is told exactly once that the walk is over, although it ended in an error and not
    // at the last row.
    QCOMPARE(source.ended, 1);
}

void TestPreview::printWithoutPrinterDoesNothing() {
    // With a printer installed the action could really print, so the test runs only where there is
    // none.
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this system has a printer");
    TestDatabase db;
    addPeople(db, 3);
    auto table = db.openRecordTable();
    ListReport report(*table);
    bool printing = true;
    QWidget* modal = nullptr;
    // The question mark is a value the preview would not give. An empty text at the end thus shows
    // both that the check ran and that no error was reported.
    QString error = QStringLiteral("?");
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        action(preview, "print")->trigger();
        printing = preview.printing();
        modal = QApplication::activeModalWidget();
        error = preview.errorText();
        // The pointer is kept only if the preview itself is still the active modal window. A
        // message box on top would have taken that place and turn it into null.
        modal = modal == &preview ? modal : nullptr;
    });
    PreviewWindow::openModal(report);
    QVERIFY(!printing);
    QVERIFY(modal);  // no message box came up
    QCOMPARE(error, QString());
}

void TestPreview::printComposesAgainFromTheDataAsTheyAre() {
    TestDatabase db;
    addPeople(db, 61);
    auto table = db.openRecordTable();
    ListReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // Sending the printer's output to a PDF file lets printing run without a device and leaves a
    // result whose pages can be counted.
    report.printer().setOutputFormat(QPrinter::PdfFormat);
    report.printer().setOutputFileName(path);
    int shown = 0;
    bool printed = false;
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        shown = preview.pageCount();
        // This must come after composing, which is what puts the cursor on the last record. The
        // preview was composed from 61 records and keeps its two pages.
        table->deleteRecord();  // the cursor is on the last record: 60 are left, one page
        preview.print();
        printed = QTest::qWaitFor([&] { return !preview.printing(); }, 30000);
        // The count before and after printing must agree; -1 marks a preview that was changed by
        // the printing.
        shown = preview.pageCount() == shown ? shown : -1;
    });
    PreviewWindow::openModal(report);
    QVERIFY(printed);
    QCOMPARE(shown, 2);
    const PdfInfo info = PdfInfo::of(path);
    QCOMPARE(info.pages, 1);
    QVERIFY(info.isA4());
}

void TestPreview::printHonoursThePageRange() {
    TestDatabase db;
    addPeople(db, 123);
    auto table = db.openRecordTable();
    ListReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.pdf"));
    QPrinter& printer = report.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // Pages 2 to 3 of a three-page list leave page 1 out, so the file must have two pages. The
    // range is set on the report's own printer before the preview opens.
    printer.setFromTo(2, 3);
    bool printed = false;
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        preview.print();
        printed = QTest::qWaitFor([&] { return !preview.printing(); }, 30000);
    });
    PreviewWindow::openModal(report);
    QVERIFY(printed);
    QCOMPARE(PdfInfo::of(path).pages, 2);
}

void TestPreview::saveAsPdfWritesThePagesShown() {
    TestDatabase db;
    addPeople(db, 130);
    auto table = db.openRecordTable();
    ListReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    int pages = 0;
    whenShown([&](PreviewWindow& preview) {
        waitUntilComposed(preview);
        pages = preview.pageCount();
        preview.saveAsPdf(path);
        // The wait is needed before the check ends: the Esc that follows would cancel a save still
        // in progress instead of closing the window.
        QVERIFY(QTest::qWaitFor([&] { return !preview.writing(); }, 30000));
    });
    PreviewWindow::openModal(report);
    QCOMPARE(pages, 3);
    const PdfInfo info = PdfInfo::of(path);
    QCOMPARE(info.pages, 3);
    QVERIFY(info.isA4());
    // Page for page what the composed pages hold, written at once on this thread.
    const QString written = dir.filePath(QStringLiteral("written.pdf"));
    // The same records are composed again and written directly, as a reference for the file saved
    // from the window. Comparing the texts covers content and order, not the drawing.
    reportpdf::write(*pagereading::compose(report.prepare()), written);
    const QString text = PdfInfo::textOf(path);
    // The extracted text has one form feed per page, so 130 records on 60 + 62 + 8 rows give
    // three.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
    QCOMPARE(text, PdfInfo::textOf(written));
}

void TestPreview::savingShowsItsProgressWhileTheWindowAnswers() {
    PeopleList list(30000);
    ListReport& report = *list.report;
    const QString path = list.file("liste.pdf");
    int pages = 0;
    bool started = false, shown = false, stillSaving = false, saved = false, hidden = false;
    QString status, labelWhileSaving, statusAfter;
    bool printWhileSaving = true;
    whenShown([&](PreviewWindow& preview) {
        if (!waitUntilComposed(preview)) return;
        pages = preview.pageCount();
        started = startSaving(preview, path);
        status = statusText(preview);
        shown = progressBar(preview)->isVisible() && cancelButton(preview)->isVisible();
        printWhileSaving = action(preview, "print")->isEnabled();
        // Turning a page during the save shows that the window still takes keys. The label must
        // then read page 2 although pages are still being written.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        labelWhileSaving = pageLabel(preview);
        // Asked after the key was handled. If the save had already ended, the page turn would
        // prove nothing about the window answering during it.
        stillSaving = preview.saving();
        saved = waitUntilWritten(preview);
        statusAfter = statusText(preview);
        hidden = !progressBar(preview)->isVisible() && !cancelButton(preview)->isVisible();
    });
    PreviewWindow::openModal(report);
    QVERIFY(started);
    const auto progress =
        QRegularExpression(QStringLiteral("^PDF kaydediliyor… Sayfa (\\d+) / (\\d+)$"))
            .match(status);
    QVERIFY2(progress.hasMatch(), qPrintable(status));
    // The first number is the progress at the moment of reading and varies from run to run, so
    // just its lower limit is checked. The second must be the full page count.
    QVERIFY(progress.captured(1).toInt() >= 1);
    QCOMPARE(progress.captured(2).toInt(), pages);
    QVERIFY(shown);
    QVERIFY(!printWhileSaving);
    QCOMPARE(labelWhileSaving, QStringLiteral("Sayfa 2 / %1").arg(pages));
    QVERIFY(stillSaving);
    QVERIFY(saved);
    // The path is inserted by the last arg, so a percent sign in it is not taken for a place
    // marker.
    QCOMPARE(statusAfter, QStringLiteral("%1 sayfa “%2” dosyasına kaydedildi.")
                              .arg(pages)
                              .arg(QDir::toNativeSeparators(path)));
    QVERIFY(hidden);
    QCOMPARE(PdfInfo::of(path).pages, pages);
}

void TestPreview::aCancelledSaveLeavesNoFile_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<bool>("olderFile");
    // The two rows pair each way of cancelling with one state of the folder, so both are covered
    // without trying all four combinations.
    QTest::newRow("İptal, no file before") << false << false;
    QTest::newRow("Esc, a file before") << true << true;
}

void TestPreview::aCancelledSaveLeavesNoFile() {
    QFETCH(bool, byEscape);
    QFETCH(bool, olderFile);
    PeopleList list(30000);
    ListReport& report = *list.report;
    const QString path = list.file("liste.pdf");
    if (olderFile) {
        // The file object lives in this block alone, so the text is flushed and the file closed
        // before the save begins.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    // Taken after the older file was written, so the list holds that one name or is empty. After
    // cancelling it must be the same, which also rules out leftover partial files.
    const QStringList before = entriesOf(list.dir);
    bool started = false, ended = false, open = false, savedAgain = false;
    QStringList after;
    QByteArray content;
    QString status, label;
    int pages = 0;
    whenShown([&](PreviewWindow& preview) {
        if (!waitUntilComposed(preview)) return;
        pages = preview.pageCount();
        started = startSaving(preview, path);
        if (byEscape)
            QTest::keyClick(&preview, Qt::Key_Escape);
        else
            QTest::mouseClick(cancelButton(preview), Qt::LeftButton);
        // Cancelling is a request: the writer needs time to stop. The folder and the status are
        // read after it has ended.
        ended = waitUntilWritten(preview);
        after = entriesOf(list.dir);
        if (QFile file(path); file.open(QIODevice::ReadOnly)) content = file.readAll();
        status = statusText(preview);
        // While a save runs, Esc cancels the save and must leave the window open.
        open = preview.isVisible();
        // The preview goes on as before: its pages, and a save to the end.
        action(preview, "lastPage")->trigger();
        label = pageLabel(preview);
        // The second save uses the same path, so anything the cancelled one still held, such as a
        // lock or a busy state, would make it fail.
        preview.saveAsPdf(path);
        savedAgain = waitUntilWritten(preview);
    });
    PreviewWindow::openModal(report);
    QVERIFY(started);
    QVERIFY(ended);
    QCOMPARE(after, before);
    QCOMPARE(content, olderFile ? QByteArray("older") : QByteArray());
    QCOMPARE(status, QStringLiteral("PDF kaydı iptal edildi; dosya yazılmadı."));
    QVERIFY(open);
    // arg replaces both markers of the same number, so the last of 484 pages reads "Sayfa 484 /
    // 484".
    QCOMPARE(label, QStringLiteral("Sayfa %1 / %1").arg(pages));
    QVERIFY(savedAgain);
    QCOMPARE(PdfInfo::of(path).pages, pages);
}

void TestPreview::closingWhileSavingAsksFirst() {
    PeopleList list(30000);
    ListReport& report = *list.report;
    const QString path = list.file("liste.pdf");
    bool started = false, aside = false, openAfterNo = false, savingAfterNo = false;
    QString question;
    whenShown([&](PreviewWindow& preview) {
        if (!waitUntilComposed(preview)) return;
        started = startSaving(preview, path);
        aside = setPreviewAsideForAnswerers();
        {
            // The answerer has to exist before the action is triggered, because the question
            // blocks until it is answered. The block ends its life before the one for Yes is made,
            // so the two do not compete for the same dialog.
            DialogAnswerer no = answering(QMessageBox::No);
            action(preview, "close")->trigger();
            question = no.text();
        }
        openAfterNo = preview.isVisible();
        // After No the save must still be running, not merely the window still open, since the
        // second question depends on it.
        savingAfterNo = preview.saving();
        DialogAnswerer yes = answering(QMessageBox::Yes);
        // Yes stops the writing and closes the window. whenShown then finds the preview no longer
        // visible and sends no Esc.
        action(preview, "close")->trigger();
    });
    PreviewWindow::openModal(report);
    QVERIFY(started);
    QVERIFY(aside);
    QCOMPARE(question,
             QStringLiteral("Sayfalar hâlâ yazılıyor. Yazma durdurulup pencere kapatılsın mı?"));
    QVERIFY(openAfterNo);
    QVERIFY(savingAfterNo);
    QVERIFY(openPreviews().isEmpty());
    QVERIFY(!PreviewWindow::of(report));
    // The folder was empty before, so a stopped save may leave neither the target nor a partial
    // file.
    QVERIFY(entriesOf(list.dir).isEmpty());
}

void TestPreview::aCancelledPrintToAFileLeavesNoFile() {
    PeopleList list(30000);
    ListReport& report = *list.report;
    report.printer().setOutputFormat(QPrinter::PdfFormat);
    report.printer().setOutputFileName(list.file("printed.pdf"));
    bool started = false, ended = false;
    QString progress, status;
    int pages = 0;
    whenShown([&](PreviewWindow& preview) {
        if (!waitUntilComposed(preview)) return;
        pages = preview.pageCount();
        action(preview, "print")->trigger();
        // Waiting for the first page makes sure that the cancel reaches a print that has begun
        // writing its file.
        started = QTest::qWaitFor([&] { return progressBar(preview)->value() > 0; }, 30000);
        progress = statusText(preview);
        QTest::mouseClick(cancelButton(preview), Qt::LeftButton);
        // The button only asks for the stop, so the status is read once printing has really ended.
        ended = QTest::qWaitFor([&] { return !preview.printing(); }, 60000);
        status = statusText(preview);
    });
    PreviewWindow::openModal(report);
    QVERIFY(started);
    QVERIFY2(progress.startsWith(QStringLiteral("Yazdırılıyor… Sayfa ")), qPrintable(progress));
    QVERIFY2(progress.endsWith(QStringLiteral(" / %1").arg(pages)), qPrintable(progress));
    QVERIFY(ended);
    QCOMPARE(status, QStringLiteral("Yazdırma iptal edildi."));
    // A print to a file is held to the same rule as a save: once cancelled, nothing of it remains
    // in the folder.
    QVERIFY(entriesOf(list.dir).isEmpty());
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
