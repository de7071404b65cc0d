#include "ChangeWatch.h"

#include "EDatabaseError.h"
#include "Store.h"

#include <QSocketNotifier>

namespace {

// How often the store is asked: well within a second, and a few microseconds each time.
constexpr int kLookMs = 100;

}  // namespace

ChangeWatch::ChangeWatch(Store& store, std::function<bool()> take)
    : m_store(store), m_take(std::move(take)) {
    try {
        m_store.othersChanged();  // what it counts from
    } catch (const std::exception&) {
    }
    followSocket();
    m_timer.setInterval(kLookMs);
    connect(&m_timer, &QTimer::timeout, this, &ChangeWatch::look);
    m_timer.start();
}

ChangeWatch::~ChangeWatch() = default;

void ChangeWatch::look() {
    try {
        if (m_store.othersChanged()) m_pending = true;
        if (m_pending && m_take()) m_pending = false;
    } catch (const std::exception&) {
        // Quiet: the next look tries again, and the user's own next operation says what is wrong.
    }
    followSocket();
}

// The socket may change when the store's connection is made again.
void ChangeWatch::followSocket() {
    int socket = -1;
    try {
        socket = m_store.changeSocket();
    } catch (const std::exception&) {
    }
    if (m_notifier && m_notifier->socket() == socket) return;
    m_notifier.reset();
    if (socket < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ChangeWatch::look);
}
