/*
 * Turns a report font into a QFont in which only family and size vary from one to another.
 */
#include "ReportFont.h"

#include "FontFamily.h"

QFont ReportFont::qfont() const {
    QFont font(ui::fontFamily(family));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}
