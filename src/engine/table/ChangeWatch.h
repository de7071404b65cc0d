#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;
class Store;

// Watches an open table's store for the changes other programs commit and has the table take
// them in, on the table's thread: the store's socket wakes it at once where the store has one
// (the server's notices), and a short timer asks the store in any case (a table file's change
// counter costs microseconds to read). Changes the table cannot take now (a pending edit, a long
// walk) wait for the next look; a failed look is tried again at the next, and no one is told.
class ChangeWatch : public QObject {
public:
    // take: takes what changed into the table; false when it must wait. It may throw.
    ChangeWatch(Store& store, std::function<bool()> take);
    ~ChangeWatch() override;

private:
    void look();
    void followSocket();

    Store& m_store;
    std::function<bool()> m_take;
    QTimer m_timer;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_pending = true;  // the first look makes sure of what came during the open
};
