// A worker's lowered priority: the thread that asks is lowered, and no other thread of the
// program (the window's thread above all), nor past the lowest niceness there is.
#include "ThreadPriority.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

int niceness() {
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

}  // namespace

class TestThreadPriority : public QObject {
    Q_OBJECT
private slots:
    void lowersTheCallingThreadOnly();
};

void TestThreadPriority::lowersTheCallingThreadOnly() {
    const int mine = niceness();
    int first = 0, twice = 0;
    std::thread worker([&] {
        lowerThreadPriority();
        first = niceness();
        lowerThreadPriority();
        twice = niceness();
    });
    worker.join();
    QCOMPARE(niceness(), mine);
    QVERIFY2(first > mine || mine == 19, qPrintable(QString::number(first)));
    QVERIFY(twice >= first);
    QVERIFY(twice <= 19);
    // A thread started after it is not lowered either.
    int later = 0;
    std::thread next([&] { later = niceness(); });
    next.join();
    QCOMPARE(later, mine);
}

QTEST_GUILESS_MAIN(TestThreadPriority)
#include "tst_threadpriority.moc"
