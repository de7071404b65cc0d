#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>

// The database tool as the tests run it: the tovek-db beside the test program, in a home of the
// test's own (its configuration in HOME/config, its data in HOME/data), never the user's.
namespace toolrun {

// What one run of the tool gave.
struct Run {
    int exitCode = -1;  // -1 when it crashed or did not finish
    QByteArray out;
    QByteArray err;

    static QStringList linesOf(const QByteArray& bytes);
    QStringList lines() const { return linesOf(out); }
    QStringList errorLines() const { return linesOf(err); }
};

// Starts the tool in home; extra is added to the environment, and prefix, when given, is the
// command that runs it (as another user, say). The caller owns the process.
std::unique_ptr<QProcess> start(const QString& home, const QStringList& arguments,
                                const QProcessEnvironment& extra = {},
                                const QStringList& prefix = {});

// Starts the tool as start() does and waits for it, at most timeoutMs; then kills it.
Run run(const QString& home, const QStringList& arguments, const QProcessEnvironment& extra = {},
        const QStringList& prefix = {}, int timeoutMs = 10 * 60 * 1000);

// A file's bytes written or read, failing the test when they cannot be.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);  // "<cannot read>" when it cannot be read

}  // namespace toolrun
