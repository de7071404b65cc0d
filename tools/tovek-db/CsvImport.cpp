#include "CsvImport.h"

#include "Csv.h"
#include "EDatabaseError.h"
#include "FieldValue.h"

#include <QHash>

#include <algorithm>

using textencoding::Encoding;

namespace {

const char* const kNotUtf8 = "not valid UTF-8; use --encoding cp1254 for files from older programs";

// "1 value", "3 values".
QString counted(qsizetype n, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(noun), n == 1 ? "" : "s");
}

}  // namespace

CsvImport::CsvImport(QString fileName, QByteArray data, const FieldDefs& fields,
                     Encoding encoding)
    : m_fileName(std::move(fileName)), m_data(std::move(data)), m_fields(fields),
      m_encoding(encoding) {
    if (m_encoding == Encoding::Utf8 && m_data.startsWith("\xEF\xBB\xBF")) m_data.remove(0, 3);
}

void CsvImport::readHeader() {
    csv::Reader reader(m_data);
    csv::Record header;
    try {
        if (!reader.next(header))
            throw Error(QStringLiteral("%1: the file is empty; its first line must name the fields")
                            .arg(m_fileName));
    } catch (const csv::SyntaxError& e) {
        throw Error(QStringLiteral("%1:%2: header: %3").arg(m_fileName).arg(e.line).arg(e.message));
    }
    m_columns.clear();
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

qint64 CsvImport::forEachRow(const std::function<void(int line, const Row&)>& sink) {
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
                    throw failure(record.line, int(column),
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
                throw Error(
                    QStringLiteral("%1:%2: %3").arg(m_fileName).arg(record.line).arg(e.message()));
            }
        }
        ++count;
    }
    return count;
}

// An error in the value at column of the record starting at line (column -1: the header).
Error CsvImport::failure(int line, int column, const QString& message) const {
    QString where = QStringLiteral("header");
    if (column >= 0 && std::size_t(column) < m_columns.size())
        where = QStringLiteral("field '%1'").arg(m_fields[m_columns[column]].name);
    else if (column >= 0)
        where = QStringLiteral("value %1").arg(column + 1);
    return Error(QStringLiteral("%1:%2: %3: %4").arg(m_fileName).arg(line).arg(where, message));
}
