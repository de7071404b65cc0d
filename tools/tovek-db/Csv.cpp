// The CSV files of the register, after RFC 4180. Values are separated by commas and records by
// line ends; a record ends at CR LF, at LF alone or at CR alone, and the tool writes CR LF. A
// value that contains a comma, a double quote or a line end is written in double quotes, with
// every double quote in it doubled; inside quotes, line ends belong to the value and are kept
// as they are. A quote is allowed only around a whole value. Empty lines between records are
// skipped; the last record may or may not end in a line end. Lines are counted as a text editor
// counts them, so a record that holds line ends spans several lines and is named by its first.
#include "Csv.h"

namespace csv {
namespace {

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The number of lines the line ends in bytes close: CR LF, LF and CR alone each close one.
int lineEndsIn(const QByteArray& bytes) {
    int count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++count;
        } else if (bytes[i] == '\r') {
            ++count;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        }
    }
    return count;
}

}  // namespace

bool Reader::fill() {
    m_buffer.clear();
    m_pos = 0;
    if (!m_device) return false;
    m_buffer.resize(m_piece);
    const qint64 read = m_device->read(m_buffer.data(), m_piece);
    if (read < 0) throw ReadError{m_device->errorString()};
    m_buffer.resize(read);
    return read > 0;
}

void Reader::endOfLine() {
    const int c = peek();
    ++m_pos;
    if (c == '\r' && peek() == '\n') ++m_pos;
    ++m_line;
}

bool Reader::next(Record& record) {
    int c = peek();
    while (c >= 0 && isLineEnd(char(c))) {
        endOfLine();
        c = peek();
    }
    if (c < 0) return false;

    record.line = m_line;
    record.cells.clear();
    for (;;) {
        const int cell = int(record.cells.size());
        QByteArray value;
        if (peek() == '"') {
            ++m_pos;
            for (;;) {
                if (peek() < 0)
                    throw SyntaxError{record.line, cell,
                                      QStringLiteral("the quoted value has no closing quote")};
                const qsizetype quote = m_buffer.indexOf('"', m_pos);
                const qsizetype end = quote < 0 ? m_buffer.size() : quote;
                value.append(m_buffer.constData() + m_pos, end - m_pos);
                m_pos = end;
                if (quote < 0) continue;  // on in the next piece
                ++m_pos;
                if (peek() == '"') {
                    value += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            m_line += lineEndsIn(value);
            c = peek();
            if (c >= 0 && c != ',' && !isLineEnd(char(c)))
                throw SyntaxError{
                    record.line, cell,
                    QStringLiteral("text follows the closing quote of a quoted value")};
        } else {
            for (;;) {
                if (peek() < 0) break;
                const qsizetype start = m_pos;
                const qsizetype n = m_buffer.size();
                while (m_pos < n && m_buffer[m_pos] != ',' && !isLineEnd(m_buffer[m_pos])) {
                    if (m_buffer[m_pos] == '"')
                        throw SyntaxError{
                            record.line, cell,
                            QStringLiteral("a quote inside a value that is not quoted "
                                           "(quote the whole value and double the quote)")};
                    ++m_pos;
                }
                value.append(m_buffer.constData() + start, m_pos - start);
                if (m_pos < n) break;
            }
        }
        record.cells.push_back(std::move(value));
        c = peek();
        if (c < 0) return true;
        if (c == ',') {
            ++m_pos;
            if (peek() < 0) {
                record.cells.emplace_back();  // a final comma: the last value is empty
                return true;
            }
            continue;
        }
        endOfLine();
        return true;
    }
}

QString quoted(const QString& value) {
    bool needsQuotes = false;
    for (QChar c : value) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) return value;
    QString v = value;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString line(const QStringList& values) {
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) text += QLatin1Char(',');
        text += quoted(values[i]);
    }
    return text + QLatin1String("\r\n");
}

}  // namespace csv
