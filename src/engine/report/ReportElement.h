#pragma once

#include "ReportFont.h"

#include <QRectF>
#include <QStringList>

#include <optional>

class ReportDataSource;

enum class ElementKind {
    Label,           // fixed text
    Field,           // the display text of a field of the current record
    Expression,      // text computed at every print (see ReportExpression)
    Memo,            // fixed text of several lines, each a paragraph
    HorizontalLine,  // through the middle of the box, across its width
    VerticalLine,    // through the middle of the box, down its height
    Rectangle,       // black outline on the box, white inside
};

// Where text sits across its box.
enum class TextAlignment { Left, Centre, Right };

// Where a box sits across its band: at its own left edge, or flush left, centred or flush right.
enum class BandAlignment { None, Left, Centre, Right };

enum class LineStyle { Solid, Dotted, DashDot };

// Thin lines are 1 px at 96 dpi wide, thick ones 2 px: the device units the layouts were
// drawn in, kept the same on every device.
enum class LineWeight { Thin, Thick };

inline constexpr double kThinLineMm = 25.4 / 96;       // 0.26 mm
inline constexpr double kThickLineMm = 2 * 25.4 / 96;  // 0.53 mm
inline constexpr double kRuleMm = 25.4 / 72;           // the 1-point rule under a box

// The width in mm of a line of that weight.
constexpr double lineWidthMm(LineWeight weight) {
    return weight == LineWeight::Thick ? kThickLineMm : kThinLineMm;
}

// One element of a band, placed by its box: left, top, width and height in mm from the band's
// top-left corner. Built with the functions below and refined with the with...() setters.
struct ReportElement {
    ElementKind kind = ElementKind::Label;
    QRectF box;
    // The label's text, the memo's lines joined by '\n', the expression, or the field's name.
    QString text;
    // The source a field is read from; nullptr reads the report's dataset. Not owned.
    ReportDataSource* source = nullptr;
    std::optional<ReportFont> font;  // none: the report's font
    TextAlignment alignment = TextAlignment::Left;
    BandAlignment bandAlignment = BandAlignment::None;
    bool autoSize = false;    // the box is as wide as its text (widest line), not wrapped
    bool bottomRule = false;  // a 1-point rule along the bottom edge of the box
    LineStyle lineStyle = LineStyle::Solid;
    LineWeight lineWeight = LineWeight::Thin;

    static ReportElement label(const QString& text, const QRectF& box);
    static ReportElement field(const QString& name, const QRectF& box,
                               ReportDataSource* source = nullptr);
    static ReportElement expression(const QString& expression, const QRectF& box);
    static ReportElement memo(const QStringList& lines, const QRectF& box);
    static ReportElement horizontalLine(const QRectF& box, LineStyle style = LineStyle::Solid,
                                        LineWeight weight = LineWeight::Thin);
    static ReportElement verticalLine(const QRectF& box, LineStyle style = LineStyle::Solid,
                                      LineWeight weight = LineWeight::Thin);
    static ReportElement rectangle(const QRectF& box, LineWeight weight = LineWeight::Thin);

    ReportElement& withFont(const ReportFont& f);
    ReportElement& withAlignment(TextAlignment a);
    ReportElement& withBandAlignment(BandAlignment a);
    ReportElement& withAutoSize();
    ReportElement& withBottomRule();

    bool isText() const { return kind <= ElementKind::Memo; }
    // Whether the text is known only at the print of its band (a field or an expression).
    bool isDynamic() const { return kind == ElementKind::Field || kind == ElementKind::Expression; }
};
