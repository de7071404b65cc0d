#pragma once

#include "ReportElement.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

// One thing drawn on a page, in mm from the paper's top-left corner: a line of text, a line or
// a rectangle. What the painter back end draws and what tests read back.
struct Primitive {
    enum class Kind { Text, Line, Rectangle };

    Kind kind = Kind::Text;
    // Text: the box of this line of text (the element's box across, one line of the font
    // down). Rectangle: the rectangle.
    QRectF box;
    QLineF line;                                    // Line: its ends, on the middle of the stroke
    QPointF origin;                                 // Text: where its baseline starts
    QString text;                                   // Text
    int font = -1;                                  // Text: index into the layout's fonts
    TextAlignment alignment = TextAlignment::Left;  // Text: how it sits in its box
    double width = 0;                               // Line, Rectangle: stroke width in mm
    LineStyle style = LineStyle::Solid;             // Line
};
