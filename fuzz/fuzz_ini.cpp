// The settings file reader and writer over arbitrary file contents. Input: the bytes of the file,
// and, after a zero byte, the bytes (code page 1254) of a title to write. Checks that reading
// never fails, and that writing the title reads back as written while every other key the
// program reads keeps its value, as does every line it does not write.
#include "Cp1254.h"
#include "FuzzCheck.h"
#include "IniFile.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kIntegerKeys[] = {"Top", "Left", "Width", "Height", "Active"};

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Whether a title of one line is read back exactly as it is written: without the spaces, tabs
// or surrounding quotes the reader drops, within the length it hands out, in the code page and
// without a NUL, where a value ends.
bool readsBackAsWritten(const QString& title) {
    if (title.size() > 2047 || !cp1254::canEncode(title)) return false;
    if (title.contains(QChar(0))) return false;  // a value ends at a NUL byte
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    if (!title.isEmpty() && (blank(title.front()) || blank(title.back()))) return false;
    return !(title.size() >= 2 && title.startsWith(QLatin1Char('"')) &&
             title.endsWith(QLatin1Char('"')));
}

// The lines of a file as the reader sees them: split at LF, without the CR before it.
QList<QByteArray> linesOf(const QString& path) {
    QFile f(path);
    QList<QByteArray> lines =
        f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

// Writing one key changes one line, or adds it with at most a blank line and a section header,
// and keeps every other line as it was.
void checkOtherLinesKept(const QList<QByteArray>& before, const QList<QByteArray>& after) {
    QHash<QByteArray, int> count;
    for (const QByteArray& line : before) ++count[line];
    for (const QByteArray& line : after) --count[line];
    int lost = 0;
    int added = 0;
    for (int n : count) (n > 0 ? lost : added) += std::abs(n);
    FUZZ_CHECK(lost <= 1);
    FUZZ_CHECK(added <= 3);
    FUZZ_CHECK(after.size() >= before.size() && after.size() <= before.size() + 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tovek2002.INI"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    if (!writeBytes(path, zero < 0 ? input : input.left(zero))) return 0;

    IniFile ini(path);
    int before[std::size(kIntegerKeys)];
    for (std::size_t i = 0; i < std::size(kIntegerKeys); ++i)
        before[i] = ini.readInteger("Form", kIntegerKeys[i], -12345);
    const QString caption = ini.readString("Form", "Caption", "Tovek2002");
    FUZZ_CHECK(caption.size() <= 2047);
    const QString other = ini.readString("Other", "Caption", QString());
    if (zero < 0) return 0;

    // A title is one line: the main window's title bar shows no line ends.
    const QString title = cp1254::decode(input.mid(zero + 1));
    if (title.contains(QLatin1Char('\n')) || title.contains(QLatin1Char('\r'))) return 0;
    const QList<QByteArray> linesBefore = linesOf(path);
    ini.writeString("Form", "Caption", title);
    checkOtherLinesKept(linesBefore, linesOf(path));
    if (readsBackAsWritten(title)) FUZZ_CHECK(ini.readString("Form", "Caption", {}) == title);
    for (std::size_t i = 0; i < std::size(kIntegerKeys); ++i)
        FUZZ_CHECK(ini.readInteger("Form", kIntegerKeys[i], -12345) == before[i]);
    FUZZ_CHECK(ini.readString("Other", "Caption", QString()) == other);
    return 0;
}
