// Word wrap, greedy: a line takes characters while the text up to the last one, trailing
// spaces not counted, fits the box width. When a character no longer fits, the line ends at the
// last break opportunity on it — after a run of spaces or after a hyphen — and the next line
// starts with the first character after it. A line with no break opportunity (one word wider
// than the box) is cut after the last character that fits, and at least one character, so
// that every line makes progress. Widths are sums of character advances, the same on every
// device; a line that fits here fits wherever it is drawn.
#include "WordWrap.h"

#include "FontMetricsMm.h"

#include <cmath>

namespace wordwrap {
namespace {

constexpr double kTolerance = 1e-6;  // mm; keeps a text of exactly the box width on one line

bool isSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimmedRight(QStringView text) {
    qsizetype n = text.size();
    while (n > 0 && isSpace(text[n - 1])) --n;
    return text.first(n);
}

// Appends the wrapped lines of one paragraph until lines holds maxLines.
void wrapParagraph(QStringView text, double width, const FontMetricsMm& metrics, int maxLines,
                   std::vector<QString>& lines) {
    if (metrics.width(text) <= width + kTolerance) {  // the common case: it fits as it is
        lines.push_back(trimmedRight(text).toString());
        return;
    }
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n && int(lines.size()) < maxLines) {
        double w = 0;            // of text[start, i)
        qsizetype breakAt = -1;  // the last break opportunity: the line may end there
        qsizetype i = start;
        while (i < n) {
            const QChar c = text[i];
            const qsizetype length =
                c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
            const double advance = metrics.width(text.sliced(i, length));
            if (!isSpace(c) && w + advance > width + kTolerance) break;
            w += advance;
            i += length;
            if (isSpace(c) ? i >= n || !isSpace(text[i]) : c == QLatin1Char('-')) breakAt = i;
        }
        qsizetype end = i;
        if (i < n) {
            if (breakAt > start)
                end = breakAt;
            else if (i == start)
                end = start + 1;  // not even one character fits: it makes a line alone
        }
        lines.push_back(trimmedRight(text.sliced(start, end - start)).toString());
        start = end;
    }
}

}  // namespace

int linesThatFit(double boxHeight, const FontMetricsMm& metrics) {
    if (boxHeight + kTolerance < metrics.height()) return 0;
    return 1 + int(std::floor((boxHeight - metrics.height() + kTolerance) / metrics.lineSpacing()));
}

std::vector<QString> wrap(QStringView text, double width, const FontMetricsMm& metrics,
                          int maxLines) {
    std::vector<QString> lines;
    qsizetype start = 0;
    while (int(lines.size()) < maxLines) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const QStringView paragraph = text.sliced(start, (end < 0 ? text.size() : end) - start);
        wrapParagraph(paragraph, width, metrics, maxLines, lines);
        if (end < 0) break;
        start = end + 1;
    }
    return lines;
}

bool fitsOneLine(QStringView text, double width, double height, const FontMetricsMm& metrics) {
    return !text.contains(QLatin1Char('\n')) && linesThatFit(height, metrics) > 0 &&
           metrics.width(trimmedRight(text)) <= width + kTolerance;
}

double naturalWidth(QStringView text, const FontMetricsMm& metrics) {
    double widest = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const QStringView paragraph = text.sliced(start, (end < 0 ? text.size() : end) - start);
        widest = std::max(widest, metrics.width(trimmedRight(paragraph)));
        if (end < 0) break;
        start = end + 1;
    }
    return widest;
}

}  // namespace wordwrap
