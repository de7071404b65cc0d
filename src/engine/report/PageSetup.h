#pragma once

// The paper and its margins, in mm. Reports print in one column, portrait.
struct PageSetup {
    double paperWidth = 210;  // A4
    double paperHeight = 297;
    double topMargin = 10;
    double bottomMargin = 10;
    double leftMargin = 10;
    double rightMargin = 10;

    // The width of every band: the paper between the left and right margins.
    double bandWidth() const { return paperWidth - leftMargin - rightMargin; }
};
