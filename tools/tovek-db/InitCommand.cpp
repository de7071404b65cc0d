// tovek-db init: the alias and the table files of a new installation, or the tables and roles
// of a register on the database server that the alias names.
#include "Alias.h"
#include "Command.h"
#include "Cp1254.h"
#include "Database.h"
#include "DemoData.h"
#include "Output.h"
#include "ServerStore.h"
#include "Staging.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString absoluteDirectory(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool sameDirectory(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return absoluteDirectory(a) == absoluteDirectory(b);
}

std::vector<Row> starterCrimes() {
    std::vector<Row> rows;
    for (const QString& name : commonCrimeNames()) rows.push_back({QVariant(), name});
    return rows;
}

void fillCrimeTable(const QString& path) {
    tablefile::Writer writer(path, tables::crimeFields());
    for (const Row& row : starterCrimes()) writer.append(row);
    writer.commit();
}

// Makes the table file under a temporary name beside its place and moves it there once it is
// whole and on the disk: an init that is killed, or meets a full disk, leaves no table file
// without its table. What a killed init left is removed first.
void createTable(const QString& path, const FieldDefs& fields, bool crimes) {
    for (const QString& left : staging::leftovers(path, QStringLiteral("new")))
        staging::removeTableFile(left);
    const QString temporary = staging::temporarySibling(path, QStringLiteral("new"));
    staging::removeTableFile(temporary);
    try {
        tablefile::create(temporary, fields);
        if (crimes) fillCrimeTable(temporary);
        staging::sync(temporary);
        staging::moveIntoPlace(temporary, path);
    } catch (...) {
        staging::removeTableFile(temporary);
        throw;
    }
}

// The tables the server lacks are made (each with its indexes, and its records, in one
// transaction); a sound table there is kept, a table that does not fit is named and left. The
// roles get their rights on the tables in any case.
int initOnServer(const QString& value) {
    const QString conninfo = alias::target(QLatin1String(tables::kAlias), QString()).location;
    output::line(QStringLiteral("alias %1 -> %2 (defined already)")
                     .arg(QLatin1String(tables::kAlias), value));
    QStringList broken;
    QStringList names;
    for (const QString& file : database::tableNames()) {
        const QString table = tablefile::sqlTableName(file);
        const FieldDefs& fields = database::fieldsOf(file);
        names << table;
        if (server::tableExists(conninfo, table)) {
            const QStringList problems = server::check(conninfo, table, fields);
            if (problems.isEmpty()) {
                output::line(QStringLiteral("kept existing table %1").arg(table));
                for (const QString& line : server::upgradeTable(conninfo, table, fields))
                    output::line(line);
            } else
                broken << QStringLiteral(
                              "table %1 on the server does not fit the register; it is "
                              "left as it is: %2")
                              .arg(table, problems.first());
            continue;
        }
        const bool crimes = file == QLatin1String(tables::kCrimeTable);
        server::createTable(conninfo, table, fields, crimes ? starterCrimes() : std::vector<Row>());
        if (crimes)
            output::line(QStringLiteral("created table %1 with %2 crime names")
                             .arg(table)
                             .arg(commonCrimeNames().size()));
        else
            output::line(QStringLiteral("created table %1").arg(table));
    }
    server::grantRoles(conninfo, names);
    output::line(
        QStringLiteral("role %1 may read and write the register, role %2 may only read "
                       "it")
            .arg(QLatin1String(server::kWritingRole), QLatin1String(server::kReadingRole)));
    if (broken.isEmpty()) return 0;
    output::finish();
    for (const QString& problem : broken) output::error(problem);
    return kFailureExit;
}

}  // namespace

int runInit(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("The directory of the table files when the alias is not defined yet "
                       "(default: %1).")
            .arg(alias::defaultDataDirectory()),
        QStringLiteral("DIR"));
    const QCommandLineOption redefineOption(
        QStringLiteral("redefine"),
        QStringLiteral("Points an alias that is defined already to --dir."));
    parser.addOption(dirOption);
    parser.addOption(redefineOption);
    if (!parseArguments(parser, *findCommand(QStringLiteral("init")), arguments, 0, 0)) return 0;
    if (parser.isSet(redefineOption) && !parser.isSet(dirOption))
        throw UsageError(QStringLiteral("init: --redefine needs --dir"));

    const QString name = QLatin1String(tables::kAlias);
    const QString defined = alias::lookup(name);
    if (alias::namesServer(defined) && !parser.isSet(redefineOption)) {
        if (parser.isSet(dirOption))
            throw Error(QStringLiteral("alias %1 names a database server, not %2; give "
                                       "--redefine to point it to a directory")
                            .arg(name, absoluteDirectory(parser.value(dirOption))));
        return initOnServer(defined);
    }
    QString directory = defined;
    QString message = QStringLiteral("alias %1 -> %2 (defined already)").arg(name, defined);
    if (defined.isEmpty()) {
        directory = absoluteDirectory(parser.isSet(dirOption) ? parser.value(dirOption)
                                                              : alias::defaultDataDirectory());
        message = QStringLiteral("alias %1 -> %2").arg(name, directory);
    } else if (parser.isSet(dirOption) && !sameDirectory(defined, parser.value(dirOption))) {
        directory = absoluteDirectory(parser.value(dirOption));
        if (!parser.isSet(redefineOption))
            throw Error(
                QStringLiteral("alias %1 points to %2, not to %3; give --redefine to change it")
                    .arg(name, defined, directory));
        message = QStringLiteral("alias %1 -> %2 (was %3)").arg(name, directory, defined);
    }
    // The configuration file is in code page 1254; another character would come back as '?'.
    if (directory != defined && !cp1254::canEncode(directory))
        throw Error(QStringLiteral("the alias cannot name %1: the engine's configuration keeps "
                                   "directory names in code page 1254")
                        .arg(directory));
    // A folder init makes is for its owner alone: the register holds personal data.
    const bool made = !QFileInfo::exists(directory);
    if (!QDir().mkpath(directory))
        throw Error(QStringLiteral("cannot create the directory %1").arg(directory));
    if (made &&
        !QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw Error(QStringLiteral("cannot make the directory %1 private").arg(directory));
    if (directory != defined) alias::define(name, directory);
    output::line(message);

    // A file in a table's place is kept only when it is a sound table file; any other is left
    // as it is, named, and the command fails: init never overwrites, nor calls a broken file kept.
    QStringList broken;
    for (const QString& table : database::tableNames()) {
        const QString path = database::tablePath(directory, table);
        const FieldDefs& fields = database::fieldsOf(table);
        if (QFileInfo::exists(path)) {
            const QStringList problems = tablefile::check(path, fields);
            if (problems.isEmpty())
                output::line(QStringLiteral("kept existing %1").arg(path));
            else
                broken << QStringLiteral(
                              "%1 is not a sound table file; it is left as it is "
                              "(see \"tovek-db check\"): %2")
                              .arg(path, problems.first());
            continue;
        }
        const bool crimes = table == QLatin1String(tables::kCrimeTable);
        createTable(path, fields, crimes);
        if (crimes)
            output::line(QStringLiteral("created %1 with %2 crime names")
                             .arg(path)
                             .arg(commonCrimeNames().size()));
        else
            output::line(QStringLiteral("created %1").arg(path));
    }
    if (broken.isEmpty()) return 0;
    output::finish();
    for (const QString& problem : broken) output::error(problem);
    return kFailureExit;
}
