#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class FontMetricsMm;

// Breaking report text into the lines of its box.
namespace wordwrap {

// How many lines of a font fit a box of that height: the first needs the font's height, every
// further one its line spacing. 0 when not even one fits.
int linesThatFit(double boxHeight, const FontMetricsMm& metrics);

// The first maxLines lines of text wrapped to width (mm): each '\n' starts a paragraph, lines
// break after spaces and hyphens, a word wider than the box is cut to what fits. Spaces at the
// end of a line are dropped.
std::vector<QString> wrap(QStringView text, double width, const FontMetricsMm& metrics,
                          int maxLines);

// Whether text prints whole on the first line of a box of that width and height: one
// paragraph, no wider than the box, in a box high enough for one line.
bool fitsOneLine(QStringView text, double width, double height, const FontMetricsMm& metrics);

// The width of the widest paragraph of text, unwrapped and without trailing spaces.
double naturalWidth(QStringView text, const FontMetricsMm& metrics);

}  // namespace wordwrap
