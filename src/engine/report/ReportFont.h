#pragma once

#include <QFont>
#include <QString>

// A font as a report names it: a family of the fonts the reports were drawn with ("Arial",
// "Tahoma") and a size in points. Report text is always regular and black.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;

    // The font to draw with: the family that stands in for family (ui::fontFamily) at
    // pointSize, regular, unhinted and without kerning, so that a text's width is the sum of
    // its characters' advances on every device.
    QFont qfont() const;

    bool operator==(const ReportFont& other) const = default;
};
