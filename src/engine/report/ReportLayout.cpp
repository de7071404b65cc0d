// Laying out elements on the page. A text element's box sits at its own left edge or, aligned
// to its band, flush left, centred or flush right across the band's width; a box fitted to its
// text is as wide as its widest line. The text is wrapped to the box width and only the lines
// that fit the box height print, each aligned across the box, starting at the box's top edge.
// A number or a date (a field of numbers or dates, an expression of COUNT, PageNumber and such
// fields) never prints cut: where it does not fit its box whole, it prints in the largest size
// of its font, in steps of a quarter point, in which it does. Lines run through the middle of
// their box, rectangles on its edges.
#include "ReportLayout.h"

#include "ComposedPage.h"
#include "Error.h"
#include "ReportDataSource.h"
#include "WordWrap.h"

#include <cmath>

namespace {

constexpr double kShrinkStep = 0.25;  // points
constexpr double kSmallest = 1;       // points; below it a number would not be read anyway

}  // namespace

ReportLayout::ReportLayout(const ReportDefinition& definition)
    : m_definition(definition),
      m_title(definition.title),
      m_page(definition.page),
      m_dataset(definition.dataset) {
    for (const ReportBand& b : definition.bands) {
        Band band{b.kind, b.height, {}, 0};
        for (const ReportElement& e : b.elements) {
            Item item;
            item.element = e;
            if (e.isText()) item.font = fontIndex(e.font.value_or(definition.font));
            if (e.kind == ElementKind::Field) {
                item.source = e.source ? e.source : definition.dataset;
                item.field = item.source ? item.source->fieldIndex(e.text) : -1;
                if (item.field < 0) throw Error(QStringLiteral("Field '%1' not found").arg(e.text));
            } else if (e.kind == ElementKind::Expression) {
                item.expression = ReportExpression::parse(e.text);
                item.expression->bind(definition.dataset);
            }
            if (e.isDynamic()) {
                item.slot = band.dynamicCount++;
                const bool numberOrDate = item.expression ? item.expression->isNumberOrDate()
                                                          : item.source->isNumberOrDate(item.field);
                if (numberOrDate && !e.autoSize)
                    item.smaller = smallerFonts(e.font.value_or(definition.font));
            } else if (e.isText()) {
                drawText(item, 0, e.text, item.fixed);
            } else {
                drawLine(item, 0, item.fixed);
            }
            band.items.push_back(std::move(item));
        }
        m_bands.push_back(std::move(band));
    }
}

std::shared_ptr<const ReportLayout> ReportLayout::twin() const {
    return std::make_shared<const ReportLayout>(m_definition);
}

int ReportLayout::fontIndex(const ReportFont& font) {
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i]->font == font) return int(i);
    m_fonts.push_back(std::make_unique<Font>(font));
    return int(m_fonts.size() - 1);
}

std::vector<int> ReportLayout::smallerFonts(const ReportFont& font) {
    std::vector<int> fonts;
    const int steps = int(std::floor((font.pointSize - kSmallest) / kShrinkStep + 1e-9));
    for (int i = 1; i <= steps; ++i)
        fonts.push_back(fontIndex(ReportFont{font.family, font.pointSize - i * kShrinkStep}));
    return fonts;
}

// The font item prints text in: its own, or for a number or a date that does not fit its box
// whole the largest smaller one in which it does (the smallest when none does).
int ReportLayout::fittingFont(const Item& item, QStringView text) const {
    const double width = item.element.box.width();
    const double height = item.element.box.height();
    if (item.smaller.empty() || wordwrap::fitsOneLine(text, width, height, metrics(item.font)))
        return item.font;
    for (int font : item.smaller)
        if (wordwrap::fitsOneLine(text, width, height, metrics(font))) return font;
    return item.smaller.back();
}

int ReportLayout::band(BandKind kind) const {
    for (std::size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].kind == kind) return int(i);
    return -1;
}

