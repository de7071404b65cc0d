// tovek-db backup and check: copies of the table files, and their soundness.
#include "Alias.h"
#include "Command.h"
#include "Database.h"
#include "EDatabaseError.h"
#include "History.h"
#include "Output.h"
#include "Progress.h"
#include "RegisterCopy.h"
#include "ServerStore.h"
#include "Staging.h"
#include "TableFile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// The register holds personal data: a warning, not a problem, when other users of the computer
// may read its table files or their journals.
void warnIfOthersCanRead(const QString& directory) {
    // Either bit is enough: a file with mode 0640 is listed because its group may read it, one
    // with mode 0600 is not.
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
    QStringList open;
    // The star after the extension takes in files whose names go on after it, as a journal's does.
    // Hidden files are looked at too.
    const QFileInfoList files =
        QDir(directory).entryInfoList({QStringLiteral("*.DB*"), QStringLiteral("*.db*")},
                                      QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (file.permissions() & others) open << file.absoluteFilePath();
    for (const QString& path : open)
        output::line(
            QStringLiteral("warning: %1 can be read by other users of this computer (chmod go-rwx)")
                .arg(path));
}

}  // namespace

// Makes all its refusals before it creates anything, then fills a staging folder, moves that to
// the target and only then reports. A failure on the way removes the staging folder and is thrown
// on.
int runBackup(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(database);
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The directory that receives the copies."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("backup")), arguments, 1, 1)) return 0;
    database::readOnlyWhereUnwritable();

    // A register on a server is backed up as the table files a single computer keeps.
    const alias::Target origin = alias::target(parser.value(database), QString());
    const bool onServer = origin.kind == alias::Target::Kind::Server;
    const QString source = onServer ? QString() : origin.location;
    // Made absolute so that a relative DIR has a definite parent, where the staging folder goes.
    const QString target = QDir(parser.positionalArguments().at(0)).absolutePath();
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isDir())
        throw Error(QStringLiteral("%1 exists already and is not a folder").arg(target));
    QStringList names;
    for (const QString& table : database::tableNames()) {
        // A copy keeps the file name found on the disk: if the source holds "takipdata.db" for
        // "TakipData.DB", the copy is "takipdata.db" too. A server has no such file, so the
        // table's own name is used.
        names << (onServer ? table : QFileInfo(database::tablePath(source, table)).fileName());
        const QString copy = QDir(target).absoluteFilePath(names.back());
        if (QFileInfo::exists(copy))
            throw Error(
                QStringLiteral("%1 exists already; a backup never overwrites a file").arg(copy));
    }
    // Hidden and system entries count as well, so a folder with nothing but a dot file in it is
    // refused. The loop above comes first to name the very file when an earlier backup is there.
    if (targetInfo.isDir() && !QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                    QDir::Hidden | QDir::System))
        throw Error(QStringLiteral("%1 is not empty; a backup goes into a new or an empty folder")
                        .arg(target));

    // Both copies are made in a folder beside the target, which then takes the target's place
    // in one step: the target holds the whole backup of both tables, or nothing.
    const QString parent = QFileInfo(target).absolutePath();
    // mkdir() below makes just one level, so the folders above it must exist by then.
    if (!QDir().mkpath(parent))
        throw Error(QStringLiteral("cannot create the directory %1").arg(parent));
    Progress progress(parser.isSet(quiet));
    QStringList copied;
    // Staging folders that an interrupted backup to this same target left behind are cleared away
    // first.
    for (const QString& left : staging::leftovers(target, QStringLiteral("backup")))
        QDir(left).removeRecursively();
    const QString staged = staging::temporarySibling(target, QStringLiteral("backup"));
    // mkdir() fails on a folder that exists, so one that still has this name has to go.
    QDir(staged).removeRecursively();
    // The folder is closed to other users before any record is written into it.
    if (!QDir().mkdir(staged) ||
        !QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw Error(QStringLiteral("cannot create the directory %1").arg(staged));
    try {
        if (onServer) {
            // The copies are written to the staging folder, so c.to names a path that will be gone
            // after the move. The line therefore joins the target with the file name alone.
            for (const registercopy::Copied& c :
                 registercopy::copy(origin, {alias::Target::Kind::Directory, staged}, progress))
                copied << QStringLiteral("copied %1 records of %2 from %3 to %4")
                              .arg(c.records)
                              .arg(c.from, origin.location,
                                   QDir(target).filePath(QFileInfo(c.to).fileName()));
            // The server's tables are copied by now. With no names left, the file loops below and
            // the report at the end do nothing for them.
            names.clear();
        }
        qint64 bytes = 0;
        // The total of the sizes is the full length of the bar; each file then advances it by its
        // own size. For a server it stays 0 and begin() is not called here.
        for (const QString& name : names) bytes += QFileInfo(QDir(source).filePath(name)).size();
        if (!onServer) progress.begin(QStringLiteral("copying"), bytes, Progress::Unit::Bytes);
        for (const QString& name : names) {
            const QString from = QDir(source).filePath(name);
            tablefile::backup(from, QDir(staged).filePath(name),
                              progress.copying(QFileInfo(from).size()));
            // Each file is synced, then the folder that lists them, and the move comes last, so
            // the target's name does not appear before its contents are on the disk.
            staging::sync(QDir(staged).filePath(name));
        }
        progress.note(QStringLiteral("saving"));
        staging::sync(staged);
        staging::moveIntoPlace(staged, target);
    } catch (...) {
        QDir(staged).removeRecursively();
        throw;
    }
    // Printed after the move, so no line claims a copy that a later failure took away.
    for (const QString& line : copied) output::line(line);
    for (const QString& name : names)
        output::line(QStringLiteral("copied %1 to %2")
                         .arg(QDir(source).filePath(name), QDir(target).filePath(name)));
    return 0;
}

