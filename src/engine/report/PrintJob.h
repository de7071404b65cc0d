#pragma once

#include "ReportComposer.h"

#include <QPageRanges>
#include <QPainter>

#include <memory>

class QPagedPaintDevice;
class PagePainter;

// Composes a report straight onto a printer or a PDF writer: every page is drawn as soon as it
// is composed and then dropped, so that nothing of the composition is kept. Goes in steps like
// ReportComposer. The device must show the paper's top-left corner at its origin (a QPrinter
// set to full page, a QPdfWriter without margins) and outlive the job.
class PrintJob {
public:
    // The pages in pages (from 1; all when it is empty) are drawn, the others only composed.
    PrintJob(std::shared_ptr<const ReportLayout> layout, QPagedPaintDevice& device,
             QPageRanges pages = {});
    // Ends the painting: what was drawn so far is sent or written.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Composes and draws up to records more detail bands; returns whether there is more.
    // Throws Error when the device cannot be painted on, and what the dataset throws.
    bool step(int records);
    void run();
    // Stops composing; the pages drawn so far stay.
    void stop() { m_composer.stop(); }
    // Ends the painting (also done by the destructor); returns false when the device failed.
    bool finish();

    bool finished() const { return m_composer.finished(); }
    int pagesComposed() const { return m_composer.pagesDone(); }
    int pagesDrawn() const { return m_drawn; }

private:
    void drawPage(ComposedPage&& page);

    std::shared_ptr<const ReportLayout> m_layout;
    QPagedPaintDevice& m_device;
    QPageRanges m_pages;
    QPainter m_painter;
    std::unique_ptr<PagePainter> m_pagePainter;
    int m_drawn = 0;
    ReportComposer m_composer;
};
