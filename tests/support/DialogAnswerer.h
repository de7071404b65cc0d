#pragma once

#include <QString>

#include <functional>

class QWidget;

// Answers the real modal dialogs a test provokes: watches for the next modal widget, remembers
// its title and text, and acts on it (presses a button, types into it).
class DialogAnswerer {
public:
    // Arms the answerer for the next modal dialog that appears within a few seconds.
    explicit DialogAnswerer(std::function<void(QWidget* dialog)> action);
    ~DialogAnswerer();

    // An answerer that presses the button showing text (ampersands ignored).
    static DialogAnswerer pressing(const QString& buttonText);
    // One that types text into the dialog's line edit and presses OK (Enter).
    static DialogAnswerer typing(const QString& text);

    bool answered() const;
    QString title() const;
    QString text() const;  // a message box's text, or an input dialog's label

    DialogAnswerer(DialogAnswerer&&) noexcept;
    DialogAnswerer& operator=(DialogAnswerer&&) = delete;

private:
    struct State;
    State* m_state;
};

// The text of the error message box (the default error display: a critical box with OK) that
// action brings up, pressing its OK; empty when none came. The window that was active is again
// when it returns. A box of another kind gives its
// title and text after "not an error box: ", so that a comparison with the expected text fails.
QString errorShownBy(const std::function<void()>& action);
