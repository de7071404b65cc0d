#include "ThreadPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Niceness added to the process's own: at ten the scheduler gives a thread of normal priority
// about nine times the processor of a worker.
constexpr int kNicer = 10;
constexpr int kNicest = 19;

}  // namespace

void lowerThreadPriority() {
    // Each thread has a niceness of its own, addressed by its thread id.
    const id_t thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno != 0) return;
    setpriority(PRIO_PROCESS, thread, std::min(now + kNicer, kNicest));
}

#else

void lowerThreadPriority() {}

#endif
