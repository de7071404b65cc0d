/*
 * Wraps Qt's modal boxes and carries exceptions from handlers to the user. run() passes its
 * handler to failureOf(), which turns an exception into a message; that message then goes through
 * errorText() into the box of showError(). showErrorLater() reaches the same box by way of the
 * event queue, for callers that cannot open one at once.
 */
#include "Ui.h"

#include "Cp1254.h"
#include "Error.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

namespace ui {

QString titleFromProgramFile(const QString& programFile) {
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() {
    // Worked out once and kept, so the first call has to come after the application object exists.
    static const QString title = titleFromProgramFile(QCoreApplication::applicationFilePath());
    return title;
}

QString errorText(const QString& message) {
    if (message.isEmpty()) return message;
    // A trailing surrogate pair is taken whole and encodes to one '?', 0x3F, which is above 0x2E
    // and so gets the full stop; '!' is 0x21 and does not. Without uchar, bytes from 0x80 up could
    // compare as negative.
    const QByteArray last = cp1254::encode(message.right(message.back().isLowSurrogate() ? 2 : 1));
    return uchar(last.back()) > uchar('.') ? message + QLatin1Char('.') : message;
}

namespace {

// The program's window that is kept above all others while it shows: the splash window during
// start-up. A box without an owner would open under it; owned by it, the box opens centred over
// it and the window manager keeps it above it.
QWidget* windowOnTop() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    return nullptr;
}

}  // namespace

void showError(const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorText(message), QMessageBox::Ok,
                    windowOnTop());
    // A message may quote what the user typed, which is text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Error has to be caught before std::exception, its base, or what() would be used instead of
// message(). A thrown type outside std::exception passes through.
std::optional<QString> failureOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

bool run(const std::function<void()>& handler, const std::function<void()>& onFailure) {
    const std::optional<QString> failure = failureOf(handler);
    if (!failure) return true;
    // Runs outside the try in failureOf(), so an exception from onFailure would leave run().
    if (onFailure) onFailure();
    showError(*failure);
    return false;
}

void showErrorLater(const QString& message) {
    static bool waiting = false;
    if (waiting) return;
    waiting = true;
    QMetaObject::invokeMethod(
        qApp,
        [message] {
            showError(message);
            // Cleared only once the box has closed, so errors from repaints behind it are dropped
            // too.
            waiting = false;
        },
        Qt::QueuedConnection);
}

bool ask(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tovek 2002"), text,
                    QMessageBox::Yes | QMessageBox::No, windowOnTop());
    return box.exec() == QMessageBox::Yes;
}

void showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

QString inputBox(const QString& title, const QString& prompt) {
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    if (QLineEdit* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(255);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size must be settled first, as the centring uses rect().
        dialog.adjustSize();
        dialog.move(screen->geometry().center() - dialog.rect().center());
    }
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void pause(int ms) {
    QThread::msleep(ulong(ms));
}

}  // namespace ui
