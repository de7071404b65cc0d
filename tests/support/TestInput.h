#pragma once

#include <QString>

class QWidget;

// Types text into widget as the user does, one key press per character: ASCII characters as
// their keys (so "\b" is Backspace and "\r" is Enter), others as key presses carrying just the
// text (a surrogate pair in one), since QTest::keyClicks takes ASCII only.
void typeText(QWidget* widget, const QString& text);

// How text reaches a box: key presses, the clipboard, or an input method's commit.
enum class Entry { Typed, Pasted, Committed };

// Each character (a surrogate pair as one) as one key press carrying just the text, as a
// keyboard or an input method delivers it: a tab or a line end typed this way is a character
// in the box, not the key that moves the focus or saves.
void typeCharacters(QWidget* widget, const QString& text);

// Puts text on the clipboard and presses Ctrl+V.
void paste(QWidget* widget, const QString& text);

// Clicks into the box, as the user does, and puts the text in as how says.
void enter(QWidget* box, const QString& text, Entry how);
