/*
 * Buffers a command's results for the standard output and sends error messages to the standard
 * error. Text passes through write(), which skips empty input and sets the shared flag. A failed
 * write surfaces only in finish(), so success is not certain before that call.
 */
#include "Output.h"

#include "Error.h"

#include <cstdio>

#include <unistd.h>

namespace output {
namespace {

FILE* out() {
    // setvbuf() has to precede other operations on the stream, so writing and flushing go through
    // out().
    static FILE* const stream = [] {
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
        return stdout;
    }();
    return stream;
}

bool g_written = false;

}  // namespace

void write(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    g_written = true;
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out());
}

bool written() {
    return g_written;
}

void line(const QString& text) {
    write(text.toUtf8());
    std::fputc('\n', out());
}

void finish() {
    if (std::fflush(out()) != 0 || std::ferror(out()))
        throw Error(QStringLiteral("cannot write the standard output"));
}

void error(const QString& message) {
    std::fflush(out());
    QString text = message;
    // The pair is replaced first, so that it becomes one space and not two.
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
    return isatty(fileno(stdout)) == 1;
}

}  // namespace output
