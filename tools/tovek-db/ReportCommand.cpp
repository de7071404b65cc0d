// tovek-db report: the program's list and card reports, composed by the report engine straight
// into a PDF file.
#include "CardReport.h"
#include "Command.h"
#include "Database.h"
#include "ListReport.h"
#include "Output.h"
#include "Progress.h"
#include "TableDefs.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

int writeList(const QString& databaseName, const QString* filter, const QString& path, bool quiet) {
    const std::unique_ptr<Table> table =
        database::makeTable(databaseName, QLatin1String(tables::kRecordTable));
    if (filter) {
        table->setFilter(*filter);
        table->setFiltered(true);
    }
    table->open();
    ListReport report(*table);
    Progress progress(quiet);
    const qint64 total = table->recordCount();
    progress.begin(QStringLiteral("composing"), total);
    return report.exportPdf(path,
                            [&](int done) { progress.advance(std::min<qint64>(done, total)); });
}

int writeCard(const QString& databaseName, qint64 kod, const QString& path) {
    const std::unique_ptr<Table> table =
        database::makeTable(databaseName, QLatin1String(tables::kRecordTable));
    table->setFilter(QStringLiteral("[Kod]='%1'").arg(kod));
    table->setFiltered(true);
    table->open();
    if (table->isEmpty()) throw Error(QStringLiteral("no record with Kod %1").arg(kod));
    CardReport report(*table);
    return report.exportPdf(path);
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
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(filterOption);
    parser.addOption(recordOption);
    parser.addOption(pdfOption);
    parser.addOption(database);
    parser.addOption(quiet);
    if (!parseArguments(parser, *findCommand(QStringLiteral("report")), arguments, 1, 1)) return 0;
    database::readOnlyWhereUnwritable();

    const QString kind = parser.positionalArguments().first();
    if (kind != QLatin1String("list") && kind != QLatin1String("card"))
        throw UsageError(QStringLiteral("report: unknown report '%1' (list or card)").arg(kind));
    if (!parser.isSet(pdfOption))
        throw UsageError(QStringLiteral("report: --pdf FILE is required"));
    const bool list = kind == QLatin1String("list");
    if (list && parser.isSet(recordOption))
        throw UsageError(QStringLiteral("report: --record is for the card"));
    if (!list && parser.isSet(filterOption))
        throw UsageError(QStringLiteral("report: --filter is for the list"));
    if (!list && !parser.isSet(recordOption))
        throw UsageError(QStringLiteral("report: --record KOD is required for the card"));
    const qint64 kod = list ? 0 : numberOption(parser, QStringLiteral("record"), 1);
    const QString path = parser.value(pdfOption);
    const QString databaseName = parser.value(database);
    const QString filter = parser.value(filterOption);
    const bool filtered = parser.isSet(filterOption);

    const int pages =
        list ? writeList(databaseName, filtered ? &filter : nullptr, path, parser.isSet(quiet))
             : writeCard(databaseName, kod, path);
    output::line(QStringLiteral("wrote %1 %2 to %3")
                     .arg(pages)
                     .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"), path));
    return 0;
}
