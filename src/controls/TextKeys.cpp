/*
 * Sorts key events by what they do to text. The broadest test, changesText(), tries the platform's
 * editing shortcuts first, then the two deleting keys, and falls back on isTypedText(), which
 * combines startsPrintable() with a check of the modifiers. Nothing is kept between calls.
 */
#include "TextKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace textkeys {

bool startsPrintable(const QString& text) {
    // Keys that produce no text end here; text[0] below needs at least one character.
    if (text.isEmpty()) return false;
    // A character beyond the 16-bit range comes as a surrogate pair, which alone is no
    // printable character: judge the character the pair makes.
    const char32_t first = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate()
                               ? QChar::surrogateToUcs4(text[0], text[1])
                               : text[0].unicode();
    return QChar::isPrint(first);
}

bool isTypedText(const QKeyEvent* event) {
    return startsPrintable(event->text()) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
}

bool changesText(const QKeyEvent* event) {
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
    };
    for (QKeySequence::StandardKey key : editing)
        if (event->matches(key)) return true;
    // matches() compares modifiers too, so the key alone is tested for combinations no shortcut
    // covers.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
    return isTypedText(event);
}

}  // namespace textkeys
