// tovek-db import-csv and export-csv: the register's tables as CSV files (see Csv.cpp), one
// record per line after a header line of field names, with the locale-free texts of
// fieldvalue::portableText(): numbers with ".", dates as YYYY-MM-DD.
#include "Alias.h"
#include "BulkWriter.h"
#include "Command.h"
#include "Csv.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "Database.h"
#include "FieldValue.h"
#include "Output.h"
#include "Progress.h"
#include "RecordStream.h"
#include "TableFile.h"
#include "TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

#include <sys/stat.h>

using textencoding::Encoding;

namespace {

// From this many records, or from a file of this size on, an import builds the search keys
// after the records.
constexpr qint64 kLargeImport = 100000;
constexpr qsizetype kLargeFile = 32 << 20;

QCommandLineOption encodingOption() {
    return QCommandLineOption(QStringLiteral("encoding"),
                              QStringLiteral("The file's encoding: utf-8 (the default) or cp1254, "
                                             "the Turkish code page of older programs."),
                              QStringLiteral("utf-8|cp1254"), QStringLiteral("utf-8"));
}

Encoding encodingOf(const QCommandLineParser& parser) {
    const QString name = parser.value(QStringLiteral("encoding"));
    if (const std::optional<Encoding> e = textencoding::named(name)) return *e;
    throw UsageError(
        QStringLiteral("--encoding: unknown encoding '%1' (use utf-8 or cp1254)").arg(name));
}

// What an export found that the program itself cannot store: the first such value, and per
// field how many there are.
struct Replaced {
    QString first;
    std::vector<qint64> perField;
    qint64 total = 0;
};

// A record for messages: its place in the table and its Kod (kod: the field's index, or -1).
QString recordName(qint64 number, const RecordStream& records, int kod, const RecordCursor& r) {
    const QString text =
        kod >= 0 ? fieldvalue::portableText(records.fields()[std::size_t(kod)], r.value(kod))
                 : QString();
    return text.isEmpty() ? QStringLiteral("record %1 (no Kod)").arg(number)
                          : QStringLiteral("record %1 (Kod %2)").arg(number).arg(text);
}

// Writes the records of an open table as CSV to sink (nothing is written when sink is empty,
// which only checks the values), showing progress; returns how many there are. Each value is
// written so that import-csv gives it back; one that has no such text is replaced by the nearest
// that imports and counted in replaced, or, without lossy, refused before anything is written.
qint64 exportRecords(RecordStream& records, Encoding encoding, bool lossy, Replaced& replaced,
                     const std::function<void(const QByteArray&)>& sink, Progress& progress) {
    constexpr qsizetype kChunk = 1 << 16;
    QByteArray buffer;
    const auto flush = [&](bool last) {
        if (sink && (last || buffer.size() >= kChunk)) {
            sink(buffer);
            buffer.clear();
        }
    };
    const FieldDefs& fields = records.fields();
    QStringList names;
    std::vector<int> all;
    int kod = -1;
    for (const FieldDef& f : fields) {
        if (f.name.compare(QLatin1String("Kod"), Qt::CaseInsensitive) == 0) kod = int(all.size());
        all.push_back(int(all.size()));
        names << f.name;
    }
    if (sink) buffer += textencoding::encode(csv::line(names), encoding);

    replaced = Replaced{QString(), std::vector<qint64>(fields.size(), 0), 0};
    csvexport::StoredBytes storedBytes(records.fileName());
    qint64 count = 0;
    progress.begin(sink ? QStringLiteral("exporting") : QStringLiteral("checking"),
                   records.knownCount());
    QByteArray line;
    records.forEach(all, [&](const RecordCursor& r) {
        progress.advance(count++);
        line.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) line += ',';
            const FieldDef& def = fields[i];
            if (r.isText(int(i)) ? csvexport::appendPlain(def, r.text(int(i)), encoding, line)
                                 : r.isNull(int(i)))
                continue;
            // A search field is read as the program's long walks read it, as text.
            const std::string_view asText = def.searchKey ? r.text(int(i)) : std::string_view();
            const QVariant value =
                def.searchKey ? QVariant(QString::fromUtf8(asText.data(), qsizetype(asText.size())))
                              : r.value(int(i));
            const bool replacementIsStored = value.typeId() == QMetaType::QString &&
                                             value.toString().contains(QChar(0xFFFD)) &&
                                             storedBytes.holds(def.name, value.toString());
            const csvexport::Text text =
                csvexport::textOf(def, value, encoding, replacementIsStored);
            if (!text.fault.isEmpty()) {
                if (replaced.first.isEmpty())
                    replaced.first =
                        QStringLiteral("%1, field '%2': %3")
                            .arg(recordName(count, records, kod, r), def.name, text.fault);
                ++replaced.perField[i];
                ++replaced.total;
            }
            line += textencoding::encode(csv::quoted(text.text), encoding);
        }
        if (replaced.total > 0 && !lossy) return false;
        if (sink) {
            buffer += line;
            buffer += "\r\n";
            flush(false);
        }
        return true;
    });
    if (replaced.total > 0 && !lossy)
        throw Error(QStringLiteral("%1; nothing was exported (--lossy replaces such values)")
                        .arg(replaced.first));
    flush(true);
    return count;
}

