/*
 * Draws each page on the device while the composer hands it over, so painting happens inside the
 * caller's step() or run().
 */
#include "PrintJob.h"

#include "Error.h"
#include "PagePainter.h"

#include <QPagedPaintDevice>

PrintJob::PrintJob(std::shared_ptr<const ReportLayout> layout, QPagedPaintDevice& device,
                   QPageRanges pages)
    : m_layout(layout),
      m_device(device),
      m_pages(std::move(pages)),
      m_composer(std::move(layout), [this](ComposedPage&& page) { drawPage(std::move(page)); }) {}

PrintJob::~PrintJob() {
    finish();
}

bool PrintJob::step(int records) {
    return m_composer.step(records);
}

void PrintJob::run() {
    m_composer.run();
}

bool PrintJob::finish() {
    // Dropped before the painter it was made on ends. A repeated call finds the painter inactive
    // and returns true.
    m_pagePainter.reset();
    return !m_painter.isActive() || m_painter.end();
}

void PrintJob::drawPage(ComposedPage&& page) {
    // With pages 2-3, page 1 leaves here, page 2 begins the painter and page 3 calls newPage().
    if (!m_pages.isEmpty() && !m_pages.contains(page.number())) return;
    if (!m_painter.isActive()) {
        if (m_drawn > 0 || !m_painter.begin(&m_device))
            throw Error(QStringLiteral("çıktı açılamadı"));
        m_pagePainter = std::make_unique<PagePainter>(m_painter, *m_layout);
    } else if (!m_device.newPage()) {
        throw Error(QStringLiteral("yazıcı yeni sayfaya geçemedi"));
    }
    m_pagePainter->paint(m_layout->draw(page));
    ++m_drawn;
}
