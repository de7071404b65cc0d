// tovek-db demo: generated records for trying the program out and for measuring it.
#include "Command.h"
#include "Database.h"
#include "DemoData.h"
#include "FieldValue.h"
#include "Output.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QDate>

#include <cstdio>

namespace {

constexpr qint64 kProgressStep = 10000;

// "\rN / TOTAL records" on the standard error, when it is a terminal. A line that was begun
// is always ended, also when the load fails, so that an error message starts on its own line.
class Progress {
public:
    explicit Progress(qint64 total) : m_total(total), m_shown(output::errorIsTerminal()) {}
    ~Progress() {
        if (m_shown && m_begun) std::fputc('\n', stderr);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(qint64 done) {
        if (!m_shown || (done % kProgressStep != 0 && done != m_total)) return;
        std::fprintf(stderr, "\r%lld / %lld records", static_cast<long long>(done),
                     static_cast<long long>(m_total));
        std::fflush(stderr);
        m_begun = true;
    }

    // Adds a word on what follows the last record, which takes a while too.
    void note(const char* text) {
        if (!m_shown) return;
        std::fprintf(stderr, "%s", text);
        std::fflush(stderr);
        m_begun = true;
    }

private:
    qint64 m_total;
    bool m_shown;
    bool m_begun = false;
};

}  // namespace

int runDemo(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption recordsOption(QStringLiteral("records"),
                                           QStringLiteral("How many records to append."),
                                           QStringLiteral("N"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("The seed of the generated records (default: 1)."),
        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption database = databaseOption();
    parser.addOption(recordsOption);
    parser.addOption(seedOption);
    parser.addOption(database);
    if (!parseArguments(parser, *findCommand(QStringLiteral("demo")), arguments, 0, 0)) return 0;
    if (!parser.isSet(recordsOption))
        throw UsageError(QStringLiteral("demo: --records N is required"));
    const qint64 total = numberOption(parser, QStringLiteral("records"), 1);
    const qint64 seed = numberOption(parser, QStringLiteral("seed"), 0);

    const FieldDefs& fields = tables::recordFields();
    const QString path = database::tablePath(database::directory(parser.value(database)),
                                             QLatin1String(tables::kRecordTable));
    DemoRecordGenerator generator(static_cast<std::uint64_t>(seed));
    std::vector<QVariant> values;
    Row row(fields.size());
    Progress progress(total);
    tablefile::Writer writer(path, fields, /*withKeys=*/false);
    for (qint64 done = 1; done <= total; ++done) {
        generator.next(values);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QVariant& v = values[i];
            row[i] = v.typeId() == QMetaType::QDate ? fieldvalue::fromDate(v.toDate()) : v;
        }
        writer.append(row);
        progress.update(done);
    }
    progress.note(", making the search keys");
    writer.commit();
    output::line(QStringLiteral("appended %1 records to %2").arg(total).arg(path));
    return 0;
}
