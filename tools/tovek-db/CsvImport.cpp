/*
 * Turns the bytes of a CSV file into rows in the table's field order and stops at the first fault
 * with an Error that says where it is. readHeader() checks the encoding of the file as a whole and
 * settles which field each column fills; forEachRow() relies on that mapping, so it has to come
 * second. Both parse the held bytes from the start, so forEachRow() can run again, for instance to
 * check a file before its rows are stored. A record's cell is decoded first, then measured against
 * its field's size, then converted to the field's type.
 */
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
    // The width only pads and never cuts: 7 at width 4 gives "0007", 0x81 at width 2 gives "81".
    return QString::number(n, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// "1 value", "3 values".
QString counted(qsizetype n, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(noun), n == 1 ? "" : "s");
}

}  // namespace

CsvImport::CsvImport(QString fileName, QByteArray data, const FieldDefs& fields, Encoding encoding,
                     Options options)
    : m_fileName(std::move(fileName)),
      m_data(std::move(data)),
      m_fields(fields),
      m_encoding(encoding),
      m_options(options),
      m_cut(fields.size(), 0) {
    // Only a UTF-8 file loses the mark here. Under code page 1254 it stays in the data, where
    // readHeader() finds it and refuses the file.
    if (m_encoding == Encoding::Utf8 && m_data.startsWith(kUtf8Bom)) m_data.remove(0, 3);
}

QString CsvImport::controlCharacterFault(const QString& text) {
    for (QChar c : text)
        if (isControl(c))
            return QStringLiteral("the control character U+%1 is not allowed in a value")
                .arg(hex(c.unicode(), 4));
    return {};
}

qsizetype CsvImport::characterCount(const QString& text) {
    // Starts from the UTF-16 units and takes one off for each surrogate pair, so "a" followed by
    // an emoji has size 3 but counts as 2. A surrogate without its partner still counts as one.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) --count;
    return count;
}

// Code page 1254 gives every byte a character, so a UTF-8 file read in it is taken without a
// fault: "José" would become "JosÃ©". A file that is valid UTF-8 as a whole and holds bytes
// beyond ASCII is hardly ever code page 1254 text.
void CsvImport::refuseUtf8LookAlike() const {
    if (m_encoding != Encoding::Cp1254 || m_options.force) return;
    // Without a byte of 0x80 or above, first equals the data's size and the file passes: plain
    // ASCII reads the same in both encodings.
    const qsizetype first =
        std::find_if(m_data.begin(), m_data.end(), [](char c) { return uchar(c) >= 0x80; }) -
        m_data.begin();
    QString text;
    if (first >= m_data.size() || !textencoding::decode(m_data, Encoding::Utf8, &text)) return;
    int line = 1;
    // A line ends at '\n' or at a '\r' with no '\n' after it, so "\r\n" counts once. Reading i + 1
    // stays inside the data because i is below first, which is itself a valid index.
    for (qsizetype i = 0; i < first; ++i)
        if (m_data[i] == '\n' || (m_data[i] == '\r' && m_data[i + 1] != '\n')) ++line;
    QString sample;
    textencoding::decode(m_data.mid(first, 4), Encoding::Utf8, &sample);
    throw Error(QStringLiteral("%1:%2: the file looks like UTF-8: it is valid UTF-8 and holds "
                               "letters beyond ASCII, such as '%3'; leave out --encoding cp1254, "
                               "or give --force to read it as code page 1254")
                    .arg(m_fileName)
                    .arg(line)
                    .arg(sample.left(sample.at(0).isHighSurrogate() ? 2 : 1)));
}

