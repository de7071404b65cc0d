#pragma once

#include <QString>

class QKeyEvent;

// What a key does to the text of an edit box; the boxes of bound controls start editing on it.
namespace textkeys {

// The text begins with a printable character (a surrogate pair counts as the one it makes).
bool startsPrintable(const QString& text);

// The key types printable text (no Ctrl, Meta or Alt held).
bool isTypedText(const QKeyEvent* event);

// The key changes the text of a box that lets it: characters, deleting, cutting, pasting,
// undoing.
bool changesText(const QKeyEvent* event);

}  // namespace textkeys
