#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

// Progress of a long command, and its interruption.
//
// On a terminal the standard error shows one line that is redrawn at most five times a second:
// a bar, the count, the rate and the time left ("[#####.....] 4000 / 10000 records 2500/s 0:02
// left"). Elsewhere, and with --quiet, nothing is shown: the command's final line on the
// standard output is all there is.
//
// From the first Progress on, Ctrl+C (SIGINT) and SIGTERM do not end the process at once:
// advance() or note() throws Interrupted, so that the command unwinds as on an error, removing
// what it staged and rolling back what it wrote, and the tool exits with 128 + the signal's
// number. A command's last step (a commit, a move into place) is not interrupted: the command
// then ends as if no signal had come. A second signal ends the process at once, which leaves
// what a kill leaves: all or nothing as well, staged files for the next run to remove.
class Progress {
public:
    enum class Unit { Records, Bytes };

    // quiet: no bar even on a terminal.
    explicit Progress(bool quiet);
    // Takes the line away, also when the command fails, so that what follows starts on a
    // clean line.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Begins a stage ("checking", "importing"): total units to go through, 0 when not known.
    void begin(const QString& stage, qint64 total, Unit unit = Unit::Records);
    // done of the stage's units are through; throws Interrupted when a signal came.
    void advance(qint64 done);
    // In a stage of bytes, the progress callback of tablefile::backup() for the next file, of
    // bytes bytes, copied after those of the earlier calls.
    std::function<void(int done, int total)> copying(qint64 bytes);
    // The stage's units are all through and what follows has no count ("making the search
    // keys"): shown after the full bar until the next stage or the end. Throws Interrupted as
    // advance() does.
    void note(const QString& text);

private:
    static void catchInterruptions();
    static void checkInterrupted();

    void draw();
    void clear();

    bool m_shown;
    bool m_drawn = false;
    QString m_stage;
    QString m_note;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_copied = 0;  // the bytes of the files copying() was called for
    Unit m_unit = Unit::Records;
    QElapsedTimer m_started;
    qint64 m_lastDraw = 0;
    int m_barWidth = -1;    // not chosen yet
    qint64 m_sinceMs = -1;  // the rate is measured from this time and count of the stage on,
                            // those of its first drawing
    qint64 m_sinceDone = 0;
};

// A command stopped by a signal; main() exits with code().
class Interrupted {
public:
    explicit Interrupted(int signal) : m_signal(signal) {}
    int signal() const { return m_signal; }
    int code() const { return 128 + m_signal; }

private:
    int m_signal;
};