void ReportLayout::evaluate(int band, int count, int page, bool blank,
                            std::vector<QString>& out) const {
    const Band& b = m_bands[band];
    out.resize(std::size_t(b.dynamicCount));
    for (const Item& item : b.items) {
        if (item.slot < 0) continue;
        QString& text = out[std::size_t(item.slot)];
        if (blank)
            text.clear();
        else if (item.expression)
            text = item.expression->evaluate(count, page);
        else
            text = item.source->fieldText(item.field);
    }
}

double ReportLayout::boxLeft(const ReportElement& e, double width) const {
    switch (e.bandAlignment) {
        case BandAlignment::None:
            return e.box.left();
        case BandAlignment::Left:
            return 0;
        case BandAlignment::Centre:
            return (m_page.bandWidth() - width) / 2;
        case BandAlignment::Right:
            return m_page.bandWidth() - width;
    }
    return e.box.left();
}

void ReportLayout::drawText(const Item& item, double top, QStringView text,
                            std::vector<Primitive>& out) const {
    const ReportElement& e = item.element;
    const int font = fittingFont(item, text);
    const FontMetricsMm& m = metrics(font);
    const double width = e.autoSize ? wordwrap::naturalWidth(text, m) : e.box.width();
    const double left = m_page.leftMargin + boxLeft(e, width);
    const double boxTop = top + e.box.top();
    const int fit = wordwrap::linesThatFit(e.box.height(), m);
    const std::vector<QString> lines = wordwrap::wrap(text, width, m, fit);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const double lineTop = boxTop + double(i) * m.lineSpacing();
        const double lineWidth = m.width(lines[i]);
        double x = left;
        if (e.alignment == TextAlignment::Centre) x += (width - lineWidth) / 2;
        if (e.alignment == TextAlignment::Right) x += width - lineWidth;
        Primitive p;
        p.kind = Primitive::Kind::Text;
        p.box = QRectF(left, lineTop, width, m.height());
        p.origin = QPointF(x, lineTop + m.ascent());
        p.text = lines[i];
        p.font = font;
        p.alignment = e.alignment;
        out.push_back(std::move(p));
    }
    if (e.bottomRule) {
        const double y = boxTop + e.box.height() - kRuleMm / 2;
        Primitive rule;
        rule.kind = Primitive::Kind::Line;
        rule.line = QLineF(left, y, left + width, y);
        rule.width = kRuleMm;
        out.push_back(std::move(rule));
    }
}

void ReportLayout::drawLine(const Item& item, double top, std::vector<Primitive>& out) const {
    const ReportElement& e = item.element;
    const QRectF box(m_page.leftMargin + boxLeft(e, e.box.width()), top + e.box.top(),
                     e.box.width(), e.box.height());
    Primitive p;
    p.width = lineWidthMm(e.lineWeight);
    p.style = e.lineStyle;
    switch (e.kind) {
        case ElementKind::HorizontalLine:
            p.kind = Primitive::Kind::Line;
            p.line = QLineF(box.left(), box.center().y(), box.right(), box.center().y());
            break;
        case ElementKind::VerticalLine:
            p.kind = Primitive::Kind::Line;
            p.line = QLineF(box.center().x(), box.top(), box.center().x(), box.bottom());
            break;
        default:
            p.kind = Primitive::Kind::Rectangle;
            p.box = box;
            break;
    }
    out.push_back(std::move(p));
}

void ReportLayout::draw(int band, double top, const std::vector<QString>& texts,
                        std::vector<Primitive>& out) const {
    for (const Item& item : m_bands[band].items) {
        if (item.slot >= 0) {
            drawText(item, top, texts[std::size_t(item.slot)], out);
            continue;
        }
        for (Primitive p : item.fixed) {
            p.box.translate(0, top);
            p.line.translate(0, top);
            p.origin.ry() += top;
            out.push_back(std::move(p));
        }
    }
}

std::vector<Primitive> ReportLayout::draw(const ComposedPage& page) const {
    std::vector<Primitive> out;
    std::vector<QString> texts;
    for (const ComposedPage::Placement& placement : page.placements()) {
        page.texts(placement, dynamicCount(placement.band), texts);
        draw(placement.band, placement.top, texts, out);
    }
    return out;
}
