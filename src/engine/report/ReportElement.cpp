/*
 * Builds band elements: the static functions fill in kind, box and text through make(), and line()
 * adds style and weight. What they don't set keeps the struct's defaults until a with...() setter
 * changes it in place.
 */
#include "ReportElement.h"

namespace {

ReportElement make(ElementKind kind, const QRectF& box, const QString& text = QString()) {
    ReportElement e;
    e.kind = kind;
    e.box = box;
    e.text = text;
    return e;
}

ReportElement line(ElementKind kind, const QRectF& box, LineStyle style, LineWeight weight) {
    ReportElement e = make(kind, box);
    e.lineStyle = style;
    e.lineWeight = weight;
    return e;
}

}  // namespace

ReportElement ReportElement::label(const QString& text, const QRectF& box) {
    return make(ElementKind::Label, box, text);
}

// The name is stored in text without a lookup, so an unknown field only shows when the report is
// prepared.
ReportElement ReportElement::field(const QString& name, const QRectF& box,
                                   ReportDataSource* source) {
    ReportElement e = make(ElementKind::Field, box, name);
    e.source = source;
    return e;
}

ReportElement ReportElement::expression(const QString& expression, const QRectF& box) {
    return make(ElementKind::Expression, box, expression);
}

ReportElement ReportElement::memo(const QStringList& lines, const QRectF& box) {
    // An empty entry keeps its paragraph: "a", "", "b" becomes "a\n\nb".
    return make(ElementKind::Memo, box, lines.join(QLatin1Char('\n')));
}

// The box places the line and weight sets its thickness: top 4 and height 2 put it at 5 mm.
ReportElement ReportElement::horizontalLine(const QRectF& box, LineStyle style, LineWeight weight) {
    return line(ElementKind::HorizontalLine, box, style, weight);
}

ReportElement ReportElement::verticalLine(const QRectF& box, LineStyle style, LineWeight weight) {
    return line(ElementKind::VerticalLine, box, style, weight);
}

ReportElement ReportElement::rectangle(const QRectF& box, LineWeight weight) {
    return line(ElementKind::Rectangle, box, LineStyle::Solid, weight);
}

// Returns this element, not a copy; on a temporary the reference ends with the full expression, so
// store the element by value.
ReportElement& ReportElement::withFont(const ReportFont& f) {
    font = f;
    return *this;
}

ReportElement& ReportElement::withAlignment(TextAlignment a) {
    alignment = a;
    return *this;
}

ReportElement& ReportElement::withBandAlignment(BandAlignment a) {
    bandAlignment = a;
    return *this;
}

ReportElement& ReportElement::withAutoSize() {
    autoSize = true;
    return *this;
}

ReportElement& ReportElement::withBottomRule() {
    bottomRule = true;
    return *this;
}
