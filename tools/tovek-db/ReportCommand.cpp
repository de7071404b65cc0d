// tovek-db report: the program's list and card reports, composed by the report engine straight
// into a PDF file or onto a queue of the print system.
#include "CardReport.h"
#include "Command.h"
#include "Database.h"
#include "ListReport.h"
#include "Output.h"
#include "Progress.h"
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
    // The report reads the records once: opened so, the table reads no folded keys into memory,
    // and its filter still ignores case, through the file's own index.
    const bool ignoreCase = table->caseInsensitiveFilter();
    table->setCaseInsensitiveFilter(false);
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

// --printer takes the next word as its queue, unless that word is the only one that is no
// option (the report's name); alone it means the default queue. The parser knows no option
// whose value may be left out, so the word is joined to the option ("--printer=QUEUE",
// "--printer=" for the default) before parsing. withValue names the options that take a value.
QStringList joinPrinterQueue(QStringList arguments, const QStringList& withValue) {
    QList<qsizetype> words;  // where the positional arguments are
    qsizetype printerAt = -1;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            for (++i; i < arguments.size(); ++i) words << i;
        } else if (a == QLatin1String("--printer")) {
            printerAt = i;
        } else if (a.startsWith(QLatin1Char('-'))) {
            if (a.startsWith(QLatin1String("--")) && withValue.contains(a.mid(2))) ++i;
        } else {
            words << i;
        }
    }
    if (printerAt < 0) return arguments;
    const bool queueNamed = words.contains(printerAt + 1) && words.size() > 1;
    arguments[printerAt] = QStringLiteral("--printer=");
    if (queueNamed) arguments[printerAt] += arguments.takeAt(printerAt + 1);
    return arguments;
}

}  // namespace

int runReport(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption filterOption(
        QStringLiteral("filter"),
        QStringLiteral("list: only the records that pass the filter, e.g. \"[Soyadi]='ka*'\"."),
        QStringLiteral("EXPR"));
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("card: the Kod of the record to print."),
                                          QStringLiteral("KOD"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"),
                                       QStringLiteral("The PDF file to write (replaced)."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption printerOption(
        QStringLiteral("printer"),
        QStringLiteral("Prints on the print system's queue QUEUE, or on its default queue when "
                       "no QUEUE follows."),
        QStringLiteral("QUEUE"));
    const QCommandLineOption pagesOption(
        QStringLiteral("pages"),
        QStringLiteral("With --printer: only these pages, each once, e.g. \"2,4-6\"."),
        QStringLiteral("LIST"));
    const QCommandLineOption copiesOption(QStringLiteral("copies"),
                                          QStringLiteral("With --printer: N collated copies."),
                                          QStringLiteral("N"));
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    for (const QCommandLineOption& option : {filterOption, recordOption, pdfOption, printerOption,
                                             pagesOption, copiesOption, database, quiet})
        parser.addOption(option);
    const QStringList withValue{QStringLiteral("filter"), QStringLiteral("record"),
                                QStringLiteral("pdf"),    QStringLiteral("pages"),
                                QStringLiteral("copies"), database.names().first()};
    if (!parseArguments(parser, *findCommand(QStringLiteral("report")),
                        joinPrinterQueue(arguments, withValue), 1, 1))
        return 0;
    database::readOnlyWhereUnwritable();

    const QString kind = parser.positionalArguments().first();
    if (kind != QLatin1String("list") && kind != QLatin1String("card"))
        throw UsageError(QStringLiteral("report: unknown report '%1' (list or card)").arg(kind));
    const bool toPrinter = parser.isSet(printerOption);
    if (parser.isSet(pdfOption) == toPrinter)
        throw UsageError(
            QStringLiteral("report: either --pdf FILE or --printer [QUEUE] is required"));
    if (!toPrinter && (parser.isSet(pagesOption) || parser.isSet(copiesOption)))
        throw UsageError(QStringLiteral("report: --pages and --copies are for --printer"));
    const bool list = kind == QLatin1String("list");
    if (list && parser.isSet(recordOption))
        throw UsageError(QStringLiteral("report: --record is for the card"));
    if (!list && parser.isSet(filterOption))
        throw UsageError(QStringLiteral("report: --filter is for the list"));
    if (!list && !parser.isSet(recordOption))
        throw UsageError(QStringLiteral("report: --record KOD is required for the card"));
    PrintOrder order;
    order.queue = parser.value(printerOption);
    if (parser.isSet(pagesOption)) {
        order.pages = QPageRanges::fromString(parser.value(pagesOption));
        if (order.pages.isEmpty())
            throw UsageError(QStringLiteral("--pages: '%1' is not a list of pages such as 2,4-6")
                                 .arg(parser.value(pagesOption)));
    }
    if (parser.isSet(copiesOption)) {
        const qint64 copies = numberOption(parser, QStringLiteral("copies"), 1);
        if (copies > kMostCopies)
            throw UsageError(QStringLiteral("--copies: at most %1").arg(kMostCopies));
        order.copies = int(copies);
    }
    const qint64 kod = list ? 0 : numberOption(parser, QStringLiteral("record"), 1);

    std::optional<QString> filter;
    if (!list)
        filter = QStringLiteral("[Kod]='%1'").arg(kod);
    else if (parser.isSet(filterOption))
        filter = parser.value(filterOption);
    const std::unique_ptr<Table> table = openRecords(parser.value(database), filter);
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
        const QString path = parser.value(pdfOption);
        // Only the list is long enough to show its progress; a card is one record.
        Progress progress(parser.isSet(quiet) || !list);
        const qint64 total = table->recordCount();
        progress.begin(QStringLiteral("composing"), total);
        const int pages = report->exportPdf(
            path, [&](int done) { progress.advance(std::min<qint64>(done, total)); });
        output::line(QStringLiteral("wrote %1 to %2").arg(pagesText(pages), path));
    }
    return 0;
}
