#pragma once

class QWidget;

namespace ui {

// Qt hands the window system the application's name in place of an empty window title; this
// gives it the empty title itself. Call it whenever the title of a top-level window changes and
// when the window is shown. Does nothing while the title is not empty, before the native window
// exists, or on a window system where the title needs no help.
void showTitleAsItIs(QWidget* window);

}  // namespace ui
