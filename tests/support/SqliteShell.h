#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The sqlite3 shell on a table file, as another program that shares the file runs it. The shell
// waits for a lock as the engine does: the program's own connections take one for a moment now
// and then (its open, a post), and a shell that gives up at once makes a test fail by chance.
namespace sqliteshell {

inline constexpr int kLockWaitMs = 5000;

// What one run of the shell gave.
struct Run {
    int exitCode = -1;     // -1 when it crashed or did not finish
    bool crashed = false;  // ended by a signal
    QString out;
    QString err;
};

// Starts the shell in p on file, running each of commands (SQL or dot-commands) in turn, then
// what it reads from its standard input when commands is empty.
void start(QProcess& p, const QString& file, const QStringList& commands = {},
           int lockWaitMs = kLockWaitMs);

// Runs the shell on file with commands and waits for it; extra is added to its environment.
Run run(const QString& file, const QStringList& commands, const QProcessEnvironment& extra = {});

// What the shell prints for sql on file, or "sqlite3 failed: " and its error.
QString output(const QString& file, const QString& sql);

// Runs sql on file; the test fails with the shell's error when it fails.
void execute(const QString& file, const QString& sql);

}  // namespace sqliteshell
