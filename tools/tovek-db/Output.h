#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// The tool's standard output (UTF-8, fully buffered, for outputs of a million lines) and its
// one-line error messages on the standard error.
namespace output {

void write(std::string_view bytes);
void write(const QByteArray& bytes);
void line(const QString& text);
// Whether anything has been written to the standard output.
bool written();

// Flushes the standard output; throws Error when it could not be written (a full disk).
void finish();

// Prints "tovek-db: message" as one line on the standard error; line breaks inside the message
// become spaces.
void error(const QString& message);

// Whether the standard error is a terminal, where progress is shown.
bool errorIsTerminal();
// Whether the standard output is a terminal.
bool outputIsTerminal();

}  // namespace output
