#pragma once

#include "ComposedPage.h"
#include "Primitive.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ReportLayout;

// Draws composed pages onto a target (a PDF file, a printer) on a thread of its own, in
// the order they are handed in, so that the thread that hands them in (the user-interface
// thread, composing or copying pages) goes on meanwhile. A few pages wait at most; the giver
// asks hasRoom() or waitForRoom() before it adds more. cancel() stops the drawing before the
// next page, and the target then keeps nothing. The layout is the drawing thread's alone.
class PageDrawing : public QObject {
    Q_OBJECT
public:
    // What the pages are drawn on. Its calls are made on the drawing thread.
    class Target {
    public:
        virtual ~Target() = default;
        // Opens the output for pages of layout; throws Error when it cannot.
        virtual void open(const ReportLayout& layout) = 0;
        // Draws the next page: what it draws, in mm, in drawing order. Throws Error.
        virtual void drawPage(const std::vector<Primitive>& page) = 0;
        // Ends the output; complete is false when the drawing was cancelled or failed, and
        // then nothing is to be kept. Returns why the output failed, or nothing.
        virtual QString close(bool complete) = 0;
    };

    // Starts the drawing thread. layout must be used by nothing else while it draws.
    PageDrawing(std::shared_ptr<const ReportLayout> layout, std::unique_ptr<Target> target);
    // Cancels what is left and waits for the thread.
    ~PageDrawing() override;
    PageDrawing(const PageDrawing&) = delete;
    PageDrawing& operator=(const PageDrawing&) = delete;

    // Whether fewer pages wait than the drawing keeps ready.
    bool hasRoom() const;
    // Blocks until hasRoom() or the drawing has ended.
    void waitForRoom() const;
    // Hands in the next page; never blocks.
    void add(ComposedPage&& page);
    // Tells that every page was handed in: the target is closed after the last one.
    void finishAdding();
    // Stops before the next page; the target keeps nothing.
    void cancel();
    // Waits for the thread to end.
    void wait();

    bool done() const { return m_done; }
    bool cancelled() const { return m_cancelled; }
    int pagesDrawn() const { return m_drawn; }
    // Why the drawing or the output failed, once done(); empty when it went through or was
    // cancelled.
    QString failure() const;

signals:
    // The drawing has ended (sent from the drawing thread).
    void finished();

private:
    void run();
    bool take(ComposedPage& page);
    void drawAll();

    static constexpr std::size_t kReady = 8;  // pages drawn ahead of need

    std::shared_ptr<const ReportLayout> m_layout;
    std::unique_ptr<Target> m_target;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<ComposedPage> m_pages;
    bool m_allAdded = false;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_done = false;
    std::atomic<int> m_drawn = 0;
    QString m_failure;
    std::thread m_thread;
};
