#pragma once

#include "Primitive.h"

#include <QFont>
#include <QPen>

#include <vector>

class QPainter;
class ReportLayout;

// Draws pages of a layout onto a painter: the preview, a printer or a PDF file, all the same
// way. Millimetres become the device's units by its logical resolution, with the paper's
// top-left corner at the painter's origin; a transform set on the painter beforehand (the
// preview's zoom) applies on top. The painter stays with the caller.
class PagePainter {
public:
    PagePainter(QPainter& painter, const ReportLayout& layout);

    // Draws primitives, in their order: white rectangles with black outlines, black lines and
    // black text.
    void paint(const std::vector<Primitive>& primitives);

    // Device units per mm on the painter's device.
    double unitsPerMm() const { return m_scale; }

private:
    void usePen(double widthMm, LineStyle style);
    void useFont(int font);

    QPainter& m_painter;
    const ReportLayout& m_layout;
    double m_scale;
    std::vector<QFont> m_fonts;
    int m_font = -1;
    double m_penWidth = -1;
    LineStyle m_penStyle = LineStyle::Solid;
};
