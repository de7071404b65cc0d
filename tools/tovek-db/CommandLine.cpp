/*
 * Turns a command's argument list into checked values, or into a UsageError that names the command
 * or option at fault. A command adds its own options to a parser, among them the shared ones built
 * here, and then calls parseArguments, which knows only the options added before it. Option
 * values, including those numberOption converts, can be read only after that call returned true.
 */
#include "Command.h"

#include "Output.h"
#include "TableDefs.h"

bool parseArguments(QCommandLineParser& parser, const Command& command,
                    const QStringList& arguments, int minPositional, int maxPositional) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    parser.addOption(help);
    parser.setApplicationDescription(QLatin1String(command.description));
    const QString name = QLatin1String(command.name);
    // parse() skips the first element as the program's name, so one is put in front. It reports
    // failure by returning false, where process() would end the program.
    if (!parser.parse(QStringList{QStringLiteral("tovek-db")} + arguments))
        throw UsageError(
            QStringLiteral("%1: %2 (see \"tovek-db %1 --help\")").arg(name, parser.errorText()));
    // Tested before the counts, so that --help works without the required arguments.
    if (parser.isSet(help)) {
        // The parser's usage line names the program by its path; show the command instead.
        QString text = parser.helpText();
        const qsizetype endOfFirstLine = text.indexOf(QLatin1Char('\n'));
        text.replace(
            0, endOfFirstLine,
            QStringLiteral("Usage: tovek-db %1 %2").arg(name, QLatin1String(command.synopsis)));
        output::write(text.toUtf8());
        return false;
    }
    const qsizetype count = parser.positionalArguments().size();
    if (count < minPositional)
        throw UsageError(QStringLiteral("%1: missing arguments; usage: tovek-db %1 %2")
                             .arg(name, QLatin1String(command.synopsis)));
    // With a maximum of 2 and three arguments, at(2) names the first one too many.
    if (count > maxPositional)
        throw UsageError(QStringLiteral("%1: unexpected argument '%2'; usage: tovek-db %1 %3")
                             .arg(name, parser.positionalArguments().at(maxPositional),
                                  QLatin1String(command.synopsis)));
    return true;
}

QCommandLineOption filterOption() {
    return QCommandLineOption(
        QStringLiteral("filter"),
        QStringLiteral("Only the records that pass the filter, e.g. \"[Soyadi]='ka*'\"."),
        QStringLiteral("EXPR"));
}

QCommandLineOption databaseOption() {
    return QCommandLineOption(
        QStringLiteral("database"),
        QStringLiteral(
            "The database: an alias or, when the name holds '/', a directory (default: %1).")
            .arg(QLatin1String(tables::kAlias)),
        QStringLiteral("DIR-OR-ALIAS"), QLatin1String(tables::kAlias));
}

QCommandLineOption quietOption() {
    // Without a value name the option is a plain flag, read with isSet().
    return QCommandLineOption(
        QStringLiteral("quiet"),
        QStringLiteral("Shows no progress on the terminal; only the final lines are printed."));
}

qint64 numberOption(const QCommandLineParser& parser, const QString& option, qint64 minimum) {
    bool ok = false;
    const QString text = parser.value(option);
    const qint64 n = text.toLongLong(&ok);
    // A failed conversion, overflow included, gives 0, which would pass a minimum of 0 if ok were
    // not tested. An absent option without a default has an empty text and throws too.
    if (!ok || n < minimum)
        throw UsageError(QStringLiteral("--%1: '%2' is not a whole number of at least %3")
                             .arg(option, text)
                             .arg(minimum));
    return n;
}
