#pragma once

#include "ReportElement.h"

#include <vector>

// The kinds of band, in their order down a page.
enum class BandKind {
    Title,         // once, at the top of the first page
    ColumnHeader,  // at the top of every page, under the title on the first
    Detail,        // once per record of the dataset
    PageFooter,    // at the bottom of every page, ending on the bottom margin
};

// A strip across the page between the margins, of a fixed height in mm, holding elements that
// are drawn in their order (a later element covers an earlier one).
struct ReportBand {
    BandKind kind = BandKind::Detail;
    double height = 0;
    std::vector<ReportElement> elements;

    // Appends element and returns it, for further setting; the reference holds until the next
    // element is added.
    ReportElement& add(const ReportElement& element) {
        elements.push_back(element);
        return elements.back();
    }
};
