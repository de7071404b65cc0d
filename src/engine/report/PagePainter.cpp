/*
 * Draws primitives given in millimetres onto a painter, multiplying each coordinate by the device
 * units per millimetre. The constructor prepares the fonts and the painter's settings; paint()
 * then goes through usePen() and useFont(), which touch the painter only on a change. They
 * remember what they last set, so nothing else should change the painter's pen or font between two
 * paint() calls.
 */
#include "PagePainter.h"

#include "ReportLayout.h"

#include <QPaintDevice>
#include <QPainter>

// At 96 dots per inch the scale is 96 / 25.4 = 3.78 units per mm.
PagePainter::PagePainter(QPainter& painter, const ReportLayout& layout)
    : m_painter(painter), m_layout(layout), m_scale(painter.device()->logicalDpiX() / 25.4) {
    for (int i = 0; i < layout.fontCount(); ++i) m_fonts.push_back(layout.font(i).qfont());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setPen(Qt::black);
}

void PagePainter::usePen(double widthMm, LineStyle style) {
    if (widthMm == m_penWidth && style == m_penStyle) return;
    m_penWidth = widthMm;
    m_penStyle = style;
    QPen pen(Qt::black, widthMm * m_scale);
    // A flat cap ends a line exactly at its end points.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (style == LineStyle::Dotted) pen.setStyle(Qt::DotLine);
    if (style == LineStyle::DashDot) pen.setStyle(Qt::DashDotLine);
    m_painter.setPen(pen);
}

void PagePainter::useFont(int font) {
    if (font == m_font) return;
    m_font = font;
    m_painter.setFont(m_fonts[std::size_t(font)]);
}

void PagePainter::paint(const std::vector<Primitive>& primitives) {
    const double s = m_scale;
    for (const Primitive& p : primitives) {
        switch (p.kind) {
            case Primitive::Kind::Text:
                useFont(p.font);
                m_painter.drawText(QPointF(p.origin.x() * s, p.origin.y() * s), p.text);
                break;
            case Primitive::Kind::Line:
                usePen(p.width, p.style);
                m_painter.drawLine(
                    QLineF(p.line.x1() * s, p.line.y1() * s, p.line.x2() * s, p.line.y2() * s));
                break;
            case Primitive::Kind::Rectangle: {
                const QRectF r(p.box.left() * s, p.box.top() * s, p.box.width() * s,
                               p.box.height() * s);
                // The white fill covers what was drawn here before, so the order of the primitives
                // counts.
                m_painter.fillRect(r, Qt::white);
                usePen(p.width, LineStyle::Solid);
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(r);
                break;
            }
        }
    }
}
