/*
 * Composes a report, shows its pages and prints them in short slices on the window's own thread,
 * so the preview can be paged and zoomed while work goes on. A single-shot timer of zero interval
 * drives runSlice(), which advances the composer or, with none set, the print job, and starts the
 * timer again while either is left. Composed pages arrive through a callback in m_document, which
 * the page view, the zoom and the PDF export read; printing works from a freshly prepared layout
 * instead. Failures end in fail() or failPrinting(), which drop the work under way and keep the
 * message in m_error.
 */
#include "PreviewWindow.h"

#include "ComposedDocument.h"
#include "Error.h"
#include "PageView.h"
#include "PrintJob.h"
#include "PrintSystem.h"
#include "Report.h"
#include "ReportComposer.h"
#include "ReportLayout.h"
#include "ReportPdf.h"
#include "Ui.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace {

// The clock is read after a step, so a slice overruns this by up to one step: with steps of 10 ms
// it stops at 30, not 25.
constexpr int kSliceMs = 25;          // composing time between two looks at the window's events
constexpr int kRecordsPerStep = 128;  // records composed between two looks at the clock
// Counted on both sides, so 24 pixels come off the width and off the height.
constexpr int kPageMargin = 12;       // pixels around the page in the fitting zooms

// Error carries its text as a QString; other exceptions have only bytes, read here in the local
// encoding.
QString messageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
    return QString::fromLocal8Bit(e.what());
}

// Goes by the output format alone, so a PDF printer without a file name counts as a file too;
// canPrint() turns that one down.
bool toFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

// Whether a printer is there to print on: a printer of the system, or a file the set-up chose.
bool canPrint(const QPrinter& printer) {
    if (toFile(printer)) return !printer.outputFileName().isEmpty();
    return !QPrinterInfo::availablePrinters().isEmpty() && printer.isValid();
}

// Whether the printer chosen in the set-up is still one of the system's.
bool printerThere(const QPrinter& printer) {
    // Asks the system each time, because the printer object keeps its name after the queue is
    // gone. A file has no queue to look for.
    return toFile(printer) || QPrinterInfo::availablePrinterNames().contains(printer.printerName());
}

}  // namespace

// Only builds the window; composing waits for startComposing() or composeAll().
PreviewWindow::PreviewWindow(Report& report, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_report(report) {
    setWindowTitle(QStringLiteral("Baskı Önizleme - %1").arg(report.definition().title));
    setWindowState(windowState() | Qt::WindowMaximized);
    setSizeGripEnabled(false);

    m_view = new PageView;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));

    // Has to come before the layout, which finds the toolbar as a child of this window, and before
    // updateControls(), which uses the actions made here.
    createActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(findChild<QToolBar*>());
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);

    // Fires once per start, after the events already waiting, so input and painting get their turn
    // between slices.
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &PreviewWindow::runSlice);
    updateControls();
}

// The composer's callback writes to m_document through this, so the composer goes before the
// members are torn down, whatever order they are declared in.
PreviewWindow::~PreviewWindow() {
    m_slice.stop();
    m_printJob.reset();
    m_composer.reset();
}

void PreviewWindow::createActions() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The toolbar owns the action. The name becomes its object name, by which it can be found, and
    // an empty key leaves it without a shortcut.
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
    m_zoomBox->addItems({QStringLiteral("Tüm sayfa"), QStringLiteral("Sayfa genişliği"),
                         QStringLiteral("%50"), QStringLiteral("%75"), QStringLiteral("%100"),
                         QStringLiteral("%150"), QStringLiteral("%200")});
    // The index is the Zoom value itself, here and in the slot below, so the items above must stay
    // in the order of the enum.
    m_zoomBox->setCurrentIndex(int(m_zoom));
    m_zoomBox->setFocusPolicy(Qt::NoFocus);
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

