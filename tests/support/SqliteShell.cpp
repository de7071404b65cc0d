/*
 * Runs sqlite3 as a child process: start() builds the command line, run() collects the outcome,
 * and output() and execute() judge it by exit code.
 */
#include "SqliteShell.h"

#include <QTest>

namespace sqliteshell {

void start(QProcess& p, const QString& file, const QStringList& commands, int lockWaitMs) {
    p.start("sqlite3",
            QStringList{"-cmd", QString(".timeout %1").arg(lockWaitMs), file} + commands);
}

Run run(const QString& file, const QStringList& commands, const QProcessEnvironment& extra) {
    QProcess p;
    if (!extra.isEmpty()) {
        // The set environment replaces the inherited one, so extra is laid over a full copy.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        p.setProcessEnvironment(env);
    }
    start(p, file, commands);
    // Without commands the shell reads standard input; closing it lets the shell end.
    p.closeWriteChannel();
    Run result;
    // Also false when sqlite3 could not start; exitCode then stays -1, a failure to callers.
    if (!p.waitForFinished()) {
        p.kill();
        p.waitForFinished();
        result.err = "the shell did not finish: " + p.errorString();
        return result;
    }
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = QString::fromUtf8(p.readAllStandardError());
    result.crashed = p.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : p.exitCode();
    return result;
}

QString output(const QString& file, const QString& sql) {
    const Run r = run(file, {sql});
    return r.exitCode == 0 ? r.out : "sqlite3 failed: " + r.err;
}

void execute(const QString& file, const QString& sql) {
    const Run r = run(file, {sql});
    // On failure QVERIFY2 returns from this function only; the caller carries on.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

}  // namespace sqliteshell
