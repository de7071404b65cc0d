#pragma once

#include "Error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <span>

// A wrong command line: unknown command or option, a missing or malformed argument. The tool
// exits with kUsageExit for it, and with kFailureExit for every other error.
class UsageError : public Error {
public:
    using Error::Error;
};

inline constexpr int kFailureExit = 1;
inline constexpr int kUsageExit = 2;

// One command of the tool. run gets the arguments after the command's name and returns the
// exit code; errors are thrown (Error or one of its kinds).
struct Command {
    const char* name;
    const char* synopsis;     // the arguments, as the usage line shows them
    const char* summary;      // one line for the list of commands
    const char* description;  // what the command does, for its --help
    int (*run)(const QStringList& arguments);
};

// Every command, in the order the general help lists them.
std::span<const Command> commands();
const Command* findCommand(const QString& name);

// The general usage text: the commands and how to get help on one of them.
QString generalHelp();

// Reads a command's arguments into parser, to which it adds --help. Prints the command's help
// and returns false when --help was given. Throws UsageError for an unknown option, a missing
// option value or a number of positional arguments outside [minPositional, maxPositional].
bool parseArguments(QCommandLineParser& parser, const Command& command,
                    const QStringList& arguments, int minPositional, int maxPositional);

// The option --filter EXPR of the commands that write the records of a table.
QCommandLineOption filterOption();

// The option --database DIR-OR-ALIAS that every command reading tables takes.
QCommandLineOption databaseOption();

// The option --quiet of the commands that show their progress on a terminal.
QCommandLineOption quietOption();

// A whole number option value of at least minimum; throws UsageError naming the option.
qint64 numberOption(const QCommandLineParser& parser, const QString& option, qint64 minimum);

// The commands.
int runInit(const QStringList& arguments);
int runDemo(const QStringList& arguments);
int runQuery(const QStringList& arguments);
int runImportCsv(const QStringList& arguments);
int runExportCsv(const QStringList& arguments);
int runExportXlsx(const QStringList& arguments);
int runBackup(const QStringList& arguments);
int runRestore(const QStringList& arguments);
int runCheck(const QStringList& arguments);
int runReport(const QStringList& arguments);
int runHistory(const QStringList& arguments);
int runRestoreRecord(const QStringList& arguments);
int runCopy(const QStringList& arguments);
