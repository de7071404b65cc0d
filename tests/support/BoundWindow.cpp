/*
 * Keeps one plain line edit last in the layout, so that a test can always move the focus off the
 * controls it added.
 */
#include "BoundWindow.h"

#include <QTest>

BoundWindow::BoundWindow(QBoxLayout::Direction direction)
    : m_layout(new QBoxLayout(direction, &window)) {
    other = new QLineEdit;
    m_layout->addWidget(other);
}

void BoundWindow::bind(std::unique_ptr<Table> opened) {
    table = std::move(opened);
    source.setDataSet(table.get());
}

void BoundWindow::show() {
    window.show();
    window.activateWindow();
}

bool BoundWindow::focus(QWidget* control, QWidget* focused) {
    // Without an active window hasFocus() stays false, whatever setFocus() did.
    if (!QTest::qWaitForWindowActive(&window)) return false;
    control->setFocus(Qt::TabFocusReason);
    return (focused ? focused : control)->hasFocus();
}
