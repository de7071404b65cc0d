/*
 * Polls for modal dialogs with a timer, because the code that opens one blocks in the dialog's own
 * event loop, where timers still fire. The first visible dialog that no answerer has taken yet has
 * its title and text saved and is handed to the action, which presses or types. errorShownBy()
 * puts an answerer around a call and turns what it saw into one string to compare.
 */
#include "DialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Dialogs an answerer has taken, so that the next answerer waits for a dialog of its own.
QList<QPointer<QWidget>>& taken() {
    // Weak pointers clear themselves when a dialog is destroyed; dropping them here also keeps a
    // later dialog at the same address from passing as taken.
    static QList<QPointer<QWidget>> dialogs;
    dialogs.removeAll(nullptr);
    return dialogs;
}
}  // namespace

struct DialogAnswerer::State {
    std::function<void(QWidget*)> action;
    QTimer timer;
    int ticks = 0;
    bool answered = false;
    QString title;
    QString text;
};

DialogAnswerer::DialogAnswerer(std::function<void(QWidget*)> action) : m_state(new State) {
    m_state->action = std::move(action);
    // The timer's function holds the state, not this, so it goes on working after the answerer is
    // moved.
    State* s = m_state;
    s->timer.setInterval(10);
    QObject::connect(&s->timer, &QTimer::timeout, [s] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || taken().contains(dialog)) {
            // 500 ticks of 10 ms: the watch ends after about 5 seconds without a new dialog.
            if (++s->ticks > 500) s->timer.stop();
            return;
        }
        s->timer.stop();
        taken().append(dialog);
        s->answered = true;
        // Saved before the action runs, since the action may close the dialog.
        s->title = dialog->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            s->text = box->text();
        else if (auto* input = qobject_cast<QInputDialog*>(dialog))
            s->text = input->labelText();
        s->action(dialog);
    });
    s->timer.start();
}

DialogAnswerer::DialogAnswerer(DialogAnswerer&& other) noexcept
    : m_state(std::exchange(other.m_state, nullptr)) {}

DialogAnswerer::~DialogAnswerer() {
    // Null after a move; otherwise this also ends a timer still waiting.
    delete m_state;
}

bool DialogAnswerer::answered() const {
    return m_state->answered;
}
QString DialogAnswerer::title() const {
    return m_state->title;
}
QString DialogAnswerer::text() const {
    return m_state->text;
}

DialogAnswerer DialogAnswerer::pressing(const QString& buttonText) {
    return DialogAnswerer([buttonText](QWidget* dialog) {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text().remove(QLatin1Char('&')) == buttonText) {
                b->click();
                return;
            }
        QFAIL(qPrintable(
            QStringLiteral("no button '%1' in '%2'").arg(buttonText, dialog->windowTitle())));
    });
}

DialogAnswerer DialogAnswerer::typing(const QString& text) {
    return DialogAnswerer([text](QWidget* dialog) {
        // An input dialog is accepted directly; others need an OK button in a button box.
        if (auto* edit = dialog->findChild<QLineEdit*>()) edit->setText(text);
        if (auto* input = qobject_cast<QInputDialog*>(dialog))
            input->accept();
        else if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            buttons->button(QDialogButtonBox::Ok)->click();
    });
}

QString errorShownBy(const std::function<void()>& action) {
    bool critical = false;
    DialogAnswerer answer([&critical](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        critical = box && box->icon() == QMessageBox::Critical;
        if (box && box->button(QMessageBox::Ok))
            box->button(QMessageBox::Ok)->click();
        else
            dialog->close();
    });
    // A guarded pointer, as the action may destroy the window.
    const QPointer<QWidget> active = QApplication::activeWindow();
    action();
    if (!answer.answered()) return QString();
    // A desktop gives the activation back to the window the box came over; the offscreen
    // platform leaves no window active.
    if (active && !active->isActiveWindow()) {
        active->activateWindow();
        if (!QTest::qWaitForWindowActive(active))
            return QStringLiteral("the window stays inactive");
    }
    if (!critical)
        return QStringLiteral("not an error box: %1: %2").arg(answer.title(), answer.text());
    return answer.text();
}
