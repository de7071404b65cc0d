// The bar's pictures on a 16 by 16 grid: triangles for the moves (with a bar at the end for
// first and last), a plus for insert, a minus for delete, a triangle pointing up for edit, a
// check mark for post and a cross for cancel. Each is drawn for every size asked, so they stay
// sharp on screens with more pixels per point.
#include "NavigatorIcons.h"

#include "DrawnPixmap.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kArrow(0, 0, 128);
const QColor kInsert(0, 128, 0);
const QColor kDelete(160, 0, 0);
const QColor kPost(0, 128, 0);
const QColor kCancel(160, 0, 0);

void triangle(QPainter& p, const QPointF& a, const QPointF& b, const QPointF& c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, p.brush());
}

void draw(QPainter& p, NavigatorButton button) {
    p.setPen(Qt::NoPen);
    switch (button) {
        case NavigatorButton::First:
            p.setBrush(kArrow);
            p.drawRect(QRectF(3, 3, 2, 10));
            triangle(p, {12, 3}, {12, 13}, {6, 8});
            break;
        case NavigatorButton::Prior:
            p.setBrush(kArrow);
            triangle(p, {11, 3}, {11, 13}, {5, 8});
            break;
        case NavigatorButton::Next:
            p.setBrush(kArrow);
            triangle(p, {5, 3}, {5, 13}, {11, 8});
            break;
        case NavigatorButton::Last:
            p.setBrush(kArrow);
            triangle(p, {4, 3}, {4, 13}, {10, 8});
            p.drawRect(QRectF(11, 3, 2, 10));
            break;
        case NavigatorButton::Insert:
            p.setBrush(kInsert);
            p.drawRect(QRectF(7, 3, 2, 10));
            p.drawRect(QRectF(3, 7, 10, 2));
            break;
        case NavigatorButton::Delete:
            p.setBrush(kDelete);
            p.drawRect(QRectF(3, 7, 10, 2));
            break;
        case NavigatorButton::Edit:
            p.setBrush(kArrow);
            triangle(p, {3, 11}, {13, 11}, {8, 5});
            break;
        case NavigatorButton::Post: {
            QPen pen(kPost, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({{3, 8.5}, {6.5, 12}, {13, 4}}));
            break;
        }
        case NavigatorButton::Cancel: {
            QPen pen(kCancel, 2.2, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        }
    }
}

}  // namespace

QIcon navigatorIcon(NavigatorButton button) {
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(ui::drawnPixmap([button](QPainter& p) { draw(p, button); }, size));
    return icon;
}
