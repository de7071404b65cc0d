// tovek-db report: the program's list and card reports, composed by the report engine straight
// into a PDF file or onto a queue of the print system. Built into the report program, which the
// tool runs for this command alone, so that no other command loads the GUI libraries.
#include "CardReport.h"
#include "Command.h"
#include "Database.h"
#include "ListReport.h"
#include "Output.h"
#include "Progress.h"
#include "ReportOptions.h"
#include "TableDefs.h"

#include <QCoreApplication>
#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <optional>

namespace {

constexpr int kMostCopies = 999;

// The record table as the report reads it: its records, those that pass filter when there is
// one.
std::unique_ptr<Table> openRecords(const QString& databaseName,
                                   const std::optional<QString>& filter) {
    std::unique_ptr<Table> table =
        database::makeTable(databaseName, QLatin1String(tables::kRecordTable));
    // The report reads the records once, from the top: opened so, the table reads no folded
    // keys and no list of every row id into memory, and its filter still ignores case, through
    // the file's own index.
    const bool ignoreCase = table->caseInsensitiveFilter();
    table->setCaseInsensitiveFilter(false);
    table->setIdsAhead(false);
    table->open();
    table->setCaseInsensitiveFilter(ignoreCase);
    if (filter) {
        table->setFilter(*filter);
        table->setFiltered(true);
    }
    return table;
}

QString pagesText(int pages) {
    return QStringLiteral("%1 %2").arg(pages).arg(pages == 1 ? QStringLiteral("page")
                                                             : QStringLiteral("pages"));
}

// How the report goes to the print system.
struct PrintOrder {
    QString queue;  // empty for the default queue
    QPageRanges pages;
    int copies = 1;
};

// Prints report on the queue of order; returns the line that tells what was sent.
QString print(Report& report, const PrintOrder& order) {
    const QString queue = order.queue.isEmpty() ? QPrinterInfo::defaultPrinterName() : order.queue;
    if (queue.isEmpty())
        throw Error(QStringLiteral("cannot print: the print system has no default queue"));
    const auto refused = [&](const QString& reason) {
        return Error(QStringLiteral("cannot print on %1: %2").arg(queue, reason));
    };
    // Never another queue in place of one that is not there.
    if (!QPrinterInfo::availablePrinterNames().contains(queue))
        throw refused(QStringLiteral("yazıcı bulunamadı"));
    QPrinter& printer = report.printer();
    printer.setPrinterName(queue);
    printer.setCopyCount(order.copies);
    printer.setCollateCopies(true);
    Report::Printed printed;
    try {
        printed = report.print(order.pages);
    } catch (const Error& e) {
        throw refused(e.message());
    }
    if (printed.sent == 0)
        throw Error(QStringLiteral("nothing to print: the report has %1, none of them in %2")
                        .arg(pagesText(printed.composed), order.pages.toString()));
    return QStringLiteral("sent %1 to %2").arg(pagesText(printed.sent), queue);
}

}  // namespace

int runReport(const QStringList& arguments) {
    QCommandLineParser parser;
    const ReportOptions options;
    if (!parseReportArguments(parser, options, arguments)) return 0;
    database::readOnlyWhereUnwritable();

    const QString kind = parser.positionalArguments().first();
    if (kind != QLatin1String("list") && kind != QLatin1String("card"))
        throw UsageError(QStringLiteral("report: unknown report '%1' (list or card)").arg(kind));
    const bool toPrinter = parser.isSet(options.printer);
    if (parser.isSet(options.pdf) == toPrinter)
        throw UsageError(
            QStringLiteral("report: either --pdf FILE or --printer [QUEUE] is required"));
    if (!toPrinter && (parser.isSet(options.pages) || parser.isSet(options.copies)))
        throw UsageError(QStringLiteral("report: --pages and --copies are for --printer"));
    const bool list = kind == QLatin1String("list");
    if (list && parser.isSet(options.record))
        throw UsageError(QStringLiteral("report: --record is for the card"));
    if (!list && parser.isSet(options.filter))
        throw UsageError(QStringLiteral("report: --filter is for the list"));
    if (!list && !parser.isSet(options.record))
        throw UsageError(QStringLiteral("report: --record KOD is required for the card"));
    PrintOrder order;
    order.queue = parser.value(options.printer);
    if (parser.isSet(options.pages)) {
        order.pages = QPageRanges::fromString(parser.value(options.pages));
        if (order.pages.isEmpty())
            throw UsageError(QStringLiteral("--pages: '%1' is not a list of pages such as 2,4-6")
                                 .arg(parser.value(options.pages)));
    }
    if (parser.isSet(options.copies)) {
        const qint64 copies = numberOption(parser, QStringLiteral("copies"), 1);
        if (copies > kMostCopies)
            throw UsageError(QStringLiteral("--copies: at most %1").arg(kMostCopies));
        order.copies = int(copies);
    }
    const qint64 kod = list ? 0 : numberOption(parser, QStringLiteral("record"), 1);

    std::optional<QString> filter;
    if (!list)
        filter = QStringLiteral("[Kod]='%1'").arg(kod);
    else if (parser.isSet(options.filter))
        filter = parser.value(options.filter);
    const std::unique_ptr<Table> table = openRecords(parser.value(options.database), filter);
    std::unique_ptr<Report> report;
    if (list) {
        report = std::make_unique<ListReport>(*table);
    } else {
        if (table->isEmpty()) throw Error(QStringLiteral("no record with Kod %1").arg(kod));
        report = std::make_unique<CardReport>(*table);
    }
    if (toPrinter) {
        output::line(print(*report, order));
    } else {
        const QString path = parser.value(options.pdf);
        // Only the list is long enough to show its progress; a card is one record.
        Progress progress(parser.isSet(options.quiet) || !list);
        const qint64 total = table->recordCount();
        progress.begin(QStringLiteral("composing"), total);
        const int pages = report->exportPdf(
            path, [&](int done) { progress.advance(std::min<qint64>(done, total)); });
        output::line(QStringLiteral("wrote %1 to %2").arg(pagesText(pages), path));
    }
    return 0;
}
