// tovek-db import-csv and export-csv: the register's tables as CSV files (see Csv.cpp), one
// record per line after a header line of field names, with the locale-free texts of
// fieldvalue::portableText(): numbers with ".", dates as YYYY-MM-DD.
#include "Command.h"
#include "Csv.h"
#include "Database.h"
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "Output.h"
#include "TableFile.h"
#include "TextEncoding.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <functional>

using textencoding::Encoding;

namespace {

const char* const kNotUtf8 = "not valid UTF-8; use --encoding cp1254 for files from older programs";

// "1 value", "3 values".
QString counted(qsizetype n, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(noun), n == 1 ? "" : "s");
}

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

// Reads a CSV file into rows of a table, checking every value. Errors name the file, the line
// where the record starts and the field.
class CsvImport {
public:
    CsvImport(QString fileName, const QByteArray& data, const FieldDefs& fields, Encoding encoding)
        : m_fileName(std::move(fileName)), m_data(data), m_fields(fields), m_encoding(encoding) {}

    // Reads the header line: which field each column holds.
    void readHeader() {
        csv::Reader reader(m_data);
        csv::Record header;
        try {
            if (!reader.next(header))
                throw Error(
                    QStringLiteral("%1: the file is empty; its first line must name the fields")
                        .arg(m_fileName));
        } catch (const csv::SyntaxError& e) {
            throw Error(
                QStringLiteral("%1:%2: header: %3").arg(m_fileName).arg(e.line).arg(e.message));
        }
        for (std::size_t column = 0; column < header.cells.size(); ++column) {
            QString name;
            if (!textencoding::decode(header.cells[column], m_encoding, &name))
                throw Error(QStringLiteral("%1:%2: header: %3")
                                .arg(m_fileName)
                                .arg(header.line)
                                .arg(QLatin1String(kNotUtf8)));
            name = name.trimmed();
            if (name.isEmpty())
                throw Error(QStringLiteral("%1:%2: column %3 of the header names no field")
                                .arg(m_fileName)
                                .arg(header.line)
                                .arg(column + 1));
            int field = -1;
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) field = int(i);
            if (field < 0)
                throw Error(QStringLiteral("%1:%2: the header names the unknown field '%3'")
                                .arg(m_fileName)
                                .arg(header.line)
                                .arg(name));
            if (std::find(m_columns.begin(), m_columns.end(), field) != m_columns.end())
                throw Error(QStringLiteral("%1:%2: the header names the field '%3' twice")
                                .arg(m_fileName)
                                .arg(header.line)
                                .arg(m_fields[field].name));
            m_columns.push_back(field);
        }
    }

    // Reads every record after the header, calling sink with each (when given) in the file's
    // order; returns how many there are.
    qint64 forEachRow(const std::function<void(int line, const Row&)>& sink) {
        csv::Reader reader(m_data);
        csv::Record record;
        Row row(m_fields.size());
        QHash<qint64, int> numbers;  // record numbers given in the file, and their lines
        qint64 count = 0;
        bool header = true;
        for (;;) {
            try {
                if (!reader.next(record)) break;
            } catch (const csv::SyntaxError& e) {
                throw failure(e.line, header ? -1 : e.cell, e.message);
            }
            if (std::exchange(header, false)) continue;
            if (record.cells.size() != m_columns.size())
                throw Error(QStringLiteral("%1:%2: the record has %3 but the header names %4")
                                .arg(m_fileName)
                                .arg(record.line)
                                .arg(counted(qsizetype(record.cells.size()), "value"),
                                     counted(qsizetype(m_columns.size()), "field")));
            std::fill(row.begin(), row.end(), QVariant());
            QString text;
            for (std::size_t column = 0; column < m_columns.size(); ++column) {
                const FieldDef& def = m_fields[m_columns[column]];
                if (!textencoding::decode(record.cells[column], m_encoding, &text))
                    throw failure(record.line, int(column), QLatin1String(kNotUtf8));
                QVariant value;
                try {
                    value = fieldvalue::fromPortableText(def, text);
                } catch (const EDatabaseError& e) {
                    throw failure(record.line, int(column), e.message());
                }
                if (def.kind == FieldKind::AutoInc && !value.isNull()) {
                    const auto seen = numbers.constFind(value.toLongLong());
                    if (seen != numbers.constEnd())
                        throw failure(
                            record.line, int(column),
                            QStringLiteral("record number %1 is given twice (also on line %2)")
                                .arg(value.toLongLong())
                                .arg(seen.value()));
                    numbers.insert(value.toLongLong(), record.line);
                }
                row[m_columns[column]] = std::move(value);
            }
            if (sink) {
                try {
                    sink(record.line, row);
                } catch (const EDatabaseError& e) {
                    throw Error(QStringLiteral("%1:%2: %3")
                                    .arg(m_fileName)
                                    .arg(record.line)
                                    .arg(e.message()));
                }
            }
            ++count;
        }
        return count;
    }

private:
    // An error in the value at column of the record starting at line (column -1: the header).
    Error failure(int line, int column, const QString& message) const {
        QString where = QStringLiteral("header");
        if (column >= 0 && std::size_t(column) < m_columns.size())
            where = QStringLiteral("field '%1'").arg(m_fields[m_columns[column]].name);
        else if (column >= 0)
            where = QStringLiteral("value %1").arg(column + 1);
        return Error(QStringLiteral("%1:%2: %3: %4").arg(m_fileName).arg(line).arg(where, message));
    }

    QString m_fileName;
    const QByteArray& m_data;
    const FieldDefs& m_fields;
    Encoding m_encoding;
    std::vector<int> m_columns;  // per column of the file, the index of its field
};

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
    if (enc == Encoding::Utf8 && data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);

    CsvImport import(fileName, data, fields, enc);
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
