/*
 * Moves pages to a PageDrawing in short timer slices. Each feed() hands in copied or newly
 * composed pages through feedSome() and starts the single-shot timer again until every page is in
 * or the drawing stops. However the drawing ends, its finished signal leads to end(), which joins
 * the thread, settles the failure text and emits ended().
 */
#include "BackgroundWrite.h"

#include "ComposedDocument.h"
#include "Error.h"
#include "ReportComposer.h"
#include "ReportLayout.h"

#include <QElapsedTimer>

#include <exception>

namespace {

constexpr int kSliceMs = 20;          // handing pages in between two looks at the events
constexpr int kWaitMs = 10;           // while the drawing has pages enough
constexpr int kRecordsPerStep = 128;  // records composed between two looks at the clock

}  // namespace

BackgroundWrite::BackgroundWrite(std::shared_ptr<const ReportLayout> drawingLayout,
                                 std::unique_ptr<PageDrawing::Target> target, QObject* parent)
    : QObject(parent),
      m_drawing(std::make_unique<PageDrawing>(std::move(drawingLayout), std::move(target))) {
    // finished() is emitted on the drawing thread; queued, it runs end() on this object's thread,
    // where joining the drawing thread is possible.
    connect(m_drawing.get(), &PageDrawing::finished, this, &BackgroundWrite::end,
            Qt::QueuedConnection);
    m_slice.setSingleShot(true);
    connect(&m_slice, &QTimer::timeout, this, &BackgroundWrite::feed);
    // The first slice waits for the event loop, so the delegating constructors can still set
    // m_document or m_composer.
    m_slice.start(0);
}

BackgroundWrite::BackgroundWrite(const ComposedDocument& document,
                                 std::unique_ptr<PageDrawing::Target> target, QObject* parent)
    : BackgroundWrite(document.layout().twin(), std::move(target), parent) {
    m_document = &document;
}

BackgroundWrite::BackgroundWrite(std::shared_ptr<const ReportLayout> layout, QPageRanges pages,
                                 std::unique_ptr<PageDrawing::Target> target, QObject* parent)
    : BackgroundWrite(layout->twin(), std::move(target), parent) {
    m_pages = std::move(pages);
    m_composer = std::make_unique<ReportComposer>(std::move(layout), [this](ComposedPage&& page) {
        if (m_pages.isEmpty() || m_pages.contains(page.number())) m_drawing->add(std::move(page));
    });
}

BackgroundWrite::~BackgroundWrite() {
    m_slice.stop();
    m_drawing->cancel();
    m_drawing->wait();
    // The composer's callback uses m_drawing, so it goes while that still exists.
    m_composer.reset();
}

void BackgroundWrite::cancel() {
    if (m_finished) return;
    m_cancelled = true;
    m_slice.stop();
    m_drawing->cancel();
    m_composer.reset();  // ends the walk over the data
}

// Hands in pages for a slice; true when every page is in.
bool BackgroundWrite::feedSome() {
    QElapsedTimer clock;
    clock.start();
    while (!m_drawing->done() && m_drawing->hasRoom() && clock.elapsed() < kSliceMs) {
        if (m_document) {
            if (m_copied >= m_document->pageCount()) return true;
            m_drawing->add(ComposedPage(m_document->page(m_copied++)));
        } else if (!m_composer->step(kRecordsPerStep)) {
            return true;
        }
    }
    return false;
}

void BackgroundWrite::feed() {
    if (m_cancelled || m_allAdded) return;
    try {
        m_allAdded = feedSome();
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Error*>(&e);
        m_failure = error ? error->message() : QString::fromLocal8Bit(e.what());
        // Cancelling ends the thread, and end() then reports the failure noted here; m_cancelled
        // stays false.
        m_drawing->cancel();
        return;
    }
    if (m_allAdded) {
        m_composer.reset();
        m_drawing->finishAdding();
    } else if (!m_drawing->done()) {
        // With room left the next slice follows as soon as events are handled; with eight pages
        // waiting it looks again after 10 ms.
        m_slice.start(m_drawing->hasRoom() ? 0 : kWaitMs);
    }
    if (m_drawing->pagesDrawn() != m_reported)
        emit progressed(m_reported = m_drawing->pagesDrawn());
}

void BackgroundWrite::end() {
    m_slice.stop();
    m_drawing->wait();
    m_composer.reset();
    m_finished = true;
    // A failure of the data comes first, and the drawing's own is asked for only without one.
    if (m_failure.isEmpty() && !m_cancelled) m_failure = m_drawing->failure();
    emit progressed(m_reported = m_drawing->pagesDrawn());
    emit ended();
}
