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
    // A queue's instance ("queue/instance") prints on the queue itself.
    const QByteArray uri = "ipp://localhost/printers/" +
                           QUrl::toPercentEncoding(queue.section(QLatin1Char('/'), 0, 0));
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

class PrinterTarget : public PageDrawing::Target {
public:
    explicit PrinterTarget(QPrinter& printer) : m_printer(printer) {}

    void open(const ReportLayout& layout) override { m_layout = &layout; }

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
        if (complete) return printsystem::endJob(m_painter, m_printer);
        if (!m_painter.isActive()) return {};
        m_printer.abort();
        m_painter.end();
        if (toFile(m_printer)) QFile::remove(m_printer.outputFileName());
        return {};
    }

private:
    QPrinter& m_printer;
    const ReportLayout* m_layout = nullptr;
    QPainter m_painter;
    std::unique_ptr<PagePainter> m_pages;
};

}  // namespace

std::unique_ptr<PageDrawing::Target> target(QPrinter& printer) {
    return std::make_unique<PrinterTarget>(printer);
}

}  // namespace printsystem