// Starts afresh and returns at once; the pages come in later slices. The view is emptied before
// m_document is replaced, since showPage() hands it a bare pointer to that document.
void PreviewWindow::startComposing() {
    m_printJob.reset();
    m_composer.reset();
    m_error.clear();
    m_current = -1;
    m_view->setPage(nullptr, -1);
    try {
        const std::shared_ptr<const ReportLayout> layout = m_report.prepare();
        m_document = std::make_unique<ComposedDocument>(layout);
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

// Composes to the end without returning to the event loop, taking over a composer already under
// way. When starting fails, m_composer stays null and both checks below pass it by.
void PreviewWindow::composeAll() {
    if (!m_composer) startComposing();
    m_slice.stop();
    try {
        if (m_composer) m_composer->run();
    } catch (const std::exception& e) {
        fail(messageOf(e));
    }
    // After a failure fail() has already finished and dropped the composer, so composingFinished
    // is not emitted a second time.
    if (m_composer) finishComposing();
}

void PreviewWindow::runSlice() {
    QElapsedTimer clock;
    clock.start();
    const int before = pageCount();
    try {
        if (m_composer) {
            while (m_composer->step(kRecordsPerStep) && clock.elapsed() < kSliceMs) {
            }
            if (m_composer->finished()) finishComposing();
        } else if (m_printJob) {
            // Caught apart from composing errors so that the message names the printer or the
            // file.
            try {
                while (m_printJob->step(kRecordsPerStep) && clock.elapsed() < kSliceMs) {
                }
            } catch (const std::exception& e) {
                failPrinting(messageOf(e));
            }
            // failPrinting() drops the job, hence the second look at m_printJob.
            if (m_printJob && m_printJob->finished()) finishPrinting();
        }
    } catch (const std::exception& e) {
        fail(messageOf(e));
    }
    // Compares counts over the whole slice, so pages that came together are announced together
    // here. The first page shows as soon as it exists, before the rest is composed.
    if (pageCount() != before) {
        if (m_current < 0) showPage(0);
        emit pagesComposed(pageCount());
    }
    updateControls();
    if (m_composer || m_printJob) m_slice.start();
}

// Also reached from fail(), so composingFinished means that composing has ended, not that it
// succeeded. The status is cleared only without an error, or the message just set would be lost.
void PreviewWindow::finishComposing() {
    m_composer.reset();
    m_slice.stop();
    if (m_current < 0 && pageCount() > 0) showPage(0);
    if (m_error.isEmpty()) m_status->clear();
    updateControls();
    emit pagesComposed(pageCount());
    emit composingFinished();
}

void PreviewWindow::finishPrinting() {
    const QPrinter& printer = m_report.printer();
    // Read now, because the job is gone by the time the message is built.
    const int pages = m_printJob->pagesDrawn();
    QString refusal =
        toFile(printer) ? QString() : printsystem::queueRefusal(printer.printerName());
    // Called even when the queue has refused, so the job is closed either way; the queue's reason
    // then takes precedence over lastRefusal().
    const bool written = m_printJob->finish();
    // Dropped before failPrinting(), which would otherwise call stop() on a job already finished.
    m_printJob.reset();
    if (refusal.isEmpty() && !toFile(printer)) refusal = printsystem::lastRefusal();
    if (!written || !refusal.isEmpty()) {
        failPrinting(refusal.isEmpty() ? QStringLiteral("sayfalar gönderilemedi") : refusal);
        return;
    }
    m_status->setText(toFile(printer) ? QStringLiteral("%1 sayfa “%2” dosyasına yazıldı.")
                                            .arg(pages)
                                            .arg(QDir::toNativeSeparators(printer.outputFileName()))
                                      : QStringLiteral("%1 sayfa “%2” yazıcısına gönderildi.")
                                            .arg(pages)
                                            .arg(printer.printerName()));
    updateControls();
}

// The two-argument arg() fills both places in one pass, so a “%2” within a file name is left as it
// is.
QString PreviewWindow::printFailure(const QString& reason) const {
    const QPrinter& printer = m_report.printer();
    return toFile(printer) ? QStringLiteral("Rapor “%1” dosyasına yazılamadı: %2")
                                 .arg(QDir::toNativeSeparators(printer.outputFileName()), reason)
                           : QStringLiteral("Rapor “%1” yazıcısında yazdırılamadı: %2")
                                 .arg(printer.printerName(), reason);
}

// Works without a job too, as when print() finds the queue refusing. The message box comes last,
// once the job is gone and the controls are up to date.
void PreviewWindow::failPrinting(const QString& reason) {
    if (m_printJob) {
        m_printJob->stop();
        m_printJob.reset();
    }
    m_error = printFailure(reason);
    m_status->setText(m_error);
    updateControls();
    ui::showError(m_error);
}

// m_error must be set before finishComposing(), which clears the status when it is empty. Pages
// composed before the failure stay in m_document and can still be viewed.
void PreviewWindow::fail(const QString& message) {
    m_error = message;
    m_status->setText(QStringLiteral("Hata: %1").arg(message));
    if (m_composer) finishComposing();
    if (m_printJob) {
        m_printJob->stop();
        m_printJob.reset();
    }
    updateControls();
}

void PreviewWindow::showPage(int index) {
    if (pageCount() == 0) return;
    // Lets the callers pass m_current - 1 or + 1 unchecked: of 5 pages, index 5 becomes 4 and -1
    // becomes 0. The return above keeps the upper bound from falling below the lower.
    index = std::clamp(index, 0, pageCount() - 1);
    m_current = index;
    m_view->setPage(m_document.get(), index);
    m_scroll->verticalScrollBar()->setValue(0);
    applyZoom();
    updateControls();
}

void PreviewWindow::updateControls() {
    const int count = pageCount();
    // With no page shown m_current is -1: both tests fail for an empty document, and the label
    // reads 0 / 0. On the last of 3 pages, 2 + 1 < 3 fails and the forward actions go off.
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count);
    m_last->setEnabled(m_current + 1 < count);
    const bool idle = !composing() && !printing() && m_document;
    m_setUp->setEnabled(idle);
    m_print->setEnabled(idle);
    m_savePdf->setEnabled(idle && count > 0);
    m_pageLabel->setText(
        QStringLiteral("Sayfa %1 / %2").arg(count > 0 ? m_current + 1 : 0).arg(count));
    if (printing()) m_status->setText(QStringLiteral("Yazdırılıyor…"));
}

void PreviewWindow::setZoom(Zoom zoom) {
    m_zoom = zoom;
    // Setting the index from code does not emit activated, so this does not call back into
    // setZoom().
    m_zoomBox->setCurrentIndex(int(zoom));
    applyZoom();
}

double PreviewWindow::pageScale() const {
    return m_view->scale();
}

// The fitting zooms divide the pixels left by the paper's size. For a paper of 210 by 297 in a
// viewport of 864 by 618, the width gives 840 / 210 = 4 and the height 594 / 297 = 2; the whole
// page takes the smaller, 2.
void PreviewWindow::applyZoom() {
    const double natural = m_view->naturalScale();
    const PageSetup paper = m_document ? m_document->layout().page() : PageSetup();
    const QSize area = m_scroll->viewport()->size();
    // Room for the vertical scroll bar is taken off even when it is hidden, so its appearing does
    // not make the page too wide.
    const double byWidth =
        (area.width() - 2 * kPageMargin - m_scroll->verticalScrollBar()->sizeHint().width()) /
        paper.paperWidth;
    const double byHeight = (area.height() - 2 * kPageMargin) / paper.paperHeight;
    double scale = natural;
    switch (m_zoom) {
        case Zoom::WholePage:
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
    // A viewport smaller than the margins gives a zero or negative scale; the floor keeps it
    // positive.
    m_view->setScale(std::max(scale, 0.2));
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The percentages do not depend on the window's size.
    if (m_zoom == Zoom::WholePage || m_zoom == Zoom::PageWidth) applyZoom();
}

bool PreviewWindow::setUpPrinter() {
    QPrinter& printer = m_report.printer();
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Yazıcı Ayarları"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    // A report without pages still gets the range 1 to 1, not one that ends before it starts.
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

// Checks, then hands the job to the slices; nothing is drawn before the timer fires. The paper is
// put right again here, as the printer may have changed since the last set-up.
void PreviewWindow::print() {
    if (composing() || printing()) return;
    QPrinter& printer = m_report.printer();
    if (!canPrint(printer)) return;
    m_report.keepPaper();
    if (!printerThere(printer)) {
        // Never another queue in its place: the user chooses again.
        ui::showError(QStringLiteral("“%1” yazıcısı artık yok; lütfen bir yazıcı seçin")
                          .arg(printer.printerName()));
        // The new choice passes the same tests, since the dialog can be accepted with a printer
        // that is still not usable.
        if (!setUpPrinter() || !canPrint(printer) || !printerThere(printer)) return;
    }
    // Asked before the job is made, so a refusing queue gets no job at all.
    if (!toFile(printer)) {
        const QString refusal = printsystem::queueRefusal(printer.printerName());
        if (!refusal.isEmpty()) {
            failPrinting(refusal);
            return;
        }
    }
    // Puts the origin at the paper's corner, from which primitives are measured, not at the corner
    // of the printable area.
    printer.setFullPage(true);
    try {
        m_printJob = std::make_unique<PrintJob>(m_report.prepare(), printer,
                                                printsystem::takePagesChosen(printer));
    } catch (const std::exception& e) {
        fail(messageOf(e));
        return;
    }
    m_error.clear();
    updateControls();
    m_slice.start();
}

// Does nothing before the first composing; errors go to the caller, and savePdfAs() shows them.
void PreviewWindow::saveAsPdf(const QString& path) const {
    if (m_document) reportpdf::write(*m_document, path);
}

void PreviewWindow::savePdfAs() {
    if (!m_document || composing()) return;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("PDF Olarak Kaydet"),
        QDir::home().filePath(m_report.definition().title + QStringLiteral(".pdf")),
        QStringLiteral("PDF dosyaları (*.pdf)"));
    if (path.isEmpty()) return;
    // “rapor.PDF” stays as it is, while “rapor.txt” becomes “rapor.txt.pdf”.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    try {
        saveAsPdf(path);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), messageOf(e));
    }
}

// Closing comes through here, also from the close action by way of reject(), so no slice runs on
// after the dialog has ended. The composer is dropped directly, without composingFinished.
void PreviewWindow::done(int result) {
    m_slice.stop();
    m_composer.reset();
    if (m_printJob) {
        m_printJob->stop();
        m_printJob.reset();
    }
    QDialog::done(result);
}
