#pragma once

#include "DataSource.h"
#include "TestDatabase.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QWidget>

#include <memory>

// The fixture of the data-aware controls' tests: a register of the test's own, one of its tables
// open as the data set of a data source, and a window that holds the controls under test
// followed by a plain box to move the focus to. A test's fixture fills db, calls bind(), adds
// its controls and shows the window.
class BoundWindow {
public:
    explicit BoundWindow(QBoxLayout::Direction direction = QBoxLayout::LeftToRight);

    // table, opened after db was filled, becomes the source's data set.
    void bind(std::unique_ptr<Table> opened);
    // Puts control into the window, before the plain box.
    template <typename Control>
    Control* add(Control* control) {
        m_layout->insertWidget(m_layout->count() - 1, control);
        return control;
    }
    void show();
    // The window active and control focused, as Tab would focus it; focused, when given, is
    // the widget that takes the focus for it (the editor of a combo box, say).
    bool focus(QWidget* control, QWidget* focused = nullptr);
    // Moves the focus to the plain box, as Tab would.
    void leave() { other->setFocus(Qt::TabFocusReason); }

    TestDatabase db;
    std::unique_ptr<Table> table;
    DataSource source;
    QWidget window;
    QLineEdit* other = nullptr;

private:
    QBoxLayout* m_layout = nullptr;
};
