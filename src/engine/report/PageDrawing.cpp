/*
 * Runs a queue between the thread that adds pages and the thread that draws them. One mutex guards
 * the queue and one condition variable tells both sides of each change: a page added, a page
 * taken, the end or a cancel. run() opens the target, draws what take() yields, closes the target
 * and emits finished() last.
 */
#include "PageDrawing.h"

#include "Error.h"
#include "ReportLayout.h"

#include <exception>

// m_thread is the last member declared, so run() starts when the others are ready.
PageDrawing::PageDrawing(std::shared_ptr<const ReportLayout> layout, std::unique_ptr<Target> target)
    : m_layout(std::move(layout)), m_target(std::move(target)), m_thread([this] { run(); }) {}

PageDrawing::~PageDrawing() {
    cancel();
    wait();
}

bool PageDrawing::hasRoom() const {
    std::lock_guard lock(m_mutex);
    return m_pages.size() < kReady;
}

void PageDrawing::waitForRoom() const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pages.size() < kReady || m_done || m_cancelled; });
}

void PageDrawing::add(ComposedPage&& page) {
    {
        std::lock_guard lock(m_mutex);
        m_pages.push_back(std::move(page));
    }
    m_changed.notify_all();
}

void PageDrawing::finishAdding() {
    {
        std::lock_guard lock(m_mutex);
        m_allAdded = true;
    }
    m_changed.notify_all();
}

void PageDrawing::cancel() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that a thread about to wait cannot miss it.
        m_cancelled = true;
        m_pages.clear();
    }
    m_changed.notify_all();
}

void PageDrawing::wait() {
    if (m_thread.joinable()) m_thread.join();
}

QString PageDrawing::failure() const {
    std::lock_guard lock(m_mutex);
    return m_failure;
}

// The next page to draw; false when there is none to come or the drawing is cancelled.
bool PageDrawing::take(ComposedPage& page) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pages.empty() || m_allAdded || m_cancelled; });
    // After finishAdding() the pages still waiting are drawn first; only an empty queue ends the
    // drawing.
    if (m_cancelled || m_pages.empty()) return false;
    page = std::move(m_pages.front());
    m_pages.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void PageDrawing::drawAll() {
    m_target->open(*m_layout);
    ComposedPage page;
    while (take(page)) {
        m_target->drawPage(m_layout->draw(page));
        ++m_drawn;
    }
}

void PageDrawing::run() {
    QString failure;
    try {
        drawAll();
    } catch (const Error& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // The target is closed after a failure or a cancel as well, even when open() threw.
    const QString closing = m_target->close(failure.isEmpty() && !m_cancelled);
    {
        std::lock_guard lock(m_mutex);
        m_failure = m_cancelled ? QString() : failure.isEmpty() ? closing : failure;
        m_done = true;
        m_pages.clear();
    }
    m_changed.notify_all();
    emit finished();
}
