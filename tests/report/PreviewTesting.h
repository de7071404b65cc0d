#pragma once

#include "People.h"
#include "PreviewWindow.h"

#include <QApplication>
#include <QList>

// What the tests of the preview and of printing share: a register of numbered people, and the
// previews on the screen.

// The previews shown now.
inline QList<PreviewWindow*> openPreviews() {
    QList<PreviewWindow*> previews;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) previews << p;
    return previews;
}
