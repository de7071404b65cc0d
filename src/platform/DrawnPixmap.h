#pragma once

#include <QPixmap>

#include <functional>

class QPainter;

namespace ui {

// A transparent square picture of size pixels, drawn by draw with antialiasing on a 16 × 16
// grid scaled to the size. The program's small pictures are all drawn this way, in code.
QPixmap drawnPixmap(const std::function<void(QPainter&)>& draw, int size = 16);

}  // namespace ui
