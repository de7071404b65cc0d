#pragma once

#include "FontFamily.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The user-interface services every window uses: the application title, the default error
// display, the standard message and input boxes, and the pause.
namespace ui {

// The program file's name without its folder, cut at its first full stop, every character after
// the first in small letters ("TOVEK2002.EXE" gives "Tovek2002").
QString applicationTitle();
QString titleFromProgramFile(const QString& programFile);  // the same for a given file

// The text the default error display shows: a full stop is appended when the last character
// sorts after the full stop in code page 1254 (a letter, a digit, a question mark).
QString errorText(const QString& message);

// Shows an error that no code of the program handled: a message box with an error icon and OK,
// captioned with the application title. While the splash window (a window kept on top) shows,
// the box belongs to it and opens above it.
void showError(const QString& message);

// Runs a handler; an exception that escapes it is shown with the default error display and
// the program goes on. Every handler connected to a signal runs through this, and so does our
// code in every event override and slot that Qt calls: Qt's widget libraries are built without
// exceptions, so none may pass through their frames. onFailure, when given, runs before the
// error is shown (a control shows its field again first). True when the handler went through.
bool run(const std::function<void()>& handler, const std::function<void()>& onFailure = {});

// The message of the exception that escapes body, or nothing when body went through.
std::optional<QString> failureOf(const std::function<void()>& body);

// Shows an error with the default error display once the event being handled is done: for code
// Qt calls while it paints, where no message box may open. While one waits or is shown, others
// are dropped, so a paint that fails for every cell gives one box.
void showErrorLater(const QString& message);

// Wraps a handler for QObject::connect.
inline auto handler(std::function<void()> body) {
    return [body = std::move(body)] { run(body); };
}

// A question in a message box captioned "Tovek 2002" with a question icon and Yes/No buttons;
// true for Yes.
bool ask(const QString& text);

// A plain message: one OK button, captioned with the application title.
void showMessage(const QString& text);

// The modal input box centred on the screen: title, prompt above a one-line box of at most 255
// characters that starts empty, OK (also Enter) and Cancel (also Esc). Cancel or closing gives
// the empty text.
QString inputBox(const QString& title, const QString& prompt);

// Blocks the program for ms milliseconds; no input is handled meanwhile.
void pause(int ms);

}  // namespace ui
