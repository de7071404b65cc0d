// Windows profile (INI) files: plain text in code page 1254, read with LF or CRLF line ends and
// written with CRLF. A line "[Name]" opens a section; a line "key=value" inside a section sets a
// key; section and key names match without regard to case. Spaces and tabs around names and
// values are dropped, and a value in a pair of double quotes loses the quotes. Lines starting
// with ';' are comments; other lines without '=' are ignored on reading. Writing works on the
// file's raw byte lines, so every line the program does not set comes back exactly as it was.
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "Cp1254.h"

namespace {

// Windows hands out at most this many characters of a value.
constexpr qsizetype kMaxValue = 2047;

// How the bytes of one file are read and written: code page 1254, or UTF-8 for a file that
// may be (IniFile::Encoding::Utf8WhenValid) and is.
struct Text {
    bool utf8 = false;
    QString decode(const QByteArray& bytes) const {
        return utf8 ? QString::fromUtf8(bytes) : cp1254::decode(bytes);
    }
    QByteArray encode(const QString& text) const {
        return utf8 ? text.toUtf8() : cp1254::encode(text);
    }
};

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

Text textOf(IniFile::Encoding encoding, const QByteArray& bytes) {
    return Text{encoding == IniFile::Encoding::Utf8WhenValid && isUtf8(bytes)};
}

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
bool isSectionLine(const QByteArray& line, const Text& text, QString* name) {
    const QByteArray t = stripSpaces(line);
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']')) return false;
    *name = text.decode(stripSpaces(t.mid(1, t.size() - 2)));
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

Place find(const QList<QByteArray>& lines, const Text& text, const QString& section,
           const QString& key) {
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        QString name;
        if (isSectionLine(line, text, &name)) {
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
        if (place.key < 0 && eq >= 0 && sameName(text.decode(stripSpaces(line.left(eq))), key))
            place.key = i;
    }
    return place;
}

// A value ends at a NUL byte, as the C strings the Windows profile functions hand out do.
QString valueOf(const QByteArray& line, const Text& text) {
    QByteArray v = line.mid(line.indexOf('=') + 1);
    if (const qsizetype nul = v.indexOf('\0'); nul >= 0) v.truncate(nul);
    v = stripSpaces(v);
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return text.decode(v).left(kMaxValue);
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

// Writers of profile files in one folder (two copies of the program) take turns: the folder is
// locked while one rewrites a file. The system drops the lock of a writer that is killed. Where
// the folder cannot be locked (or the system has no such lock), writers go on without one.
class FolderLock {
public:
    explicit FolderLock(const QString& folder) {
#ifdef Q_OS_UNIX
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
#else
        Q_UNUSED(folder);
#endif
    }
    ~FolderLock() {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) ::close(m_fd);
#endif
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const {
        return m_fd >= 0;
    }

private:
    int m_fd = -1;
};

// A rewrite goes to a temporary file beside the file, which then takes the file's place in one
// step: a writer killed on the way leaves the old file whole, and at most its temporary file.
// The name says what it is, so the leftovers can be told from the user's own files.
const QLatin1String kTemporarySuffix(".tmp-");

QString temporaryTemplate(const QString& path) {
    return path + kTemporarySuffix + QLatin1String("XXXXXX");
}

// Removes the temporary files killed writers left. Only while the lock is held, when no other
// writer can be using one.
void removeLeftTemporaries(const QString& path) {
    const QFileInfo file(path);
    const QRegularExpression left(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(file.fileName() + kTemporarySuffix) +
        QLatin1String("[A-Za-z0-9]{6}")));
    QDir dir = file.absoluteDir();
    const QString pattern = file.fileName() + kTemporarySuffix + QLatin1Char('*');
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        if (left.match(name).hasMatch()) dir.remove(name);
}

// Puts bytes in the file at path through a temporary file that replaces it, flushed to the disk
// first; the file keeps its permissions.
void replaceFile(const QString& path, const QByteArray& bytes) {
    QTemporaryFile temp(temporaryTemplate(path));
    if (!temp.open()) failWrite(path, temp.errorString());
    const QFile::Permissions permissions =
        QFile::exists(path)
            ? QFile::permissions(path)
            : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (temp.write(bytes) != bytes.size() || !temp.flush() || !temp.setPermissions(permissions))
        failWrite(path, temp.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(temp.handle()) != 0) failWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
#endif
    temp.close();
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error) failWrite(path, QString::fromLocal8Bit(error.message().c_str()));
    temp.setAutoRemove(false);  // it is the file now
}

}  // namespace

namespace {

// Reads the whole file at path into data; a missing file reads as empty. Only a regular file of
// at most IniFile::kMaxFileSize bytes is read: anything else (a FIFO, which would wait for a
// writer forever, a device, a link to one, a file too large) gives the reason and reads
// nothing, as does a file that cannot be read.
QString readWhole(const QString& path, QByteArray* data) {
    data->clear();
    const QFileInfo info(path);
    if (!info.exists()) return QString();
    if (!info.isFile()) return QStringLiteral("it is not a regular file");
    // Not blocking, and the kind asked again of what was opened: a file that became a FIFO
    // meanwhile must not hold the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file");
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    // In pieces, so that the limit costs nothing for the small files the program writes.
    while (data->size() <= IniFile::kMaxFileSize) {
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty()) break;
        data->append(piece);
    }
    if (file.error() != QFileDevice::NoError) {
        data->clear();
        return file.errorString();
    }
    if (data->size() > IniFile::kMaxFileSize) {
        data->clear();
        return QStringLiteral("it is larger than %1 bytes").arg(IniFile::kMaxFileSize);
    }
    return QString();
}

}  // namespace

QString IniFile::problem() const {
    QByteArray data;
    const QString reason = readWhole(m_path, &data);
    return reason.isEmpty() ? QString()
                            : QStringLiteral("Cannot read the file '%1': %2").arg(m_path, reason);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    QByteArray data;
    if (!readWhole(m_path, &data).isEmpty()) return def;
    const Text text = textOf(m_encoding, data);
    const QList<QByteArray> lines = splitLines(data);
    const Place place = find(lines, text, section, key);
    return place.key < 0 ? def : valueOf(lines[place.key], text);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    int value;
    return parseInteger(readString(section, key, QString()), &value) ? value : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Where the folder cannot be locked, the write goes on as before, without one.
    const FolderLock lock(QFileInfo(m_path).absolutePath());
    if (lock.held()) removeLeftTemporaries(m_path);

    // An existing file must be a file that can be read, or its other lines would be lost, and
    // writable: the rename below would otherwise replace a read-only file without asking.
    QByteArray data;
    if (const QString reason = readWhole(m_path, &data); !reason.isEmpty())
        failWrite(m_path, reason);
    if (QFileInfo::exists(m_path) && !QFileInfo(m_path).isWritable())
        failWrite(m_path, QStringLiteral("Permission denied"));

    const Text text = textOf(m_encoding, data);
    QList<QByteArray> lines = splitLines(data);
    const Place place = find(lines, text, section, key);
    const QByteArray bytes = text.encode(value);
    if (place.key >= 0) {
        // Keep the key as the file spells it.
        QByteArray& line = lines[place.key];
        line = stripSpaces(line.left(line.indexOf('='))) + '=' + bytes;
    } else if (place.header >= 0) {
        lines.insert(place.end, text.encode(key) + '=' + bytes);
    } else {
        if (!lines.isEmpty() && !isBlank(lines.last())) lines.append(QByteArray());
        lines.append('[' + text.encode(section) + ']');
        lines.append(text.encode(key) + '=' + bytes);
    }

    replaceFile(m_path, joinLines(lines));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}
