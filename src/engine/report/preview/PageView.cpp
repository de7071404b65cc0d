/*
 * Fetches a page's primitives once, when the page is set, so that repaints and changes of scale
 * draw from the kept list. If fetching throws Error, its message is kept and painted in place of
 * the page. A new page or scale resizes the widget, then schedules a repaint.
 */
#include "PageView.h"

#include "ComposedDocument.h"
#include "Error.h"
#include "PagePainter.h"

#include <QPaintEvent>
#include <QPainter>

PageView::PageView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent() must fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scale = naturalScale();
    resizeToPage();
}

double PageView::naturalScale() const {
    return logicalDpiX() / 25.4;
}

void PageView::setPage(const ComposedDocument* document, int index) {
    m_document = document;
    m_index = index;
    // Emptied before the read, so that a failure or an index out of range leaves nothing of the
    // previous page.
    m_primitives.clear();
    m_failure.clear();
    try {
        if (m_document && index >= 0 && index < m_document->pageCount())
            m_primitives = m_document->primitives(index);
    } catch (const Error& e) {
        m_failure = e.message();
    }
    resizeToPage();
    update();
}

void PageView::setScale(double pixelsPerMm) {
    m_scale = pixelsPerMm;
    resizeToPage();
    update();
}

QSize PageView::sizeHint() const {
    // Without a document the size is that of A4: at 96 dpi and 100 %, 794 x 1123 pixels.
    const double width = m_document ? m_document->layout().page().paperWidth : 210;
    const double height = m_document ? m_document->layout().page().paperHeight : 297;
    return QSize(qRound(width * m_scale), qRound(height * m_scale));
}

void PageView::resizeToPage() {
    resize(sizeHint());
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!m_failure.isEmpty()) {
        painter.setPen(Qt::darkRed);
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                         m_failure);
        return;
    }
    if (!m_document || m_primitives.empty()) return;
    // A ratio, not pixels per mm: 2 when m_scale is twice naturalScale().
    const double zoom = m_scale / naturalScale();
    painter.scale(zoom, zoom);
    PagePainter(painter, m_document->layout()).paint(m_primitives);
}
