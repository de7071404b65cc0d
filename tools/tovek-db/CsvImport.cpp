#include "CsvImport.h"

#include "Csv.h"
#include "EDatabaseError.h"
#include "FieldValue.h"

#include <QHash>

#include <algorithm>

using textencoding::Encoding;

namespace {

const char* const kNotUtf8 = "not valid UTF-8; use --encoding cp1254 for files from older programs";

const char* const kUtf8Bom = "\xEF\xBB\xBF";

// Control characters have no place in the register's texts; tabs and line ends do, in remarks.
// A byte order mark inside a file is where two files were joined, and is refused as well.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7F && u <= 0x9F) ||
           u == 0xFEFF;
}

// Text that holds a Turkish letter outside ASCII. A value whose bytes read so as UTF-8 comes
// from a UTF-8 file: read in code page 1254, "ü" would be "Ã¼" and "ş" would be "ÅŸ".
bool hasTurkishLetter(const QString& text) {
    static const QString letters = QStringLiteral("çğıöşüÇĞİÖŞÜ");
    for (QChar c : text)
        if (letters.contains(c)) return true;
    return false;
}

// n in capital hexadecimal digits, at least width of them.
QString hex(uint n, int width) {
    return QString::number(n, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// "1 value", "3 values".
QString counted(qsizetype n, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(noun), n == 1 ? "" : "s");
}

}  // namespace

CsvImport::CsvImport(QString fileName, QByteArray data, const FieldDefs& fields, Encoding encoding)
    : m_fileName(std::move(fileName)),
      m_data(std::move(data)),
      m_fields(fields),
      m_encoding(encoding) {
    if (m_encoding == Encoding::Utf8 && m_data.startsWith(kUtf8Bom)) m_data.remove(0, 3);
}

QString CsvImport::decodeValue(const QByteArray& bytes, QString* text) const {
    if (!textencoding::decode(bytes, m_encoding, text)) return QLatin1String(kNotUtf8);
    if (m_encoding == Encoding::Cp1254) {
        QString utf8;
        if (textencoding::decode(bytes, Encoding::Utf8, &utf8) && hasTurkishLetter(utf8))
            return QStringLiteral(
                "the value is UTF-8 text, not code page 1254; leave out "
                "--encoding cp1254");
        // Code page 1254 decodes each byte to one character, and its undefined bytes to U+FFFD.
        const qsizetype undefined = text->indexOf(QChar(0xFFFD));
        if (undefined >= 0)
            return QStringLiteral("the byte 0x%1 is no character of code page 1254")
                .arg(hex(uchar(bytes[undefined]), 2));
    }
    for (QChar c : *text)
        if (isControl(c))
            return QStringLiteral("the control character U+%1 is not allowed in a value")
                .arg(hex(c.unicode(), 4));
    return {};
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
    if (m_encoding == Encoding::Cp1254 && m_data.startsWith(kUtf8Bom))
        throw Error(QStringLiteral("%1:%2: header: the file begins with the byte order mark of "
                                   "UTF-8; leave out --encoding cp1254")
                        .arg(m_fileName)
                        .arg(header.line));
    m_columns.clear();
    for (std::size_t column = 0; column < header.cells.size(); ++column) {
        QString name;
        const QString fault = decodeValue(header.cells[column], &name);
        if (!fault.isEmpty())
            throw Error(
                QStringLiteral("%1:%2: header: %3").arg(m_fileName).arg(header.line).arg(fault));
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
            const QString fault = decodeValue(record.cells[column], &text);
            if (!fault.isEmpty()) throw failure(record.line, int(column), fault);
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
