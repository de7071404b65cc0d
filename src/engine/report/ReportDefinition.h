#pragma once

#include "PageSetup.h"
#include "ReportBand.h"
#include "ReportFont.h"

#include <QString>

#include <deque>

class ReportDataSource;

// What a report is: its paper, its font, its bands and the dataset its detail band prints once
// per record. Bands of the same kind are not repeated; the order of bands here does not matter.
struct ReportDefinition {
    QString title;  // names the report in the preview and in saved files
    PageSetup page;
    ReportFont font;                      // for text elements that name no font
    ReportDataSource* dataset = nullptr;  // none: the detail band prints once. Not owned.
    std::deque<ReportBand> bands;

    // Adds a band of that kind and height and returns it for its elements; the reference stays
    // valid as bands are added.
    ReportBand& addBand(BandKind kind, double height) {
        bands.push_back(ReportBand{kind, height, {}});
        return bands.back();
    }
};
