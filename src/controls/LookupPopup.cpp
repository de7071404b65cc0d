/*
 * Shows the owner's model in a popup list and reports the user's choice by signals, without
 * changing any data itself. popUp() sizes and places the window, then gives the view the focus;
 * from there the event filter sees each key before the view does. A choice hides the popup first
 * and then emits chosen(), so the receiver runs with the list closed.
 */
#include "LookupPopup.h"

#include "TextKeys.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

LookupPopup::LookupPopup(QAbstractItemModel* model, QWidget* owner)
    : QFrame(owner, Qt::Popup), m_owner(owner), m_view(new QListView(this)) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    m_view->setObjectName(QStringLiteral("list"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setModel(model);
    m_view->installEventFilter(this);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        hide();
        emit chosen(index.row());
    });
}

void LookupPopup::popUp(int row, int visibleRows) {
    const int rows = m_view->model()->rowCount();
    const int rowHeight = rows > 0 ? m_view->sizeHintForRow(0) : m_view->fontMetrics().height() + 2;
    // An empty list still gets the height of one row. With 20 rows and visibleRows 8, 8 are shown;
    // at 16 pixels each, plus 2 pixels of margins above and below, the window is 132 high.
    const int shown = std::clamp(rows, 1, std::max(visibleRows, 1));
    // The frame's margins hold its line; the layout's keep the list off it.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const QSize size(m_owner->width(), shown * rowHeight + margins.top() + margins.bottom());
    QPoint at = m_owner->mapToGlobal(QPoint(0, m_owner->height()));
    if (const QScreen* screen = m_owner->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(m_owner->mapToGlobal(QPoint(0, 0)).y() - size.height());
        // QRect::right() is the last pixel inside, hence the + 1. The inner max keeps the upper
        // bound from falling below the lower one when the list is wider than the screen; the left
        // edges then meet.
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::max(at.y(), area.top()));
    }
    setGeometry(QRect(at, size));
    show();
    m_view->setFocus(Qt::PopupFocusReason);
    setCurrentRow(row);
}

void LookupPopup::setCurrentRow(int row) {
    const QModelIndex index = m_view->model()->index(row, 0);
    // Row -1, or one past the end, gives an invalid index and leaves nothing current, so Enter
    // then closes the list without a choice.
    if (!index.isValid()) {
        m_view->clearSelection();
        m_view->setCurrentIndex(QModelIndex());
        return;
    }
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool LookupPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Escape:
            case Qt::Key_F4:
                hide();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                // Only with Alt do the arrows close the list; plain ones go on to the view, which
                // moves the current row.
                if (!(key->modifiers() & Qt::AltModifier)) break;
                hide();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                const int row = m_view->currentIndex().row();
                hide();
                if (row >= 0) emit chosen(row);
                return true;
            }
            default:
                break;
        }
        const QString text = key->text();
        if (textkeys::startsPrintable(text) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            // Taking the key here keeps the view's own keyboard search from acting on it as well.
            emit typed(text);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