// "replaced 3 values that import-csv could not give back: 2 in 'Soyadi', 1 in 'Sno'".
QString replacedSummary(const RecordStream& records, const Replaced& replaced) {
    QStringList parts;
    for (std::size_t i = 0; i < replaced.perField.size(); ++i)
        if (replaced.perField[i] > 0)
            parts << QStringLiteral("%1 in '%2'")
                         .arg(replaced.perField[i])
                         .arg(records.fields()[i].name);
    return QStringLiteral("replaced %1 value%2 that cannot be exported as stored (first %3): %4")
        .arg(replaced.total)
        .arg(replaced.total == 1 ? "" : "s", replaced.first, parts.join(QLatin1String(", ")));
}

// The register holds personal data, and so does its export: read and write for its owner alone,
// less what the umask takes away.
QFile::Permissions ownerOnly() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFile::Permissions permissions;
    if (!(mask & S_IRUSR)) permissions |= QFile::ReadOwner | QFile::ReadUser;
    if (!(mask & S_IWUSR)) permissions |= QFile::WriteOwner | QFile::WriteUser;
    return permissions;
}

}  // namespace

int runImportCsv(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption encoding = encodingOption();
    const QCommandLineOption truncate(
        QStringLiteral("truncate"),
        QStringLiteral("Cuts a text longer than its field to the field's size and counts the "
                       "values cut, instead of refusing the file."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("With --encoding cp1254, reads the file so even when it looks like UTF-8."));
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(encoding);
    parser.addOption(truncate);
    parser.addOption(force);
    parser.addOption(database);
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("TABLE"),
                                 QStringLiteral("The table: TakipData.DB or SucData.db."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The CSV file to read."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("import-csv")), arguments, 2, 2))
        return 0;

    const QString table = database::tableName(parser.positionalArguments().at(0));
    const FieldDefs& fields = database::fieldsOf(table);
    const QString fileName = parser.positionalArguments().at(1);
    const Encoding enc = encodingOf(parser);

    CsvImport import(fileName, fields, enc, {parser.isSet(truncate), parser.isSet(force)});
    import.readHeader();
    // Every value is checked before anything is written to table files. A server's transaction
    // keeps what the import wrote from every other client until the commit and drops it on an
    // error, so there the records are checked as they go, in one reading of the file.
    const bool onServer =
        alias::target(parser.value(database), QString()).kind == alias::Target::Kind::Server;
    Progress progress(parser.isSet(quiet));
    qint64 done = 0;
    qint64 total = 0;
    if (!onServer) {
        progress.begin(QStringLiteral("checking"), 0);
        total = import.forEachRow([&](int, const Row&) { progress.advance(++done); });
    }
    progress.begin(QStringLiteral("importing"), total);
    done = 0;
    // The search keys of a large file are built once at the end, not record by record.
    const bool large = onServer ? QFileInfo(fileName).size() >= kLargeFile : total >= kLargeImport;
    const std::unique_ptr<bulk::Writer> writer =
        bulk::open(parser.value(database), table, /*withKeys=*/!large);
    const qint64 count = import.forEachRow([&](int, const Row& row) {
        writer->append(row);
        progress.advance(++done);
    });
    progress.note(QStringLiteral("saving"));
    writer->commit();
    output::line(QStringLiteral("imported %1 records into %2").arg(count).arg(writer->place()));
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (const qint64 cut = import.cutValues()[i]; cut > 0)
            output::line(QStringLiteral("cut %1 value%2 of field '%3' to its size of %4")
                             .arg(cut)
                             .arg(cut == 1 ? "" : "s", fields[i].name)
                             .arg(fields[i].size));
    return 0;
}

int runExportCsv(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption encoding = encodingOption();
    const QCommandLineOption lossy(
        QStringLiteral("lossy"),
        QStringLiteral("Writes a value that the program cannot store (written by another tool) "
                       "as the nearest one that imports, and counts them, instead of refusing."));
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(encoding);
    parser.addOption(lossy);
    parser.addOption(database);
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("TABLE"),
                                 QStringLiteral("The table: TakipData.DB or SucData.db."));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The CSV file to write (default: the standard output)."),
        QStringLiteral("[FILE]"));
    if (!parseArguments(parser, *findCommand(QStringLiteral("export-csv")), arguments, 1, 2))
        return 0;
    database::readOnlyWhereUnwritable();

    const QStringList positional = parser.positionalArguments();
    const Encoding enc = encodingOf(parser);
    RecordStream records(parser.value(database), database::tableName(positional.at(0)));
    records.open();

    const bool replace = parser.isSet(lossy);
    Replaced replaced;
    // Records written to the terminal would run into the bar.
    const bool toTerminal = positional.size() < 2 && output::outputIsTerminal();
    Progress progress(parser.isSet(quiet) || toTerminal);
    if (positional.size() < 2) {
        // The standard output cannot be taken back: check the values before writing any.
        if (!replace) exportRecords(records, enc, false, replaced, {}, progress);
        exportRecords(
            records, enc, replace, replaced, [](const QByteArray& bytes) { output::write(bytes); },
            progress);
        if (replaced.total > 0)
            output::error(QStringLiteral("note: ") + replacedSummary(records, replaced));
        return 0;
    }
    const QString fileName = positional.at(1);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly()))
        throw Error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    const qint64 count = exportRecords(
        records, enc, replace, replaced,
        [&](const QByteArray& bytes) {
            if (file.write(bytes) != bytes.size())
                throw Error(
                    QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
        },
        progress);
    progress.note(QStringLiteral("saving"));
    if (!file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    output::line(QStringLiteral("exported %1 records from %2 to %3")
                     .arg(count)
                     .arg(records.fileName(), fileName));
    if (replaced.total > 0) output::line(replacedSummary(records, replaced));
    return 0;
}
