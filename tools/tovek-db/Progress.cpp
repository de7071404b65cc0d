#include "Progress.h"

#include "Output.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Five redraws a second at most: enough to see it move, and no burden on a slow terminal.
constexpr qint64 kRedrawMs = 200;
constexpr int kMaxBarWidth = 30;
constexpr int kMinBarWidth = 10;

volatile std::sig_atomic_t g_signal = 0;

void onSignal(int signal) {
    if (g_signal != 0) {
        // A second signal: the user will not wait for the unwinding.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
}

// TOVEK_PROGRESS_STEP_MS makes each step of a stage wait that long first, so that a test can
// interrupt a stage of a small input in its middle. A signal ends the wait.
void waitForTests() {
    static const int ms = [] {
        bool ok = false;
        const int set = qEnvironmentVariableIntValue("TOVEK_PROGRESS_STEP_MS", &ok);
        return ok && set > 0 ? set : 0;
    }();
    for (int left = ms; left > 0 && g_signal == 0; left -= 5) ::usleep(1000 * std::min(left, 5));
}

int terminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// "0:07", "12:34", "1:02:03".
QString duration(qint64 seconds) {
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ms = QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(ms.rightJustified(5, QLatin1Char('0'))) : ms;
}

QString amount(qint64 n, Progress::Unit unit) {
    if (unit == Progress::Unit::Records) return QString::number(n);
    return QString::number(double(n) / (1024 * 1024), 'f', 1);
}

QString unitName(Progress::Unit unit) {
    return unit == Progress::Unit::Records ? QStringLiteral("records") : QStringLiteral("MB");
}

}  // namespace

void Progress::catchInterruptions() {
    static bool caught = false;
    if (std::exchange(caught, true)) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Progress::checkInterrupted() {
    if (g_signal != 0) throw Interrupted(g_signal);
}

Progress::Progress(bool quiet) : m_shown(!quiet && output::errorIsTerminal()) {
    catchInterruptions();
    m_started.start();
}

Progress::~Progress() {
    clear();
}

void Progress::begin(const QString& stage, qint64 total, Unit unit) {
    m_stage = stage;
    m_note.clear();
    m_total = total;
    m_done = 0;
    m_copied = 0;
    m_barWidth = -1;
    m_unit = unit;
    m_started.start();
    m_lastDraw = 0;
    m_sinceMs = -1;
    m_sinceDone = 0;
}

void Progress::advance(qint64 done) {
    waitForTests();
    checkInterrupted();
    m_done = done;
    if (m_shown && m_started.elapsed() - m_lastDraw >= kRedrawMs) draw();
}

std::function<void(int, int)> Progress::copying(qint64 bytes) {
    const qint64 before = std::exchange(m_copied, m_copied + bytes);
    return [this, before, bytes](int done, int total) {
        advance(before + (total > 0 ? bytes * done / total : bytes));
    };
}

void Progress::note(const QString& text) {
    checkInterrupted();
    m_note = text;
    if (m_total > 0) m_done = m_total;
    // Drawn at once, whatever the time of the last redraw, so the note is not missed.
    if (m_shown && m_drawn) draw();
}

void Progress::draw() {
    const qint64 elapsed = m_started.elapsed();
    m_lastDraw = elapsed;
    QString counts = amount(m_done, m_unit);
    if (m_total > 0) counts += QStringLiteral(" / ") + amount(m_total, m_unit);
    counts += QLatin1Char(' ') + unitName(m_unit);
    QString tail;
    if (!m_note.isEmpty()) {
        tail = m_note;
    } else if (m_sinceMs >= 0 && elapsed > m_sinceMs && m_done > m_sinceDone) {
        const double perSecond =
            double(m_done - m_sinceDone) * 1000.0 / double(elapsed - m_sinceMs);
        tail = m_unit == Unit::Records
                   ? QStringLiteral("%1/s").arg(qint64(perSecond))
                   : QStringLiteral("%1 MB/s").arg(amount(qint64(perSecond), m_unit));
        if (m_total > 0)
            tail += QStringLiteral("  %1 left")
                        .arg(duration(qint64(double(m_total - m_done) / perSecond + 0.5)));
    }
    if (m_sinceMs < 0) {
        // The first records often take longest (a table is read in), so the rate is measured
        // from the first drawing on, which shows none.
        m_sinceMs = elapsed;
        m_sinceDone = m_done;
    }
    const QString text = QStringLiteral("%1  %2").arg(counts, tail);
    const int width = terminalWidth() - 1;
    // The bar has one width for the stage, leaving room for the text beside it as it grows.
    if (m_barWidth < 0) {
        const QString widest = QStringLiteral("%1 / %1 %2  %3  00:00 left")
                                   .arg(amount(m_total, m_unit), unitName(m_unit),
                                        m_unit == Unit::Records ? QStringLiteral("999999/s")
                                                                : QStringLiteral("9999.9 MB/s"));
        const int room = width - int(m_stage.size() + widest.size()) - 4;
        m_barWidth = room >= kMinBarWidth ? std::min(room, kMaxBarWidth) : 0;
    }
    QString line = m_stage;
    if (m_total > 0 && m_barWidth > 0) {
        const int filled = int(double(m_barWidth) * double(m_done) / double(m_total));
        line += QStringLiteral(" [%1%2]").arg(QString(filled, QLatin1Char('#')),
                                              QString(m_barWidth - filled, QLatin1Char('.')));
    }
    line = (line + QLatin1Char(' ') + text).left(width);
    const QByteArray bytes = "\r" + line.toUtf8() + "\x1b[K";
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

void Progress::clear() {
    if (!m_drawn) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    m_drawn = false;
}
