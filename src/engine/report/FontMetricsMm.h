#pragma once

#include "ReportFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringView>

#include <array>

// The measures of a report font in millimetres, the same on every device: taken from the font
// at a large reference size and scaled to its point size. Widths are sums of character
// advances (report fonts do not kern), kept per character once measured. Needs a
// QGuiApplication.
class FontMetricsMm {
public:
    explicit FontMetricsMm(const ReportFont& font);
    FontMetricsMm(const FontMetricsMm&) = delete;
    FontMetricsMm& operator=(const FontMetricsMm&) = delete;

    double ascent() const { return m_ascent; }
    // Ascent plus descent: the height one line of text needs.
    double height() const { return m_height; }
    // The distance from one line's top to the next one's.
    double lineSpacing() const { return m_lineSpacing; }

    // The advance width of text on one line.
    double width(QStringView text) const;

private:
    double advance(char16_t c) const;

    static constexpr int kDirect = 0x250;  // Latin, with every Turkish letter, looked up directly

    QFontMetricsF m_metrics;
    double m_scale;  // millimetres per reference unit
    double m_ascent;
    double m_height;
    double m_lineSpacing;
    mutable std::array<float, kDirect> m_direct;
    mutable QHash<char16_t, double> m_other;
};
