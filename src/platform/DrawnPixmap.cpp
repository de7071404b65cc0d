/*
 * Runs a caller's drawing code on a scaled painter and returns the picture.
 */
#include "DrawnPixmap.h"

#include <QPainter>

namespace ui {

QPixmap drawnPixmap(const std::function<void(QPainter&)>& draw, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 one unit covers two pixels.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

}  // namespace ui
