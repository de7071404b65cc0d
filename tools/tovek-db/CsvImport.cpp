#include "CsvImport.h"

#include "Csv.h"
#include "EDatabaseError.h"
#include "FieldValue.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <limits>
#include <map>

using textencoding::Encoding;

namespace {

const char* const kNotUtf8 = "not valid UTF-8; use --encoding cp1254 for files from older programs";

const char* const kUtf8Bom = "\xEF\xBB\xBF";

// How much of a file is read at a time.
constexpr qint64 kPiece = 1 << 20;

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

// The record numbers a file has given so far, as runs of consecutive numbers: a file of
// increasing numbers, as an export writes them, holds one run however long it is.
class NumberRuns {
public:
    // Adds n; false when it is there already.
    bool insert(qint64 n) {
        const bool last = n == std::numeric_limits<qint64>::max();
        auto next = m_runs.upper_bound(n);  // the first run that begins after n
        if (next != m_runs.begin()) {
            const auto run = std::prev(next);
            if (n <= run->second) return false;
            if (n == run->second + 1) {
                run->second = n;
                if (!last && next != m_runs.end() && next->first == n + 1) {
                    run->second = next->second;
                    m_runs.erase(next);
                }
                return true;
            }
        }
        if (!last && next != m_runs.end() && next->first == n + 1) {
            const qint64 end = next->second;
            m_runs.erase(next);
            m_runs.emplace(n, end);
            return true;
        }
        m_runs.emplace(n, n);
        return true;
    }

private:
    std::map<qint64, qint64> m_runs;  // first number → last number
};

}  // namespace

CsvImport::CsvImport(QString fileName, const FieldDefs& fields, Encoding encoding, Options options)
    : m_fileName(std::move(fileName)),
      m_fields(fields),
      m_fromFile(true),
      m_encoding(encoding),
      m_options(options),
      m_cut(fields.size(), 0) {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) throw unreadable(file.errorString());
    // A pipe cannot be read again: its bytes are kept.
    if (file.isSequential()) {
        m_data = file.readAll();
        if (file.error() != QFileDevice::NoError) throw unreadable(file.errorString());
        m_fromFile = false;
    }
}

CsvImport::CsvImport(QString fileName, QByteArray data, const FieldDefs& fields, Encoding encoding,
                     Options options)
    : m_fileName(std::move(fileName)),
      m_data(std::move(data)),
      m_fields(fields),
      m_fromFile(false),
      m_encoding(encoding),
      m_options(options),
      m_cut(fields.size(), 0) {}

std::unique_ptr<QIODevice> CsvImport::openData() const {
    std::unique_ptr<QIODevice> device;
    if (m_fromFile) {
        device = std::make_unique<QFile>(m_fileName);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_data);
        device = std::move(buffer);
    }
    if (!device->open(QIODevice::ReadOnly)) throw unreadable(device->errorString());
    if (m_encoding == Encoding::Utf8 && device->peek(3) == kUtf8Bom) device->skip(3);
    return device;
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
    const std::unique_ptr<QIODevice> device = openData();
    qint64 first = -1;  // the offset of the first byte beyond ASCII
    qint64 offset = 0;
    int line = 1;
    bool afterCr = false;
    // The file is decoded a piece at a time, each cut before a byte that begins a character, so
    // that no character is cut in two.
    QByteArray carried;
    for (;;) {
        QByteArray piece(kPiece, Qt::Uninitialized);
        const qint64 read = device->read(piece.data(), kPiece);
        if (read < 0) throw unreadable(device->errorString());
        if (read == 0) break;
        piece.truncate(read);
        for (qsizetype i = 0; first < 0 && i < piece.size(); ++i) {
            const char c = piece[i];
            if (afterCr && c != '\n') ++line;
            afterCr = c == '\r';
            if (uchar(c) >= 0x80)
                first = offset + i;
            else if (c == '\n')
                ++line;
        }
        offset += piece.size();
        QByteArray bytes = carried + piece;
        qsizetype cut = bytes.size() - 1;
        while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80) --cut;
        carried = cut > 0 ? bytes.mid(cut) : QByteArray();
        if (cut > 0) bytes.truncate(cut);
        QString text;
        if (!textencoding::decode(bytes, Encoding::Utf8, &text)) return;
    }
    QString text;
    if (first < 0 || !textencoding::decode(carried, Encoding::Utf8, &text)) return;
    QString sample;
    device->seek(first);
    textencoding::decode(device->read(4), Encoding::Utf8, &sample);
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
    const std::unique_ptr<QIODevice> device = openData();
    const bool startsWithBom = device->peek(3) == kUtf8Bom;
    csv::Reader reader(*device);
    csv::Record header;
    try {
        if (!reader.next(header))
            throw Error(QStringLiteral("%1: the file is empty; its first line must name the fields")
                            .arg(m_fileName));
    } catch (const csv::SyntaxError& e) {
        throw Error(QStringLiteral("%1:%2: header: %3").arg(m_fileName).arg(e.line).arg(e.message));
    } catch (const csv::ReadError& e) {
        throw unreadable(e.message);
    }
    if (m_encoding == Encoding::Cp1254 && startsWithBom)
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
    const std::unique_ptr<QIODevice> device = openData();
    csv::Reader reader(*device);
    csv::Record record;
    Row row(m_fields.size());
    NumberRuns numbers;  // record numbers given in the file
    qint64 count = 0;
    bool header = true;
    std::fill(m_cut.begin(), m_cut.end(), 0);
    for (;;) {
        try {
            if (!reader.next(record)) break;
        } catch (const csv::SyntaxError& e) {
            throw failure(e.line, header ? -1 : e.cell, e.message);
        } catch (const csv::ReadError& e) {
            throw unreadable(e.message);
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
            if (def.kind == FieldKind::AutoInc && !value.isNull() &&
                !numbers.insert(value.toLongLong()))
                throw failure(record.line, int(column),
                              QStringLiteral("record number %1 is given twice (also on line %2)")
                                  .arg(value.toLongLong())
                                  .arg(firstLineOf(column, value.toLongLong())));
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

// The line of the first record that gives number in column; the records before the one that
// gives it again were read without a fault.
int CsvImport::firstLineOf(std::size_t column, qint64 number) const {
    const std::unique_ptr<QIODevice> device = openData();
    csv::Reader reader(*device);
    csv::Record record;
    reader.next(record);  // the header
    const FieldDef& def = m_fields[m_columns[column]];
    QString text;
    while (reader.next(record)) {
        decodeValue(record.cells[column], &text);
        const QVariant value = fieldvalue::fromPortableText(def, text);
        if (!value.isNull() && value.toLongLong() == number) return record.line;
    }
    return 0;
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

Error CsvImport::unreadable(const QString& reason) const {
    return Error(QStringLiteral("cannot read %1: %2").arg(m_fileName, reason));
}
