// tovek-db import-csv and export-csv: the register's tables as CSV files (see Csv.cpp), one
// record per line after a header line of field names, with the locale-free texts of
// fieldvalue::portableText(): numbers with ".", dates as YYYY-MM-DD.
#include "Command.h"
#include "Csv.h"
#include "CsvImport.h"
#include "Database.h"
#include "FieldValue.h"
#include "Output.h"
#include "TableFile.h"
#include "TextEncoding.h"

#include <QFile>
#include <QSaveFile>

#include <functional>

using textencoding::Encoding;

namespace {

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

// Writes the records of an open table as CSV to sink (nothing is written when sink is empty,
// which only checks that every value can be encoded); returns how many there are.
qint64 exportRecords(Table& table, Encoding encoding,
                     const std::function<void(const QByteArray&)>& sink) {
    constexpr qsizetype kChunk = 1 << 16;
    QByteArray buffer;
    const auto put = [&](const QString& text, bool last) {
        if (!sink) return;
        buffer += textencoding::encode(text, encoding);
        if (last || buffer.size() >= kChunk) {
            sink(buffer);
            buffer.clear();
        }
    };
    QStringList values;
    for (const auto& f : table.fields()) values << f->fieldName();
    put(csv::line(values), false);

    qint64 count = 0;
    table.disableControls();
    for (table.first(); !table.eof(); table.next()) {
        ++count;
        values.clear();
        for (const auto& f : table.fields()) {
            const QString text = fieldvalue::portableText(f->def(), f->value());
            if (!textencoding::canEncode(text, encoding))
                throw Error(
                    QStringLiteral("record %1, field '%2': '%3' holds a character that %4 cannot "
                                   "encode; nothing was exported")
                        .arg(count)
                        .arg(f->fieldName(), text,
                             encoding == Encoding::Cp1254 ? QStringLiteral("code page 1254")
                                                          : QStringLiteral("UTF-8")));
            values << text;
        }
        put(csv::line(values), false);
    }
    table.enableControls();
    put(QString(), true);
    return count;
}

}  // namespace

int runImportCsv(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption encoding = encodingOption();
    const QCommandLineOption database = databaseOption();
    parser.addOption(encoding);
    parser.addOption(database);
    parser.addPositionalArgument(QStringLiteral("TABLE"),
                                 QStringLiteral("The table: TakipData.DB or SucData.db."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The CSV file to read."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("import-csv")), arguments, 2, 2))
        return 0;

    const QString table = database::tableName(parser.positionalArguments().at(0));
    const FieldDefs& fields = database::fieldsOf(table);
    const QString fileName = parser.positionalArguments().at(1);
    const Encoding enc = encodingOf(parser);
    const QString path = database::tablePath(database::directory(parser.value(database)), table);

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    file.close();

    CsvImport import(fileName, std::move(data), fields, enc);
    import.readHeader();
    import.forEachRow({});  // every value is checked before anything is written
    tablefile::Writer writer(path, fields);
    const qint64 count = import.forEachRow([&](int, const Row& row) { writer.append(row); });
    writer.commit();
    output::line(QStringLiteral("imported %1 records into %2").arg(count).arg(path));
    return 0;
}

int runExportCsv(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption encoding = encodingOption();
    const QCommandLineOption database = databaseOption();
    parser.addOption(encoding);
    parser.addOption(database);
    parser.addPositionalArgument(QStringLiteral("TABLE"),
                                 QStringLiteral("The table: TakipData.DB or SucData.db."));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The CSV file to write (default: the standard output)."),
        QStringLiteral("[FILE]"));
    if (!parseArguments(parser, *findCommand(QStringLiteral("export-csv")), arguments, 1, 2))
        return 0;

    const QStringList positional = parser.positionalArguments();
    const Encoding enc = encodingOf(parser);
    const std::unique_ptr<Table> table =
        database::makeTable(parser.value(database), positional.at(0));
    table->open();

    if (positional.size() < 2) {
        // The standard output cannot be taken back: check the values before writing any.
        if (enc != Encoding::Utf8) exportRecords(*table, enc, {});
        exportRecords(*table, enc, [](const QByteArray& bytes) { output::write(bytes); });
        return 0;
    }
    const QString fileName = positional.at(1);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    const qint64 count = exportRecords(*table, enc, [&](const QByteArray& bytes) {
        if (file.write(bytes) != bytes.size())
            throw Error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    });
    if (!file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    output::line(QStringLiteral("exported %1 records from %2 to %3")
                     .arg(count)
                     .arg(table->fileName(), fileName));
    return 0;
}
