/*
 * Takes a report from composing through viewing to printing and PDF. startComposing makes a
 * document and a composer that appends pages to it; a timer then calls runSlice, which restarts it
 * until the composer is gone, while composeAll runs the same composer in one go. Both end in
 * finishComposing, reached through fail after an exception. Print and PDF share startWriting,
 * whose BackgroundWrite reports to showProgress and finishWriting. A composer means composing, and
 * m_writing other than None means writing; updateControls derives the enabled actions from both,
 * so it has to follow a change of either.
 */
#include "PreviewWindow.h"

#include "BackgroundWrite.h"
#include "ComposedDocument.h"
#include "Error.h"
#include "PageView.h"
#include "PrintSystem.h"
#include "Report.h"
#include "ReportComposer.h"
#include "ReportLayout.h"
#include "ReportPdf.h"
#include "Ui.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kSliceMs = 25;          // composing time between two looks at the window's events
constexpr int kRecordsPerStep = 128;  // records composed between two looks at the clock
constexpr int kPageMargin = 12;       // pixels around the page in the fitting zooms

// An Error carries its text as a QString; the what() of other exceptions is bytes, read in the
// local encoding.
QString messageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
    return QString::fromLocal8Bit(e.what());
}

using printsystem::toFile;

// The open preview of each report.
QHash<const Report*, PreviewWindow*>& previews() {
    // Holds plain pointers: the constructor enters a window and the destructor takes it out, so
    // of() does not return a deleted one.
    static QHash<const Report*, PreviewWindow*> previews;
    return previews;
}

// Whether a printer is there to print on: a printer of the system, or a file the set-up chose.
bool canPrint(const QPrinter& printer) {
    // A file needs a name but no installed printer, so this case is settled before the system's
    // printers are asked for.
    if (toFile(printer)) return !printer.outputFileName().isEmpty();
    return !QPrinterInfo::availablePrinters().isEmpty() && printer.isValid();
}

}  // namespace

void PreviewWindow::openModal(Report& report) {
    if (of(report)) return;
    // Owned here, but a child of the active window, which deletes it should it go first.
    const QPointer<PreviewWindow> preview = new PreviewWindow(report, QApplication::activeWindow());
    // exec() runs an event loop in which the parent may delete the window. The QPointer is then
    // null and the delete does nothing; otherwise this frees the window, also when an exception
    // passes.
    const auto done = qScopeGuard([&] { delete preview; });
    preview->setWindowModality(Qt::ApplicationModal);
    // Prepares the report now, but the slices wait for the event loop that exec() runs.
    preview->startComposing();
    preview->exec();
}

void PreviewWindow::openModeless(Report& report) {
    if (of(report)) return;
    PreviewWindow preview(report, nullptr);
    preview.setWindowModality(Qt::NonModal);
    preview.showMaximized();
    preview.composeAll();
    QEventLoop loop;
    connect(&preview, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // A window closed during composeAll sent its finished signal before the loop was connected, so
    // entering the loop would wait for a signal already past.
    if (preview.isVisible() && !QCoreApplication::closingDown()) loop.exec();
}

PreviewWindow* PreviewWindow::of(const Report& report) {
    return previews().value(&report);
}

PreviewWindow::PreviewWindow(Report& report, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_report(report) {
    setWindowTitle(QStringLiteral("Baskı Önizleme - %1").arg(report.definition().title));
    setWindowState(windowState() | Qt::WindowMaximized);
    setSizeGripEnabled(false);

    m_view = new PageView;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pages"));
    // The scroll area owns the view from here on and leaves its size alone, as it is not set to
    // resize its widget; the view sizes itself to the page.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setObjectName(QStringLiteral("cancelWriting"));
    // Push buttons in a dialog are auto-default, so Enter could press this one; refusing focus
    // keeps the space bar from it too.
    m_cancel->setAutoDefault(false);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &PreviewWindow::cancelWriting);

    createActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar is looked up among the window's children, so createActions must have run before.
    layout->addWidget(findChild<QToolBar*>());
    layout->addWidget(m_scroll, 1);
    auto* statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(6, 2, 6, 2);
    statusLine->addWidget(m_status, 1);
    statusLine->addWidget(m_progress);
    statusLine->addWidget(m_cancel);
    layout->addLayout(statusLine);

    // A zero interval lets waiting events go first. Being single-shot, the timer must be started
    // again for each further slice, which leaves runSlice to decide whether composing goes on.
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &PreviewWindow::runSlice);
    updateControls();
    previews().insert(&m_report, this);
}