// Goes through the tables one by one, repairing first if asked, and gathers all findings before
// printing them. The exit code is a failure when at least one problem was found; warnings and
// repair notes do not count.
int runCheck(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption repairOption(
        QStringLiteral("repair"),
        QStringLiteral("Makes the missing search keys and history, and the record count, first."));
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(repairOption);
    parser.addOption(database);
    parser.addOption(quiet);
    if (!parseArguments(parser, *findCommand(QStringLiteral("check")), arguments, 0, 0)) return 0;
    database::readOnlyWhereUnwritable();

    const alias::Target target = alias::target(parser.value(database), QString());
    const bool onServer = target.kind == alias::Target::Kind::Server;
    // Refused before anything is checked, which also means that the repair steps below deal with
    // table files alone.
    if (onServer && parser.isSet(repairOption))
        throw Error(
            QStringLiteral("check --repair mends table files; on a database server "
                           "\"tovek-db init\" makes what is missing"));
    const QString directory = target.location;
    if (!onServer) warnIfOthersCanRead(directory);
    int problems = 0;
    // The bar shows the parts of both files checked, each file weighed by its size.
    QStringList paths;
    qint64 bytes = 0;
    for (const QString& table : database::tableNames()) {
        // A server table gets an empty entry, so that the positions in paths still match those in
        // tableNames() when the loop below looks them up.
        paths << (onServer ? QString() : database::tablePath(directory, table));
        if (!onServer) bytes += QFileInfo(paths.back()).size();
    }
    // Lines are printed once the bar is gone, in the order of the tables.
    QStringList lines;
    // Optional so that the bar can be ended by reset() before the lines are printed, while the
    // function goes on.
    std::optional<Progress> progress;
    for (const QString& table : database::tableNames()) {
        const QString path = paths.at(database::tableNames().indexOf(table));
        const FieldDefs& fields = database::fieldsOf(table);
        // The repair runs before the check of the same table, so what it mended is no longer
        // reported as a problem.
        if (parser.isSet(repairOption)) {
            try {
                // The three steps share one try: if the keys cannot be made, the history and the
                // count are not attempted for this table. Lines on steps already done stay, and
                // the next table still gets its turn. Errors of another type end the command.
                if (const int made = tablefile::repairKeys(path, fields); made > 0)
                    lines << QStringLiteral("%1: made %2 missing search keys").arg(table).arg(made);
                if (history::install(path, fields) > 0)
                    lines << QStringLiteral("%1: made the history of the records").arg(table);
                if (tablefile::repairCount(path))
                    lines << QStringLiteral("%1: counted the records anew").arg(table);
            } catch (const EDatabaseError& e) {
                // The check below names what keeps the repair from being made.
                lines << QStringLiteral("%1; the search keys and the history cannot be made")
                             .arg(e.message());
            }
        }
        // Made on the first pass only; the second table goes on with the same bar.
        if (!progress) {
            progress.emplace(parser.isSet(quiet));
            progress->begin(QStringLiteral("checking"), bytes, Progress::Unit::Bytes);
        }
        const QString onServerName = tablefile::sqlTableName(table);
        // Two lists are joined in either case, one on the table itself and one on its history or
        // upkeep, so "ok" needs both to be empty.
        const QStringList found =
            onServer ? server::check(target.location, onServerName, fields) +
                           server::checkUpkeep(target.location, onServerName)
                     : tablefile::check(path, fields, progress->copying(QFileInfo(path).size())) +
                           history::check(path, fields);
        if (found.isEmpty()) lines << QStringLiteral("%1: ok").arg(table);
        lines << found;
        // Each line found is one problem: two for one table and one for the other end in "3
        // problems found".
        problems += int(found.size());
    }
    progress.reset();
    for (const QString& line : lines) output::line(line);
    if (problems > 0) {
        // The findings are finished before the error line with their number, the same order init
        // keeps.
        output::finish();
        output::error(problems == 1 ? QStringLiteral("1 problem found")
                                    : QStringLiteral("%1 problems found").arg(problems));
        return kFailureExit;
    }
    return 0;
}
