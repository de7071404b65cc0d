#pragma once

#include "FontMetricsMm.h"
#include "Primitive.h"
#include "ReportDefinition.h"
#include "ReportExpression.h"

#include <memory>
#include <optional>
#include <vector>

class ComposedPage;

// A report definition made ready to compose and draw: fonts measured, fields and expressions
// bound to their sources, fixed texts wrapped and placed once. Immutable once made; composed
// pages refer to it for everything that is not a field's or an expression's text, so it lives
// as long as they do (shared). Needs a QGuiApplication; used on one thread.
class ReportLayout {
public:
    // Throws Error for an unknown field or an invalid expression.
    explicit ReportLayout(const ReportDefinition& definition);
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    // A layout of the same definition, for another thread.
    std::shared_ptr<const ReportLayout> twin() const;

    const QString& title() const { return m_title; }
    const PageSetup& page() const { return m_page; }
    // The dataset to walk, or nullptr. Not owned.
    ReportDataSource* dataset() const { return m_dataset; }

    // The index of the band of that kind, or -1 when the report has none.
    int band(BandKind kind) const;
    double bandHeight(int band) const { return m_bands[band].height; }
    // How many texts a print of band records: one per field and expression, in element order.
    int dynamicCount(int band) const { return m_bands[band].dynamicCount; }

    // The texts of band's fields and expressions at a print: count and page for COUNT and
    // PageNumber, fields from their sources' current records. blank gives every text empty.
    void evaluate(int band, int count, int page, bool blank, std::vector<QString>& out) const;

    // Appends what band draws when printed at top (mm from the paper's top edge) with the
    // texts evaluate() gave.
    void draw(int band, double top, const std::vector<QString>& texts,
              std::vector<Primitive>& out) const;
    // Everything a composed page draws, in drawing order.
    std::vector<Primitive> draw(const ComposedPage& page) const;

    // The fonts that Primitive::font refers to.
    const ReportFont& font(int index) const { return m_fonts[index]->font; }
    int fontCount() const { return int(m_fonts.size()); }
    const FontMetricsMm& metrics(int font) const { return m_fonts[font]->metrics; }

private:
    struct Font {
        explicit Font(const ReportFont& f) : font(f), metrics(f) {}
        ReportFont font;
        FontMetricsMm metrics;
    };
    struct Item {
        ReportElement element;
        int font = -1;
        int slot = -1;                 // dynamic: index of its text in a print
        std::vector<Primitive> fixed;  // fixed: what it draws at band top 0
        std::optional<ReportExpression> expression;
        const ReportDataSource* source = nullptr;  // field: where it is read
        int field = -1;
        // A number or a date in a box of its own size: the fonts it may shrink to, largest first.
        std::vector<int> smaller;
    };
    struct Band {
        BandKind kind;
        double height;
        std::vector<Item> items;
        int dynamicCount = 0;
    };

    int fontIndex(const ReportFont& font);
    std::vector<int> smallerFonts(const ReportFont& font);
    int fittingFont(const Item& item, QStringView text) const;
    void drawText(const Item& item, double top, QStringView text,
                  std::vector<Primitive>& out) const;
    void drawLine(const Item& item, double top, std::vector<Primitive>& out) const;
    double boxLeft(const ReportElement& e, double width) const;

    ReportDefinition m_definition;
    QString m_title;
    PageSetup m_page;
    ReportDataSource* m_dataset;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::vector<Band> m_bands;
};
