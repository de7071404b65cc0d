#include "FontFamily.h"

namespace ui {

QString fontFamily(const QString& windowsFamily) {
    // One family for the three Windows sans fonts, so that a window or a page never mixes two.
    // Liberation Sans has Arial's advance widths, and Tahoma and MS Sans Serif at the small
    // sizes the program uses are about as wide as Arial: pixel columns and millimetre boxes
    // laid out for any of them hold with it.
    for (const char* sans : {"Arial", "Tahoma", "MS Sans Serif"})
        if (windowsFamily.compare(QLatin1String(sans), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Liberation Sans");
    return windowsFamily;
}

}  // namespace ui
