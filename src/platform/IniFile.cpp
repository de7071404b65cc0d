// Windows profile (INI) files: plain text in code page 1254, read with LF or CRLF line ends and
// written with CRLF. A line "[Name]" opens a section; a line "key=value" inside a section sets a
// key; section and key names match without regard to case. Spaces and tabs around names and
// values are dropped, and a value in a pair of double quotes loses the quotes. Lines starting
// with ';' are comments; other lines without '=' are ignored on reading. Writing works on the
// file's raw byte lines, so every line the program does not set comes back exactly as it was.
#include "IniFile.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <limits>

#include "Cp1254.h"

namespace {

// Windows hands out at most this many characters of a value.
constexpr qsizetype kMaxValue = 2047;

// Spaces and tabs only: cp1254 0xA0 is a no-break space and belongs to the text.
QByteArray stripSpaces(const QByteArray& line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return line.mid(begin, end - begin);
}

[[noreturn]] void failWrite(const QString& path, const QString& reason) {
    throw EIniFileError(QStringLiteral("Cannot write the file '%1': %2").arg(path, reason));
}

bool isBlank(const QByteArray& line) {
    return stripSpaces(line).isEmpty();
}

QList<QByteArray> splitLines(const QByteArray& data) {
    QList<QByteArray> lines = data.split('\n');
    // The piece after the last line break is no line of its own.
    if (lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines) {
    QByteArray data;
    for (const QByteArray& line : lines) data += line + "\r\n";
    return data;
}

// True when line is a section header; name receives the section's name.
bool isSectionLine(const QByteArray& line, QString* name) {
    const QByteArray t = stripSpaces(line);
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']')) return false;
    *name = cp1254::decode(stripSpaces(t.mid(1, t.size() - 2)));
    return true;
}

// The position of '=' when line is a key line, otherwise -1.
qsizetype keySeparator(const QByteArray& line) {
    const QByteArray t = stripSpaces(line);
    if (t.startsWith(';')) return -1;
    return line.indexOf('=');
}

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Where a key of a section is, or would go. Only the first section of the name counts, and in it
// only the first line of the key.
struct Place {
    qsizetype header = -1;  // the section's header line; -1 when the file has no such section
    qsizetype end = -1;     // just past the section's last line that is not blank
    qsizetype key = -1;     // the key's line; -1 when the section has no such key
};

Place find(const QList<QByteArray>& lines, const QString& section, const QString& key) {
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        QString name;
        if (isSectionLine(line, &name)) {
            if (place.header >= 0) break;  // the end of our section
            if (sameName(name, section)) {
                place.header = i;
                place.end = i + 1;
            }
            continue;
        }
        if (place.header < 0) continue;
        if (!isBlank(line)) place.end = i + 1;
        const qsizetype eq = keySeparator(line);
        if (place.key < 0 && eq >= 0 && sameName(cp1254::decode(stripSpaces(line.left(eq))), key))
            place.key = i;
    }
    return place;
}

// A value ends at a NUL byte, as the C strings the Windows profile functions hand out do.
QString valueOf(const QByteArray& line) {
    QByteArray v = line.mid(line.indexOf('=') + 1);
    if (const qsizetype nul = v.indexOf('\0'); nul >= 0) v.truncate(nul);
    v = stripSpaces(v);
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return cp1254::decode(v.left(kMaxValue));
}

// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$"; must fit in an int.
bool parseInteger(const QString& text, int* result) {
    qsizetype i = 0;
    int base = 10;
    bool negative = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16, i = 2;
    } else if (text.startsWith(QLatin1Char('$'))) {
        base = 16, i = 1;
    } else if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size()) return false;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        n = n * base + digit;
        if (n > limit) return false;
    }
    *result = int(negative ? -n : n);
    return true;
}

}  // namespace

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return def;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return def;
    const QList<QByteArray> lines = splitLines(data);
    const Place place = find(lines, section, key);
    return place.key < 0 ? def : valueOf(lines[place.key]);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    int value;
    return parseInteger(readString(section, key, QString()), &value) ? value : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // An existing file must be readable, or its other lines would be lost, and writable: the
    // rename below would otherwise replace a read-only file without asking.
    QByteArray data;
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadWrite)) failWrite(m_path, existing.errorString());
        data = existing.readAll();
        if (existing.error() != QFileDevice::NoError) failWrite(m_path, existing.errorString());
        existing.close();
    }

    QList<QByteArray> lines = splitLines(data);
    const Place place = find(lines, section, key);
    const QByteArray text = cp1254::encode(value);
    if (place.key >= 0) {
        // Keep the key as the file spells it.
        QByteArray& line = lines[place.key];
        line = stripSpaces(line.left(line.indexOf('='))) + '=' + text;
    } else if (place.header >= 0) {
        lines.insert(place.end, cp1254::encode(key) + '=' + text);
    } else {
        if (!lines.isEmpty() && !isBlank(lines.last())) lines.append(QByteArray());
        lines.append('[' + cp1254::encode(section) + ']');
        lines.append(cp1254::encode(key) + '=' + text);
    }

    // Unbuffered, so that a short write (a full disk, a file size limit) shows here: the commit
    // would take a cut file for a whole one and put it in the old one's place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failWrite(m_path, file.errorString());
    const QByteArray bytes = joinLines(lines);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("the disk is full or the file is too large");
        file.cancelWriting();
        failWrite(m_path, reason);
    }
    if (!file.commit()) failWrite(m_path, file.errorString());
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}
