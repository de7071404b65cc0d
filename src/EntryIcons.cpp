// Each picture is one drawing routine that takes its colours as arguments, so the printer's
// greyed image is the same drawing in shades of grey with a white shadow, as disabled pictures
// of the original platform look.
#include "EntryIcons.h"

#include "DrawnPixmap.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace entryicons {
namespace {

struct PrinterColours {
    QColor ink;
    QColor body;
    QColor top;
    QColor paper;
    QColor lamp;
};

void printerShape(QPainter& p, const PrinterColours& c, QPointF offset) {
    p.save();
    p.translate(offset);
    p.setPen(QPen(c.ink, 0.8));
    // The sheet waiting at the back.
    p.setBrush(c.paper);
    p.drawRect(QRectF(4.5, 0.5, 7, 5));
    // The body and its sloping top.
    p.setBrush(c.top);
    QPolygonF top;
    top << QPointF(2.5, 5.5) << QPointF(13.5, 5.5) << QPointF(15, 8.5) << QPointF(1, 8.5);
    p.drawPolygon(top);
    p.setBrush(c.body);
    p.drawRect(QRectF(1, 8.5, 14, 4));
    // The printed sheet coming out at the front, with lines of text.
    p.setBrush(c.paper);
    p.drawRect(QRectF(3.5, 11, 9, 4.5));
    p.setPen(QPen(c.ink, 0.6));
    p.drawLine(QPointF(5, 12.8), QPointF(11, 12.8));
    p.drawLine(QPointF(5, 14.3), QPointF(9.5, 14.3));
    p.setPen(Qt::NoPen);
    p.setBrush(c.lamp);
    p.drawEllipse(QPointF(13, 10.2), 0.8, 0.8);
    p.restore();
}

}  // namespace

QIcon ok() {
    return QIcon(ui::drawnPixmap([](QPainter& p) {
        QPainterPath mark;
        mark.moveTo(1.5, 8.5);
        mark.lineTo(4, 6);
        mark.lineTo(6.5, 8.5);
        mark.lineTo(13, 2);
        mark.lineTo(15, 4);
        mark.lineTo(6.5, 12.5);
        mark.closeSubpath();
        p.setPen(QPen(QColor(0, 70, 0), 0.8));
        p.setBrush(QColor(0, 160, 0));
        p.drawPath(mark);
    }));
}

QIcon printer() {
    QIcon icon(ui::drawnPixmap([](QPainter& p) {
        printerShape(p,
                     {QColor(30, 30, 30), QColor(150, 150, 150), QColor(200, 200, 200), Qt::white,
                      QColor(0, 190, 0)},
                     QPointF(0, 0));
    }));
    icon.addPixmap(
        ui::drawnPixmap([](QPainter& p) {
            const QColor grey(128, 128, 128);
            printerShape(p,
                         {Qt::white, Qt::transparent, Qt::transparent, Qt::transparent, Qt::white},
                         QPointF(0.5, 0.5));
            printerShape(p, {grey, Qt::transparent, Qt::transparent, Qt::transparent, grey},
                         QPointF(0, 0));
        }),
        QIcon::Disabled);
    return icon;
}

QIcon close() {
    return QIcon(ui::drawnPixmap([](QPainter& p) {
        // The frame with the dark opening, then the door swung open towards the viewer.
        p.setPen(QPen(QColor(40, 40, 40), 0.8));
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(4.5, 1.5, 9, 13.5));
        QPolygonF door;
        door << QPointF(4.5, 1.5) << QPointF(10, 3) << QPointF(10, 16) << QPointF(4.5, 15);
        p.setBrush(QColor(180, 120, 50));
        p.drawPolygon(door);
        p.setBrush(QColor(240, 200, 0));
        p.drawEllipse(QPointF(8.7, 9.3), 0.8, 0.8);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawLine(QPointF(0.5, 15.5), QPointF(15.5, 15.5));
    }));
}

}  // namespace entryicons