QString CsvImport::decodeValue(const QByteArray& bytes, QString* text) const {
    if (!textencoding::decode(bytes, m_encoding, text)) return QLatin1String(kNotUtf8);
    if (m_encoding == Encoding::Cp1254) {
        QString utf8;
        // refuseUtf8LookAlike() passes a file as soon as one byte sequence in it is not valid
        // UTF-8. This check catches the single UTF-8 value in such a mixed file: the bytes C3 BC
        // decode to "ü" and are refused. It asks for a Turkish letter because a short code page
        // 1254 text can be valid UTF-8 by chance.
        if (!m_options.force && textencoding::decode(bytes, Encoding::Utf8, &utf8) &&
            hasTurkishLetter(utf8))
            return QStringLiteral(
                "the value is UTF-8 text, not code page 1254; leave out "
                "--encoding cp1254");
        // Code page 1254 decodes each byte to one character, and its undefined bytes to U+FFFD.
        const qsizetype undefined = text->indexOf(QChar(0xFFFD));
        // One byte gives one character, so the position in the text is also the position in the
        // bytes: for 41 81 the index is 1 and the message names 0x81.
        if (undefined >= 0)
            return QStringLiteral("the byte 0x%1 is no character of code page 1254")
                .arg(hex(uchar(bytes[undefined]), 2));
    }
    return controlCharacterFault(*text);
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
    // --force does not lift this check. It comes before the names are decoded, since the mark
    // would otherwise become three characters in front of the first name and be reported as an
    // unknown field.
    if (m_encoding == Encoding::Cp1254 && m_data.startsWith(kUtf8Bom))
        throw Error(QStringLiteral("%1:%2: header: the file begins with the byte order mark of "
                                   "UTF-8; leave out --encoding cp1254")
                        .arg(m_fileName)
                        .arg(header.line));
    refuseUtf8LookAlike();
    m_columns.clear();
    for (std::size_t column = 0; column < header.cells.size(); ++column) {
        QString name;
        const QString fault = decodeValue(header.cells[column], &name);
        if (!fault.isEmpty())
            throw Error(
                QStringLiteral("%1:%2: header: %3").arg(m_fileName).arg(header.line).arg(fault));
        // Only header names are trimmed; the cells of records go on to their conversion with their
        // spaces.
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
        // Compares field indexes, not the spelling, so "Kod" and "KOD" count as the same field.
        // Let through, the later column would overwrite the earlier one's value in every row.
        if (std::find(m_columns.begin(), m_columns.end(), field) != m_columns.end())
            throw Error(QStringLiteral("%1:%2: the header names the field '%3' twice")
                            .arg(m_fileName)
                            .arg(header.line)
                            .arg(m_fields[field].name));
        // The position in m_columns is the column's number: a header naming field 2 and then field
        // 0 gives {2, 0}.
        m_columns.push_back(field);
    }
}

qint64 CsvImport::forEachRow(const std::function<void(int line, const Row&)>& sink) {
    csv::Reader reader(m_data);
    csv::Record record;
    // One Row serves all records, so a sink that keeps a row must copy it.
    Row row(m_fields.size());
    QHash<qint64, int> numbers;  // record numbers given in the file, and their lines
    qint64 count = 0;
    bool header = true;
    // Each pass counts its own cuts; without the reset a second pass would add to the first one's
    // numbers.
    std::fill(m_cut.begin(), m_cut.end(), 0);
    for (;;) {
        try {
            if (!reader.next(record)) break;
        } catch (const csv::SyntaxError& e) {
            throw failure(e.line, header ? -1 : e.cell, e.message);
        }
        if (std::exchange(header, false)) continue;
        // Checked before any cell is used, because the loop below indexes the record's cells by
        // the header's columns.
        if (record.cells.size() != m_columns.size())
            throw Error(QStringLiteral("%1:%2: the record has %3 but the header names %4")
                            .arg(m_fileName)
                            .arg(record.line)
                            .arg(counted(qsizetype(record.cells.size()), "value"),
                                 counted(qsizetype(m_columns.size()), "field")));
        // Clears what the previous record left. Fields the header does not name therefore stay
        // null in every row.
        std::fill(row.begin(), row.end(), QVariant());
        QString text;
        for (std::size_t column = 0; column < m_columns.size(); ++column) {
            const FieldDef& def = m_fields[m_columns[column]];
            const QString fault = decodeValue(record.cells[column], &text);
            if (!fault.isEmpty()) throw failure(record.line, int(column), fault);
            // A text field with size 0 has no limit here. With size 10, a text of 12 characters is
            // refused, or with --truncate adds one to that field's count.
            if (def.kind == FieldKind::String && def.size > 0) {
                const qsizetype length = characterCount(text);
                if (length > def.size && !m_options.truncate)
                    throw failure(record.line, int(column),
                                  QStringLiteral("the value has %1 characters, more than the "
                                                 "field's size of %2 (--truncate cuts such values)")
                                      .arg(length)
                                      .arg(def.size));
                if (length > def.size) ++m_cut[std::size_t(m_columns[column])];
            }
            QVariant value;
            try {
                value = fieldvalue::fromPortableText(def, text);
            } catch (const EDatabaseError& e) {
                throw failure(record.line, int(column), e.message());
            }
            // Empty record numbers may repeat; only given ones are compared, within this pass.
            // Finding a repeat here lets the message name both lines.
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
                // A fault from the sink concerns the whole record, so the message has the line but
                // no field. Only EDatabaseError is translated; other exceptions pass through
                // unchanged.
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
    // A record may have more cells than the header has columns when a syntax error strikes, and
    // such a cell has no field to name. With three columns, column 3 is reported as "value 4".
    if (column >= 0 && std::size_t(column) < m_columns.size())
        where = QStringLiteral("field '%1'").arg(m_fields[m_columns[column]].name);
    else if (column >= 0)
        where = QStringLiteral("value %1").arg(column + 1);
    // where and message go into one arg() call, so a "%4" inside the field's name is not taken for
    // a placeholder.
    return Error(QStringLiteral("%1:%2: %3: %4").arg(m_fileName).arg(line).arg(where, message));
}
