#pragma once

#include <QString>

class QWidget;

// Types text into widget as the user does, one key press per character: ASCII characters as
// their keys (so "\b" is Backspace and "\r" is Enter), others as key presses carrying just the
// text (a surrogate pair in one), since QTest::keyClicks takes ASCII only.
void typeText(QWidget* widget, const QString& text);
