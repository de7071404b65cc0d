#include "PrintSystem.h"

#include "Error.h"
#include "PagePainter.h"
#include "PrintJob.h"

#include <QFile>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QUrl>

#include <cups/cups.h>

#include <functional>

namespace {

// Qt's printer support keeps the options it hands the print system under this key of the print
// engine, a list of names and values.
const auto kSystemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The printer-uri of a queue; a queue's instance ("queue/instance") prints on the queue itself.
QByteArray queueUri(const QString& queue) {
    return "ipp://localhost/printers/" +
           QUrl::toPercentEncoding(queue.section(QLatin1Char('/'), 0, 0));
}

// "2,4-6" as pages; pages that do not read as numbers are left out.
QPageRanges pagesOf(const QString& list) {
    QPageRanges pages;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        const int from = ends.first().trimmed().toInt();
        const int to = ends.last().trimmed().toInt();
        if (from > 0 && to >= from) pages.addRange(from, to);
    }
    return pages;
}

}  // namespace

namespace printsystem {

QPageRanges takePagesChosen(QPrinter& printer) {
    QPageRanges pages;
    if (printer.printRange() == QPrinter::PageRange) pages = printer.pageRanges();
    QStringList options = printer.printEngine()->property(kSystemOptions).toStringList();
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options[i] == QLatin1String("page-ranges")) {
            if (pages.isEmpty()) pages = pagesOf(options[i + 1]);
            options.remove(i, 2);
        } else {
            i += 2;
        }
    }
    printer.printEngine()->setProperty(kSystemOptions, options);
    return pages;
}

QString lastRefusal() {
    switch (cupsLastError()) {
        case IPP_STATUS_OK:
        case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
        case IPP_STATUS_OK_CONFLICTING:
            return {};
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return QStringLiteral("yazıcı şu an iş kabul etmiyor");
        case IPP_STATUS_ERROR_NOT_FOUND:
            return QStringLiteral("yazıcı bulunamadı");
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
            return QStringLiteral("yazdırma sistemine ulaşılamadı");
        default:
            return QString::fromUtf8(cupsLastErrorString());
    }
}

QString queueRefusal(const QString& queue) {
    const QByteArray uri = queueUri(queue);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-is-accepting-jobs");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString refusal = lastRefusal();
    if (refusal.isEmpty() && response) {
        ipp_attribute_t* accepting =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        if (accepting && !ippGetBoolean(accepting, 0))
            refusal = QStringLiteral("yazıcı şu an iş kabul etmiyor");
    }
    ippDelete(response);
    return refusal;
}

bool toFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

bool printerThere(const QPrinter& printer) {
    if (toFile(printer)) return !printer.outputFileName().isEmpty();
    return QPrinterInfo::availablePrinterNames().contains(printer.printerName());
}

namespace {

QString endJob(const std::function<bool()>& finish, const QPrinter& printer) {
    const bool toQueue = !toFile(printer);
    // Asked before the job goes, so that the library's last status then tells of the job.
    QString refusal = toQueue ? queueRefusal(printer.printerName()) : QString();
    const bool written = finish();
    if (refusal.isEmpty() && toQueue) refusal = lastRefusal();
    if (refusal.isEmpty() && !written) refusal = QStringLiteral("sayfalar gönderilemedi");
    return refusal;
}

}  // namespace

QString endJob(PrintJob& job, const QPrinter& printer) {
    return endJob([&] { return job.finish(); }, printer);
}

QString endJob(QPainter& painter, const QPrinter& printer) {
    return endJob([&] { return !painter.isActive() || painter.end(); }, printer);
}

namespace {

// The newest job of this user held on queue, or 0.
int newestHeldJob(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 1, CUPS_WHICHJOBS_ACTIVE);
    int newest = 0;
    for (int i = 0; i < count; ++i)
        if (jobs[i].state == IPP_JSTATE_HELD) newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return newest;
}

// Releases a held job to print, or cancels it; true when the print system did.
bool settleHeldJob(const QString& queue, int job, bool release) {
    ipp_t* request = ippNewRequest(release ? IPP_OP_RELEASE_JOB : IPP_OP_CANCEL_JOB);
    const QByteArray uri = queueUri(queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/"));
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A queue's job is handed over held, and released once every page is in it: Qt's printer
// support cannot take back a job whose painting began (abort() does nothing), and hands what
// was painted to the queue when the painting ends, cancelled or not. A cancelled job is then
// cancelled in the queue, before it prints.
class PrinterTarget : public PageDrawing::Target {
public:
    explicit PrinterTarget(QPrinter& printer) : m_printer(printer) {}

    void open(const ReportLayout& layout) override {
        m_layout = &layout;
        if (toFile(m_printer)) return;
        m_options = m_printer.printEngine()->property(kSystemOptions).toStringList();
        m_printer.printEngine()->setProperty(
            kSystemOptions, m_options + QStringList{QStringLiteral("job-hold-until"),
                                                    QStringLiteral("indefinite")});
    }

    // The painting begins with the first page, so that nothing goes out without one.
    void drawPage(const std::vector<Primitive>& page) override {
        if (!m_painter.isActive()) {
            if (!m_painter.begin(&m_printer)) throw Error(QStringLiteral("çıktı açılamadı"));
            m_pages = std::make_unique<PagePainter>(m_painter, *m_layout);
        } else if (!m_printer.newPage()) {
            throw Error(QStringLiteral("yazıcı yeni sayfaya geçemedi"));
        }
        m_pages->paint(page);
    }

    QString close(bool complete) override {
        m_pages.reset();
        const bool painted = m_painter.isActive();
        if (toFile(m_printer)) {
            if (complete) return printsystem::endJob(m_painter, m_printer);
            if (painted) m_painter.end();
            if (painted) QFile::remove(m_printer.outputFileName());
            return {};
        }
        const QString queue = m_printer.printerName();
        QString failure;
        if (complete)
            failure = printsystem::endJob(m_painter, m_printer);
        else if (painted)
            m_painter.end();
        m_printer.printEngine()->setProperty(kSystemOptions, m_options);
        if (!painted || !failure.isEmpty()) return failure;
        const int job = newestHeldJob(queue);
        if (job == 0 || !settleHeldJob(queue, job, complete))
            return complete ? QStringLiteral("iş yazdırılmak üzere bırakılamadı") : QString();
        return {};
    }

private:
    QPrinter& m_printer;
    const ReportLayout* m_layout = nullptr;
    QPainter m_painter;
    std::unique_ptr<PagePainter> m_pages;
    QStringList m_options;  // the options for the print system as the set-up left them
};

}  // namespace

std::unique_ptr<PageDrawing::Target> target(QPrinter& printer) {
    return std::make_unique<PrinterTarget>(printer);
}

}  // namespace printsystem
