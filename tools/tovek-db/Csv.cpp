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

void Reader::endOfLine() {
    if (m_data[m_pos] == '\r' && m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '\n') ++m_pos;
    ++m_pos;
    ++m_line;
}

bool Reader::next(Record& record) {
    const qsizetype n = m_data.size();
    while (m_pos < n && isLineEnd(m_data[m_pos])) endOfLine();
    if (m_pos >= n) return false;

    record.line = m_line;
    record.cells.clear();
    for (;;) {
        const int cell = int(record.cells.size());
        QByteArray value;
        if (m_data[m_pos] == '"') {
            ++m_pos;
            for (;;) {
                const qsizetype quote = m_data.indexOf('"', m_pos);
                if (quote < 0)
                    throw SyntaxError{record.line, cell,
                                      QStringLiteral("the quoted value has no closing quote")};
                const QByteArray part = m_data.mid(m_pos, quote - m_pos);
                m_line += lineEndsIn(part);
                value += part;
                m_pos = quote + 1;
                if (m_pos < n && m_data[m_pos] == '"') {
                    value += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            if (m_pos < n && m_data[m_pos] != ',' && !isLineEnd(m_data[m_pos]))
                throw SyntaxError{
                    record.line, cell,
                    QStringLiteral("text follows the closing quote of a quoted value")};
        } else {
            const qsizetype start = m_pos;
            while (m_pos < n && m_data[m_pos] != ',' && !isLineEnd(m_data[m_pos])) {
                if (m_data[m_pos] == '"')
                    throw SyntaxError{
                        record.line, cell,
                        QStringLiteral("a quote inside a value that is not quoted "
                                       "(quote the whole value and double the quote)")};
                ++m_pos;
            }
            value = m_data.mid(start, m_pos - start);
        }
        record.cells.push_back(std::move(value));
        if (m_pos >= n) return true;
        if (m_data[m_pos] == ',') {
            ++m_pos;
            if (m_pos >= n) {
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