PreviewWindow::~PreviewWindow() {
    // A second window made for the same report replaces the first one's entry, so a window removes
    // the entry only while it is its own.
    if (of(m_report) == this) previews().remove(&m_report);
    m_slice.stop();
    // The order matters: the composer's callback appends to m_document and the view points at it,
    // so both let go before the document is freed. The view is a child widget, deleted only by the
    // base class after the members are gone.
    m_write.reset();
    m_composer.reset();
    m_view->setPage(nullptr, -1);
    m_document.reset();
#ifdef __GLIBC__
    // The pages are many small blocks; the heap gives their memory back only when asked.
    malloc_trim(0);
#endif
}

void PreviewWindow::createActions() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds one text action to the bar and connects it; the object name lets findChild reach it,
    // and an empty key sets no shortcut.
    const auto action = [&](const char* name, const QString& text, QKeySequence key, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_first = action("firstPage", QStringLiteral("İlk sayfa"),
                     QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    m_previous = action("previousPage", QStringLiteral("Önceki"), QKeySequence(Qt::Key_PageUp),
                        [this] { showPage(m_current - 1); });
    m_next = action("nextPage", QStringLiteral("Sonraki"), QKeySequence(Qt::Key_PageDown),
                    [this] { showPage(m_current + 1); });
    m_last = action("lastPage", QStringLiteral("Son sayfa"), QKeySequence(Qt::CTRL | Qt::Key_End),
                    [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    // The items stand in the order of the Zoom enumerators, because index and enumerator are cast
    // into each other: "%100" is item 4, as is Zoom::Percent100. A new zoom needs the same place
    // in both.
    m_zoomBox->addItems({QStringLiteral("Tüm sayfa"), QStringLiteral("Sayfa genişliği"),
                         QStringLiteral("%50"), QStringLiteral("%75"), QStringLiteral("%100"),
                         QStringLiteral("%150"), QStringLiteral("%200")});
    m_zoomBox->setCurrentIndex(int(m_zoom));
    m_zoomBox->setFocusPolicy(Qt::NoFocus);
    // activated comes only from the user's choice, so the setCurrentIndex in setZoom does not call
    // back into it.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(Zoom(i)); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setMargin(6);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    m_setUp = action("printerSetup", QStringLiteral("Yazıcı Ayarları"), QKeySequence(),
                     [this] { setUpPrinter(); });
    m_print = action("print", QStringLiteral("Yazdır"), QKeySequence(QKeySequence::Print),
                     [this] { print(); });
    m_savePdf = action("savePdf", QStringLiteral("PDF Olarak Kaydet"), QKeySequence(),
                       [this] { savePdfAs(); });
    bar->addSeparator();
    action("close", QStringLiteral("Kapat"), QKeySequence(), [this] { reject(); });
}

int PreviewWindow::pageCount() const {
    return m_document ? m_document->pageCount() : 0;
}

void PreviewWindow::startComposing() {
    // Whatever still works on the old state goes first: the old composer would append to the new
    // document, and the view would keep pointing at the replaced one.
    m_write.reset();
    m_writing = Writing::None;
    m_composer.reset();
    m_error.clear();
    m_current = -1;
    m_view->setPage(nullptr, -1);
    try {
        const std::shared_ptr<const ReportLayout> layout = m_report.prepare();
        m_document = std::make_unique<ComposedDocument>(layout);
        // The callback runs inside step() and run() and writes to m_document, so the document must
        // exist before the composer works and outlive it.
        m_composer = std::make_unique<ReportComposer>(
            layout, [this](ComposedPage&& page) { m_document->addPage(std::move(page)); });
    } catch (const std::exception& e) {
        fail(messageOf(e));
        return;
    }
    m_status->setText(QStringLiteral("Sayfalar hazırlanıyor…"));
    updateControls();
    m_slice.start();
}

void PreviewWindow::composeAll() {
    // Composing already begun in slices is carried on, not restarted. startComposing may fail and
    // leave no composer, so the pointer is tested again below.
    if (!m_composer) startComposing();
    m_slice.stop();
    try {
        if (m_composer) m_composer->run();
    } catch (const std::exception& e) {
        fail(messageOf(e));
    }
    // After an exception fail has already finished and dropped the composer, so composing is not
    // finished twice.
    if (m_composer) finishComposing();
}

void PreviewWindow::runSlice() {
    QElapsedTimer clock;
    clock.start();
    const int before = pageCount();
    try {
        if (m_composer) {
            // The step comes before the clock, so a slice makes progress however slow the records
            // are, and may overrun by one step: with steps of 10 ms it stops after the third, at
            // 30 ms.
            while (m_composer->step(kRecordsPerStep) && clock.elapsed() < kSliceMs) {
            }
            if (m_composer->finished()) finishComposing();
        }
    } catch (const std::exception& e) {
        fail(messageOf(e));
    }
    if (pageCount() != before) {
        // The first page shows as soon as there is one; later slices leave the reader on the page
        // chosen.
        if (m_current < 0) showPage(0);
        emit pagesComposed(pageCount());
    }
    updateControls();
    // finishComposing and fail both drop the composer, which ends the chain of slices.
    if (m_composer) m_slice.start();
}

void PreviewWindow::finishComposing() {
    // Dropped first, so that composing() is false when the controls are updated and when the
    // signals reach their receivers.
    m_composer.reset();
    m_slice.stop();
    if (m_current < 0 && pageCount() > 0) showPage(0);
    // fail comes through here as well, and its message must stay in the status line.
    if (m_error.isEmpty()) m_status->clear();
    updateControls();
    // Sent even if the report has no pages, so a listener has the count before composingFinished.
    emit pagesComposed(pageCount());
    emit composingFinished();
}

// The caller sets m_writing beforehand: showProgress picks its wording by printing(), and
// updateControls disables the actions by writing().
void PreviewWindow::startWriting(std::unique_ptr<BackgroundWrite> write, int pages) {
    m_write = std::move(write);
    m_writeTotal = pages;
    m_error.clear();
    connect(m_write.get(), &BackgroundWrite::progressed, this, &PreviewWindow::showProgress);
    connect(m_write.get(), &BackgroundWrite::ended, this, &PreviewWindow::finishWriting);
    // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1.
    m_progress->setRange(0, std::max(1, pages));
    m_progress->show();
    m_cancel->show();
    showProgress(0);
    updateControls();
}

void PreviewWindow::showProgress(int drawn) {
    // The total is an estimate, as a print composes the data again. With 10 expected, an eleventh
    // page raises the total and the line reads 11 / 11.
    m_writeTotal = std::max(m_writeTotal, drawn);
    m_progress->setMaximum(std::max(1, m_writeTotal));
    m_progress->setValue(drawn);
    m_status->setText(
        QStringLiteral("%1 Sayfa %2 / %3")
            .arg(printing() ? QStringLiteral("Yazdırılıyor…") : QStringLiteral("PDF kaydediliyor…"))
            .arg(drawn)
            .arg(m_writeTotal));
}

void PreviewWindow::cancelWriting() {
    if (!m_write || m_write->finished()) return;
    // The write stays in m_write, so writing() remains true and no other write can start until
    // finishWriting has run.
    m_write->cancel();
    m_status->setText(QStringLiteral("İptal ediliyor…"));
}

void PreviewWindow::finishWriting() {
    // Ended by the write's own signal: it goes once that is through.
    BackgroundWrite* write = m_write.release();
    // Deletion waits for the return to the event loop, so write can still be read below.
    write->deleteLater();
    // Cleared before any message appears: a message box runs its own event loop, in which the
    // window must already count as idle. The old value is kept to tell a print from a PDF.
    const Writing what = std::exchange(m_writing, Writing::None);
    m_progress->hide();
    m_cancel->hide();
    updateControls();
    const QString failure = write->failure();
    if (what == Writing::Print) {
        // A failure is reported ahead of a cancellation when both hold.
        if (!failure.isEmpty())
            failPrinting(failure);
        else if (write->cancelled())
            m_status->setText(QStringLiteral("Yazdırma iptal edildi."));
        else
            finishPrinting(write->pagesDrawn());
    } else if (!failure.isEmpty()) {
        m_status->setText(failure);
        QMessageBox::warning(this, windowTitle(), failure);
    } else {
        m_status->setText(write->cancelled()
                              ? QStringLiteral("PDF kaydı iptal edildi; dosya yazılmadı.")
                              : QStringLiteral("%1 sayfa “%2” dosyasına kaydedildi.")
                                    .arg(write->pagesDrawn())
                                    .arg(QDir::toNativeSeparators(m_pdfPath)));
    }
    emit writingFinished();
}

void PreviewWindow::finishPrinting(int pages) {
    const QPrinter& printer = m_report.printer();
    m_status->setText(toFile(printer) ? QStringLiteral("%1 sayfa “%2” dosyasına yazıldı.")
                                            .arg(pages)
                                            .arg(QDir::toNativeSeparators(printer.outputFileName()))
                                      : QStringLiteral("%1 sayfa “%2” yazıcısına gönderildi.")
                                            .arg(pages)
                                            .arg(printer.printerName()));
    updateControls();
}

QString PreviewWindow::printFailure(const QString& reason) const {
    const QPrinter& printer = m_report.printer();
    // Both texts go in with one arg call, so a file name that itself contains "%2" is not taken
    // for the place of the reason.
    return toFile(printer) ? QStringLiteral("Rapor “%1” dosyasına yazılamadı: %2")
                                 .arg(QDir::toNativeSeparators(printer.outputFileName()), reason)
                           : QStringLiteral("Rapor “%1” yazıcısında yazdırılamadı: %2")
                                 .arg(printer.printerName(), reason);
}

// Unlike fail, this leaves composing alone. The message stays in m_error for errorText() until
// composing or a write starts again.
void PreviewWindow::failPrinting(const QString& reason) {
    m_error = printFailure(reason);
    m_status->setText(m_error);
    updateControls();
    ui::showError(m_error);
}

void PreviewWindow::fail(const QString& message) {
    // Set before finishComposing, which clears the status line if m_error is empty. There may be
    // no composer, as when preparing the report fails; then only the message is shown.
    m_error = message;
    m_status->setText(QStringLiteral("Hata: %1").arg(message));
    if (m_composer) finishComposing();
    updateControls();
}

void PreviewWindow::showPage(int index) {
    // Without pages the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (pageCount() == 0) return;
    // Out-of-range indexes go to the nearest page: of 10 pages, 12 shows index 9 and -1 shows
    // index 0.
    index = std::clamp(index, 0, pageCount() - 1);
    m_current = index;
    m_view->setPage(m_document.get(), index);
    m_scroll->verticalScrollBar()->setValue(0);
    // The fitting zooms depend on the paper, which is known only from the document.
    applyZoom();
    updateControls();
}

void PreviewWindow::updateControls() {
    const int count = pageCount();
    // With 3 pages, index 0 enables only next and last, and index 2 only first and previous. With
    // no pages m_current is -1 and all four are off.
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count);
    m_last->setEnabled(m_current + 1 < count);
    const bool idle = !composing() && !writing() && m_document;
    m_setUp->setEnabled(idle);
    m_print->setEnabled(idle);
    // A PDF is written from the pages composed here, so it needs some; a print composes again and
    // may find pages where the preview had none.
    m_savePdf->setEnabled(idle && count > 0);
    m_pageLabel->setText(
        QStringLiteral("Sayfa %1 / %2").arg(count > 0 ? m_current + 1 : 0).arg(count));
}

void PreviewWindow::setZoom(Zoom zoom) {
    m_zoom = zoom;
    m_zoomBox->setCurrentIndex(int(zoom));
    applyZoom();
}

double PreviewWindow::pageScale() const {
    return m_view->scale();
}

void PreviewWindow::applyZoom() {
    const double natural = m_view->naturalScale();
    // Before there is a document, the default page set-up stands in for its paper.
    const PageSetup paper = m_document ? m_document->layout().page() : PageSetup();
    const QSize area = m_scroll->viewport()->size();
    // Room for the vertical scroll bar is taken off, since a page fitted to the width is often
    // taller than the window. A viewport 900 wide with a 16 pixel bar and paper of 210 mm gives
    // (900 - 24 - 16) / 210, about 4.1 pixels per mm.
    const double byWidth =
        (area.width() - 2 * kPageMargin - m_scroll->verticalScrollBar()->sizeHint().width()) /
        paper.paperWidth;
    const double byHeight = (area.height() - 2 * kPageMargin) / paper.paperHeight;
    double scale = natural;
    switch (m_zoom) {
        case Zoom::WholePage:
            // The tighter side decides: in a viewport of 900 by 1000, A4 allows 4.17 by width and
            // 3.29 by height, so 3.29 is used.
            scale = std::min((area.width() - 2 * kPageMargin) / paper.paperWidth, byHeight);
            break;
        case Zoom::PageWidth:
            scale = byWidth;
            break;
        case Zoom::Percent50:
            scale = natural * 0.5;
            break;
        case Zoom::Percent75:
            scale = natural * 0.75;
            break;
        case Zoom::Percent100:
            break;
        case Zoom::Percent150:
            scale = natural * 1.5;
            break;
        case Zoom::Percent200:
            scale = natural * 2;
            break;
    }
    // A very small viewport could give a zero or negative scale. At the floor of 0.2 an A4 page is
    // still 42 by 59 pixels.
    m_view->setScale(std::max(scale, 0.2));
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The percentages do not depend on the window's size, so only the fitting zooms are worked out
    // again.
    if (m_zoom == Zoom::WholePage || m_zoom == Zoom::PageWidth) applyZoom();
}

bool PreviewWindow::setUpPrinter() {
    QPrinter& printer = m_report.printer();
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Yazıcı Ayarları"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    // The set-up is open to a report without pages too, so the upper limit is kept at 1 or more.
    dialog.setMinMax(1, std::max(1, pageCount()));
    // The set-up only keeps the settings; printing is the preview's own action.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("Tamam"));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (m_report.keepPaper())
        QMessageBox::warning(this, ui::applicationTitle(),
                             QStringLiteral("Bu rapor yalnız A4 dikey kağıda basılır; kağıt ayarı "
                                            "A4 dikey olarak bırakıldı."));
    return true;
}

void PreviewWindow::print() {
    // Tested here as well as in updateControls, because print() is public and can be called
    // without the action.
    if (composing() || writing()) return;
    QPrinter& printer = m_report.printer();
    if (!canPrint(printer)) return;
    m_report.keepPaper();
    if (!printsystem::printerThere(printer)) {
        // Never another queue in its place: the user chooses again.
        ui::showError(QStringLiteral("“%1” yazıcısı artık yok; lütfen bir yazıcı seçin")
                          .arg(printer.printerName()));
        // The set-up can turn to another printer or to a file without a name, so every condition
        // is tested anew.
        if (!setUpPrinter() || !canPrint(printer) || !printsystem::printerThere(printer)) return;
    }
    // Only a real queue can refuse. Asking before the report is prepared leaves m_writing at None,
    // so a refusal has nothing to undo.
    if (!toFile(printer)) {
        const QString refusal = printsystem::queueRefusal(printer.printerName());
        if (!refusal.isEmpty()) {
            failPrinting(refusal);
            return;
        }
    }
    // Puts the origin at the corner of the paper instead of the printable area, as in the preview.
    printer.setFullPage(true);
    const QPageRanges pages = printsystem::takePagesChosen(printer);
    std::unique_ptr<BackgroundWrite> write;
    try {
        // If this throws, m_writing has not been set yet, so the window stays idle and the user
        // can try again.
        write = std::make_unique<BackgroundWrite>(m_report.prepare(), pages,
                                                  printsystem::target(printer));
    } catch (const std::exception& e) {
        fail(messageOf(e));
        return;
    }
    // As many as the preview shows, of those chosen; the data may have changed since.
    int expected = pageCount();
    // An empty range stands for all pages. Ranges count from 1, unlike m_current, and pages past
    // the end are left out: 8 to 12 chosen of 10 pages gives 3.
    if (!pages.isEmpty()) {
        expected = 0;
        for (int page = 1; page <= pageCount(); ++page) expected += pages.contains(page) ? 1 : 0;
    }
    m_writing = Writing::Print;
    startWriting(std::move(write), expected);
}

void PreviewWindow::saveAsPdf(const QString& path) {
    if (!m_document || composing() || writing() || pageCount() == 0) return;
    // Kept for the message finishWriting shows, which comes long after this call has returned.
    m_pdfPath = path;
    m_writing = Writing::Pdf;
    // Passes on the pages already composed, so the file matches the preview, whereas print()
    // prepares the report again.
    startWriting(std::make_unique<BackgroundWrite>(*m_document, reportpdf::fileTarget(path)),
                 pageCount());
}

void PreviewWindow::savePdfAs() {
    if (!m_document || composing() || writing()) return;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("PDF Olarak Kaydet"),
        QDir::home().filePath(m_report.definition().title + QStringLiteral(".pdf")),
        QStringLiteral("PDF dosyaları (*.pdf)"));
    if (path.isEmpty()) return;
    // "report" becomes "report.pdf", while "report.PDF" stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    // The file dialog ran an event loop, so saveAsPdf tests the state once more.
    saveAsPdf(path);
}

void PreviewWindow::done(int result) {
    // Close, Esc and the window's own button all arrive here. Returning without the base call
    // keeps the window open and the write going.
    if (writing() && isVisible() &&
        !ui::ask(
            QStringLiteral("Sayfalar hâlâ yazılıyor. Yazma durdurulup pencere kapatılsın mı?")))
        return;
    // All work stops before the base call, which hides the window and emits finished. If the write
    // ended while the question was open, m_write is already empty and the reset does nothing.
    m_slice.stop();
    m_composer.reset();
    m_write.reset();  // cancels it and waits for its thread
    m_writing = Writing::None;
    QDialog::done(result);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    // Esc first stops a write; the next one closes.
    if (writing() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelWriting();
        return;
    }
    // QDialog turns Esc into reject(), which leads to done().
    QDialog::keyPressEvent(event);
}
