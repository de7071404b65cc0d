/*
 * Measures a font once at 1000 pixels and scales the results to millimetres. width() adds up
 * advances, which advance() measures at first use and keeps: low characters in an array, the
 * others in a hash.
 */
#include "FontMetricsMm.h"

#include <cmath>

namespace {

constexpr int kReferencePixels = 1000;  // the size the font is measured at
constexpr double kMmPerPoint = 25.4 / 72.0;

QFont referenceFont(const ReportFont& font) {
    QFont f = font.qfont();
    f.setPixelSize(kReferencePixels);
    return f;
}

}  // namespace

FontMetricsMm::FontMetricsMm(const ReportFont& font)
    : m_metrics(referenceFont(font)),
      m_scale(font.pointSize * kMmPerPoint / kReferencePixels),
      m_ascent(m_metrics.ascent() * m_scale),
      m_height(m_metrics.height() * m_scale),
      m_lineSpacing(m_metrics.lineSpacing() * m_scale) {
    // NaN marks a width not yet measured; zero would not do, as it is a possible advance.
    m_direct.fill(std::nanf(""));
}

double FontMetricsMm::advance(char16_t c) const {
    if (c < kDirect) {
        float& a = m_direct[c];
        if (std::isnan(a)) a = float(m_metrics.horizontalAdvance(QChar(c)) * m_scale);
        return a;
    }
    auto it = m_other.constFind(c);
    if (it == m_other.constEnd())
        it = m_other.insert(c, m_metrics.horizontalAdvance(QChar(c)) * m_scale);
    return it.value();
}

double FontMetricsMm::width(QStringView text) const {
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A pair does not fit the 16-bit key of the caches and is measured each time.
            w += m_metrics.horizontalAdvance(text.mid(i, 2).toString()) * m_scale;
            ++i;
        } else {
            w += advance(c.unicode());
        }
    }
    return w;
}
