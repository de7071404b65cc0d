/*
 * Puts one definition out as a PDF or on a printer, with a new layout for each output. The printer
 * is made at first use and kept, so its set-up carries over between prints. print() still restores
 * the paper and full page each time.
 */
#include "Report.h"

#include "Error.h"
#include "PrintJob.h"
#include "PrintSystem.h"
#include "ReportLayout.h"
#include "ReportPdf.h"

#include <QPageLayout>
#include <QPrinter>

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

std::shared_ptr<const ReportLayout> Report::prepare() const {
    return std::make_shared<const ReportLayout>(m_definition);
}

QPrinter& Report::printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // keepPaper() calls printer() again, so m_printer must be set by now or the two would
        // recurse without end.
        keepPaper();
        m_printer->setFullPage(true);
        m_printer->setDocName(m_definition.title);
    }
    return *m_printer;
}

bool Report::keepPaper() {
    QPrinter& printer = this->printer();
    const PageSetup& page = m_definition.page;
    const QPageSize paper(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter,
                          QString(), QPageSize::FuzzyMatch);
    const QPageLayout layout = printer.pageLayout();
    // A4 turned to landscape matches in size but not in orientation, so it is set back.
    if (layout.pageSize().isEquivalentTo(paper) && layout.orientation() == QPageLayout::Portrait)
        return false;
    printer.setPageSize(paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    return true;
}

int Report::exportPdf(const QString& path, const std::function<void(int records)>& progress) const {
    return reportpdf::compose(prepare(), path, progress);
}

Report::Printed Report::print(const QPageRanges& pages) {
    QPrinter& printer = this->printer();
    if (!printsystem::printerThere(printer)) throw Error(QStringLiteral("yazıcı bulunamadı"));
    if (!printsystem::toFile(printer))
        if (const QString refusal = printsystem::queueRefusal(printer.printerName());
            !refusal.isEmpty())
            throw Error(refusal);
    keepPaper();
    printer.setFullPage(true);
    // Called even when pages overrides the result, because it also removes the page list the print
    // system would apply again.
    const QPageRanges chosen = printsystem::takePagesChosen(printer);
    PrintJob job(prepare(), printer, pages.isEmpty() ? chosen : pages);
    job.run();
    // Ended here rather than in the job's destructor, which would drop the reason for a failure.
    if (const QString failure = printsystem::endJob(job, printer); !failure.isEmpty())
        throw Error(failure);
    return {job.pagesDrawn(), job.pagesComposed()};
}
