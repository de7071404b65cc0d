// tovek-db demo: generated records for trying the program out and for measuring it.
#include "BulkWriter.h"
#include "Command.h"
#include "Database.h"
#include "DemoData.h"
#include "FieldValue.h"
#include "Output.h"
#include "Progress.h"
#include "TableDefs.h"

#include <QDate>

// Generates the records one by one and hands each to a bulk writer, so they are never all held
// here; a single commit() at the end finishes the work.
int runDemo(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption recordsOption(QStringLiteral("records"),
                                           QStringLiteral("How many records to append."),
                                           QStringLiteral("N"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("The seed of the generated records (default: 1)."),
        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(recordsOption);
    parser.addOption(seedOption);
    parser.addOption(database);
    parser.addOption(quiet);
    if (!parseArguments(parser, *findCommand(QStringLiteral("demo")), arguments, 0, 0)) return 0;
    // Unlike --seed, the number of records has no default, so a bare "demo" appends nothing.
    if (!parser.isSet(recordsOption))
        throw UsageError(QStringLiteral("demo: --records N is required"));
    const qint64 total = numberOption(parser, QStringLiteral("records"), 1);
    const qint64 seed = numberOption(parser, QStringLiteral("seed"), 0);

    const FieldDefs& fields = tables::recordFields();
    DemoRecordGenerator generator(static_cast<std::uint64_t>(seed));
    std::vector<QVariant> values;
    Row row(fields.size());
    Progress progress(parser.isSet(quiet));
    progress.begin(QStringLiteral("appending"), total);
    const std::unique_ptr<bulk::Writer> writer =
        bulk::open(parser.value(database), QLatin1String(tables::kRecordTable), /*withKeys=*/false);
    for (qint64 done = 1; done <= total; ++done) {
        generator.next(values);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QVariant& v = values[i];
            // Values and fields are matched by position, so the generator must deliver its values
            // in the order of tables::recordFields(). Dates arrive as QDate and are changed to the
            // form the rows use; everything else is passed on as it is.
            row[i] = v.typeId() == QMetaType::QDate ? fieldvalue::fromDate(v.toDate()) : v;
        }
        writer->append(row);
        progress.advance(done);
    }
    progress.note(QStringLiteral("making the search keys"));
    // Reached only when every record was appended; an exception in the loop leaves the function
    // without a commit. The line reporting success follows it, so a commit that throws is never
    // announced as done.
    writer->commit();
    output::line(QStringLiteral("appended %1 records to %2").arg(total).arg(writer->place()));
    return 0;
}
