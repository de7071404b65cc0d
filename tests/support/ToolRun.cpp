/*
 * Runs the tool as a child process with its home and configuration redirected, and collects its
 * output and exit code. run() is start() plus a bounded wait.
 */
#include "ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace toolrun {

QStringList Run::linesOf(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Drops just the empty piece after the final line end: "a\n\n" still gives "a" and an empty
    // line.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

std::unique_ptr<QProcess> start(const QString& home, const QStringList& arguments,
                                const QProcessEnvironment& extra, const QStringList& prefix) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QDir(home).filePath("config"));
    env.insert("XDG_DATA_HOME", QDir(home).filePath("data"));
    env.insert("HOME", home);
    // Inserted last, so a test can override even HOME.
    env.insert(extra);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(home);
    const QString program = QCoreApplication::applicationDirPath() + "/tovek-db";
    if (prefix.isEmpty())
        p->start(program, arguments);
    else
        p->start(prefix.first(), prefix.mid(1) + QStringList{program} + arguments);
    // A tool that reads its standard input gets the end of it at once instead of waiting.
    p->closeWriteChannel();
    return p;
}

Run run(const QString& home, const QStringList& arguments, const QProcessEnvironment& extra,
        const QStringList& prefix, int timeoutMs) {
    const std::unique_ptr<QProcess> p = start(home, arguments, extra, prefix);
    Run result;
    if (!p->waitForFinished(timeoutMs)) {
        p->kill();
        // Reaps the killed process before its QProcess is destroyed; exitCode keeps its -1.
        p->waitForFinished();
        result.err = "tovek-db did not finish";
        return result;
    }
    result.out = p->readAllStandardOutput();
    result.err = p->readAllStandardError();
    result.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    return result;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed check returns from this function alone; the calling test goes on unless it looks at
    // the result.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot read>");
}

}  // namespace toolrun
