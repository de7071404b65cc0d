#pragma once

#include <QFont>
#include <QString>

// A font as a report names it: a family of the fonts the reports were drawn with ("Arial",
// "Tahoma") and a size in points. Report text is always regular and black.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;

    // The installed family that stands in for family, with the same or close metrics: Arial is
    // drawn in Liberation Sans, Tahoma and MS Sans Serif in DejaVu Sans; any other family as it
    // is named. The one place where report fonts are mapped.
    static QString installedFamily(const QString& family);

    // The font to draw with: the installed family at pointSize, regular, unhinted and without
    // kerning, so that a text's width is the sum of its characters' advances on every device.
    QFont qfont() const;

    bool operator==(const ReportFont& other) const = default;
};
