#pragma once

#include "Command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// The report command as its command line reads it. The tool itself reads it so far as to show
// its help and refuse a wrong command line; the report program, which alone links the GUI
// libraries, reads it again and composes the report.

// The report command's entry in the list of commands; its run is the tool's own runReport.
const Command& reportCommand();

struct ReportOptions {
    QCommandLineOption filter;
    QCommandLineOption record;
    QCommandLineOption pdf;
    QCommandLineOption printer;
    QCommandLineOption pages;
    QCommandLineOption copies;
    QCommandLineOption database;
    QCommandLineOption quiet;

    ReportOptions();
};

// Reads arguments (those after "report") into parser with the options of options, as
// parseArguments does: false when the help was shown, UsageError for a wrong command line.
bool parseReportArguments(QCommandLineParser& parser, const ReportOptions& options,
                          const QStringList& arguments);

// The name of the report program, which lies beside the tool in the build tree and in
// ../libexec/tovek2002 from it when installed.
inline constexpr char kReportProgram[] = "tovek-db-report";
