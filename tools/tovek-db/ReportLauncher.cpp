// tovek-db report, as the tool runs it: it reads the command line so far as to show the help or
// refuse a wrong one, then becomes the report program (exec), which reads it again and composes
// the report. The program keeps this process, so its output, exit code and signals are the
// tool's own.
#include "Command.h"
#include "Error.h"
#include "Output.h"
#include "ReportOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// The report program: beside the tool in the build tree, in ../libexec/tovek2002 when
// installed.
QString reportProgram() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString name = QLatin1String(kReportProgram);
    for (const QString& path :
         {dir + QLatin1Char('/') + name, dir + QLatin1String("/../libexec/tovek2002/") + name})
        if (QFileInfo(path).isExecutable()) return path;
    throw Error(QStringLiteral("report: the report program %1 is not installed beside %2")
                    .arg(name, QCoreApplication::applicationFilePath()));
}

}  // namespace

int runReport(const QStringList& arguments) {
    QCommandLineParser parser;
    if (!parseReportArguments(parser, ReportOptions(), arguments)) return 0;
    const QByteArray program = QFile::encodeName(reportProgram());
    std::vector<QByteArray> words{program, QByteArrayLiteral("report")};
    for (const QString& a : arguments) words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    output::finish();
    ::execv(program.constData(), argv.data());
    throw Error(QStringLiteral("report: cannot run %1: %2")
                    .arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(errno))));
}
