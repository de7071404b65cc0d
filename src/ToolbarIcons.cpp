/*
 * Builds the toolbar pictures as vector drawings. Each public function hands a lambda to drawn(),
 * which has ui::drawnPixmap turn the painting into a pixmap and wraps that in an icon. Within a
 * lambda the order of calls is the stacking order, as later shapes cover earlier ones. Pen and
 * brush stay set on the painter from one step to the next, so the shared helpers set their own and
 * leave them changed for whatever follows.
 */
#include "ToolbarIcons.h"

#include "DrawnPixmap.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace toolbaricons {
namespace {

QIcon drawn(const std::function<void(QPainter&)>& draw) {
    return QIcon(ui::drawnPixmap(draw));
}

const QColor kSkin(238, 196, 150);
const QColor kInk(40, 40, 40);

// The point is the palm's top left corner. The finger starts 1.5 units inside the palm's right
// edge and reaches 2.5 beyond it.
void hand(QPainter& p, QPointF at) {
    p.setPen(QPen(kInk, 0.6));
    p.setBrush(kSkin);
    p.drawRoundedRect(QRectF(at.x(), at.y(), 6, 5), 2, 2);
    p.drawRoundedRect(QRectF(at.x() + 4.5, at.y() + 0.5, 4, 1.8), 0.8, 0.8);
}

void sheet(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 0.7));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 120), 0.6));
    // Text lines stop short of the bottom edge: a sheet from 0.5 to 12.5 gets them at 3, 5.2, 7.4
    // and 9.6, since 11.8 is past the limit of 11.5.
    for (qreal y = r.top() + 2.5; y < r.bottom() - 1; y += 2.2)
        p.drawLine(QPointF(r.left() + 1.5, y), QPointF(r.right() - 1.5, y));
}

}  // namespace

QIcon add() {
    return drawn([](QPainter& p) {
        sheet(p, QRectF(1.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(200, 150, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 2.5), QPointF(8, 10));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(8, 10), QPointF(7.2, 11.2));
        hand(p, QPointF(8.5, 9.5));
    });
}

QIcon edit() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 0.7));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(0.5, 1.5, 15, 13));
        p.fillRect(QRectF(1, 2, 14, 2.5), QColor(0, 0, 140));
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(2, 6 + i * 2.6, 6, 1.8));
        // The three bars differ in top and height but all end at 13.5, which gives the chart its
        // common base line.
        p.fillRect(QRectF(10, 10, 1.5, 3.5), QColor(200, 0, 0));
        p.fillRect(QRectF(12, 8, 1.5, 5.5), QColor(0, 140, 0));
        p.fillRect(QRectF(14, 11, 1, 2.5), QColor(0, 0, 200));
    });
}

QIcon search() {
    return drawn([](QPainter& p) {
        sheet(p, QRectF(5.5, 0.5, 10, 14));
        // Lies exactly over the sheet's third text line, at 7.4, so it must come after sheet().
        p.fillRect(QRectF(7, 6.2, 7, 1.6), QColor(220, 0, 0));
        p.setPen(QPen(kInk, 0.6));
        p.setBrush(kSkin);
        p.drawRoundedRect(QRectF(0.5, 8, 5, 5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 6.3, 4.5, 1.8), 0.8, 0.8);
    });
}

QIcon listReport() {
    return drawn([](QPainter& p) {
        sheet(p, QRectF(3.5, 0.5, 11, 12));
        p.setPen(QPen(kInk, 0.6));
        p.setBrush(kSkin);
        p.drawRoundedRect(QRectF(1, 10, 7, 5.5), 2, 2);
        p.drawRoundedRect(QRectF(5.5, 9.5, 2, 3), 0.8, 0.8);
    });
}

QIcon about() {
    return drawn([](QPainter& p) {
        const auto cog = [&](QPointF c, qreal r, int teeth, QColor colour) {
            QPainterPath path;
            for (int i = 0; i < teeth * 2; ++i) {
                // Corners alternate between the full radius and 0.72 of it, half a tooth apart: 8
                // teeth make 16 corners, one every 22.5 degrees.
                const qreal a = M_PI * i / teeth;
                const qreal rr = (i % 2 == 0) ? r : r * 0.72;
                const QPointF pt(c.x() + rr * qCos(a), c.y() + rr * qSin(a));
                i == 0 ? path.moveTo(pt) : path.lineTo(pt);
            }
            path.closeSubpath();
            // The path's default odd-even fill leaves this inner circle open as the hub.
            path.addEllipse(c, r * 0.3, r * 0.3);
            p.setPen(QPen(kInk, 0.6));
            p.setBrush(colour);
            p.drawPath(path);
        };
        cog(QPointF(6, 6.5), 5.5, 8, QColor(160, 160, 170));
        cog(QPointF(11.5, 11.5), 4, 7, QColor(200, 170, 60));
    });
}

QIcon exit() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        QPolygonF door;
        // The hinge side is the frame's left edge; the free side drops below the frame, which
        // makes the door seem to swing forward.
        door << QPointF(3.5, 1.5) << QPointF(9, 3) << QPointF(9, 16) << QPointF(3.5, 14.5);
        p.setBrush(QColor(170, 110, 50));
        p.drawPolygon(door);
        p.setBrush(QColor(240, 200, 0));
        p.drawEllipse(QPointF(7.8, 9), 0.8, 0.8);
    });
}

}  // namespace toolbaricons
