// tovek-db backup and check: copies of the table files, and their soundness.
#include "Command.h"
#include "Database.h"
#include "EDatabaseError.h"
#include "Output.h"
#include "TableFile.h"

#include <QDir>
#include <QFileInfo>

int runBackup(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption database = databaseOption();
    parser.addOption(database);
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The directory that receives the copies."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("backup")), arguments, 1, 1)) return 0;

    const QString source = database::directory(parser.value(database));
    const QDir target(QDir(parser.positionalArguments().at(0)).absolutePath());
    // Both copies or, when one of them is in the way, none.
    QStringList sources, targets;
    for (const QString& table : database::tableNames()) {
        sources << database::tablePath(source, table);
        targets << target.absoluteFilePath(QFileInfo(sources.back()).fileName());
        if (QFileInfo::exists(targets.back()))
            throw Error(QStringLiteral("%1 exists already; a backup never overwrites a file")
                            .arg(targets.back()));
    }
    if (!QDir().mkpath(target.path()))
        throw Error(QStringLiteral("cannot create the directory %1").arg(target.path()));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        tablefile::backup(sources[i], targets[i]);
        output::line(QStringLiteral("copied %1 to %2").arg(sources[i], targets[i]));
    }
    return 0;
}

int runCheck(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption repairOption(QStringLiteral("repair"),
                                          QStringLiteral("Makes the missing search keys first."));
    const QCommandLineOption database = databaseOption();
    parser.addOption(repairOption);
    parser.addOption(database);
    if (!parseArguments(parser, *findCommand(QStringLiteral("check")), arguments, 0, 0)) return 0;

    const QString directory = database::directory(parser.value(database));
    int problems = 0;
    for (const QString& table : database::tableNames()) {
        const QString path = database::tablePath(directory, table);
        const FieldDefs& fields = database::fieldsOf(table);
        if (parser.isSet(repairOption)) {
            try {
                if (const int made = tablefile::repairKeys(path, fields); made > 0)
                    output::line(
                        QStringLiteral("%1: made %2 missing search keys").arg(table).arg(made));
            } catch (const EDatabaseError& e) {
                // The check below names what keeps the keys from being made.
                output::line(QStringLiteral("%1; the search keys cannot be made").arg(e.message()));
            }
        }
        const QStringList found = tablefile::check(path, fields);
        if (found.isEmpty()) output::line(QStringLiteral("%1: ok").arg(table));
        for (const QString& problem : found) output::line(problem);
        problems += int(found.size());
    }
    if (problems > 0) {
        output::finish();
        output::error(problems == 1 ? QStringLiteral("1 problem found")
                                    : QStringLiteral("%1 problems found").arg(problems));
        return kFailureExit;
    }
    return 0;
}
