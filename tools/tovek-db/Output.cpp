#include "Output.h"

#include "Error.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace output {
namespace {

// The standard output goes through a buffer of the tool's own rather than the C library's,
// which takes a lock for each write: a query writes a line at a time.
constexpr std::size_t kBuffer = 1 << 16;

std::string& buffer() {
    static std::string bytes = [] {
        std::string b;
        b.reserve(2 * kBuffer);
        return b;
    }();
    return bytes;
}

bool g_written = false;
bool g_failed = false;  // a write to the standard output failed; finish() says so

void flush() {
    std::string& b = buffer();
    const char* next = b.data();
    std::size_t left = b.size();
    while (left > 0 && !g_failed) {
        const ssize_t n = ::write(STDOUT_FILENO, next, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            g_failed = true;
            break;
        }
        next += n;
        left -= std::size_t(n);
    }
    b.clear();
}

}  // namespace

void write(std::string_view bytes) {
    if (bytes.empty()) return;
    g_written = true;
    std::string& b = buffer();
    b.append(bytes);
    if (b.size() >= kBuffer) flush();
}

void write(const QByteArray& bytes) {
    write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool written() {
    return g_written;
}

void line(const QString& text) {
    write(text.toUtf8());
    buffer().push_back('\n');
    if (buffer().size() >= kBuffer) flush();
}

void finish() {
    flush();
    if (g_failed) throw Error(QStringLiteral("cannot write the standard output"));
}

void error(const QString& message) {
    flush();
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray bytes = QStringLiteral("tovek-db: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool errorIsTerminal() {
    return isatty(fileno(stderr)) == 1;
}

bool outputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

}  // namespace output
