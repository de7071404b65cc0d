#pragma once

#include "PageDrawing.h"

#include <QObject>
#include <QPageRanges>
#include <QTimer>

#include <memory>

class ComposedDocument;
class ReportComposer;
class ReportLayout;

// A PDF file or a print written in the background: the pages go to a drawing thread
// (PageDrawing) from the thread that made the write, in slices between its events, so that its
// windows answer meanwhile. The pages are copies of composed pages, or pages composed anew
// from the data as they are now (on this thread, which the data belong to).
class BackgroundWrite : public QObject {
    Q_OBJECT
public:
    // Draws the pages of document, which stays as it is and outlives the write.
    BackgroundWrite(const ComposedDocument& document, std::unique_ptr<PageDrawing::Target> target,
                    QObject* parent = nullptr);
    // Composes layout anew and draws the pages in pages (from 1; all when it is empty).
    BackgroundWrite(std::shared_ptr<const ReportLayout> layout, QPageRanges pages,
                    std::unique_ptr<PageDrawing::Target> target, QObject* parent = nullptr);
    // Cancels what is left and waits for the drawing thread.
    ~BackgroundWrite() override;

    // Stops at the next page; the target keeps nothing.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    bool finished() const { return m_finished; }
    int pagesDrawn() const { return m_drawing->pagesDrawn(); }
    // Why the write failed (the data, the drawing or the output), once finished; empty when it
    // went through or was cancelled.
    QString failure() const { return m_failure; }

signals:
    // More pages were drawn: count in all.
    void progressed(int count);
    // The write has ended; finished(), cancelled() and failure() tell how.
    void ended();

private:
    BackgroundWrite(std::shared_ptr<const ReportLayout> drawingLayout,
                    std::unique_ptr<PageDrawing::Target> target, QObject* parent);
    void feed();
    bool feedSome();
    void end();

    const ComposedDocument* m_document = nullptr;
    int m_copied = 0;
    std::unique_ptr<ReportComposer> m_composer;
    QPageRanges m_pages;
    std::unique_ptr<PageDrawing> m_drawing;
    QTimer m_slice;
    bool m_allAdded = false;
    bool m_cancelled = false;
    bool m_finished = false;
    int m_reported = 0;
    QString m_failure;
};
