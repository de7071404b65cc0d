// tovek-db restore: puts the tables of a backup in the register's place, keeping the register as
// it was in a dated folder beside them.
//
// The backup's tables are copied next to the register first, under temporary names. Then the
// register's files are held for this process alone (which fails while a program has them open,
// and folds a journal left beside them into them), moved into the dated folder with any journal
// file of their names, and the copies take their places. A restore that is killed or fails
// loses nothing: the register's files are in their place or in a dated folder, and running the
// restore again completes it.
//
// A register on a database server takes the backup's records in one transaction of the server,
// which removes the records it holds and writes the backup's with their Kod and row ids: all or
// nothing. The records as they were stay in the server's history of them.
#include "Command.h"
#include "Database.h"
#include "EDatabaseError.h"
#include "Output.h"
#include "PgConnection.h"
#include "Progress.h"
#include "RegisterCopy.h"
#include "ServerStore.h"
#include "Staging.h"
#include "TableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

const char* const kJournals[] = {"-wal", "-shm", "-journal"};

// A new folder for the register as it was: "previous-YYYY-MM-DD-HHMMSS", numbered on when a
// restore in the same second made one already.
QString makePreviousFolder(const QString& directory) {
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("previous-%1%2")
                                 .arg(stamp, n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const QString path = QDir(directory).filePath(name);
        if (QDir(directory).mkdir(name)) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return path;
        }
        if (!QFileInfo::exists(path))
            throw Error(QStringLiteral("cannot create the directory %1").arg(path));
    }
}

void moveFile(const QString& from, const QString& to) {
    if (!QFile::rename(from, to)) throw Error(QStringLiteral("cannot move %1 to %2").arg(from, to));
}

// The backup must be whole and sound before anything is touched.
void checkBackup(const QString& backup) {
    for (const QString& table : database::tableNames()) {
        const QString path = database::tablePath(backup, table);
        if (!QFileInfo::exists(path))
            throw Error(QStringLiteral("%1 holds no %2; nothing was restored").arg(backup, table));
        const QStringList problems = tablefile::check(path, database::fieldsOf(table));
        if (!problems.isEmpty())
            throw Error(QStringLiteral("%1 is not a sound table file; nothing was restored: %2")
                            .arg(path, problems.first()));
    }
}

// A user who may not write every table of the register is told so before anything is read.
void requireWriting(const QString& conninfo) {
    pg::Connection c(conninfo, QString());
    for (const QString& table : database::tableNames()) {
        const pg::Result r = c.run(
            QStringLiteral("SELECT has_table_privilege(c.oid, 'INSERT') AND "
                           "has_table_privilege(c.oid, 'DELETE') FROM pg_class c WHERE c.oid = "
                           "to_regclass($1)"),
            {pg::quoted(tablefile::sqlTableName(table)).toUtf8()});
        if (r.rows() == 1 && r.text(0, 0) != "t")
            throw Error(QStringLiteral("the database user '%1' may only read the register in %2; "
                                       "nothing was restored")
                            .arg(c.user(), c.place()));
    }
}

int restoreOnServer(const QString& backup, const QString& conninfo, bool quiet) {
    requireWriting(conninfo);
    checkBackup(backup);
    database::readOnlyWhereUnwritable();
    Progress progress(quiet);
    for (const registercopy::Copied& c :
         registercopy::copy({alias::Target::Kind::Directory, backup},
                            {alias::Target::Kind::Server, conninfo}, progress, /*replace=*/true))
        output::line(QStringLiteral("restored %1 from %2 (%3 record%4)")
                         .arg(c.to, QDir(backup).filePath(c.from))
                         .arg(c.records)
                         .arg(c.records == 1 ? "" : "s"));
    output::line(
        QStringLiteral("the records as they were are kept in their history (see "
                       "\"tovek-db history\")"));
    return 0;
}

}  // namespace

int runRestore(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(database);
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The folder of the backup to restore."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("restore")), arguments, 1, 1)) return 0;

    const QString backup = QDir(parser.positionalArguments().at(0)).absolutePath();
    const alias::Target target = alias::target(parser.value(database), QString());
    if (target.kind == alias::Target::Kind::Server)
        return restoreOnServer(backup, target.location, parser.isSet(quiet));
    const QString directory = target.location;
    if (QFileInfo(backup).canonicalFilePath() == QFileInfo(directory).canonicalFilePath())
        throw Error(QStringLiteral("%1 is the register itself").arg(backup));

    checkBackup(backup);
    QStringList names;
    for (const QString& table : database::tableNames())
        names << QFileInfo(database::tablePath(directory, table)).fileName();

    // The copies, beside their places; what a killed restore left goes first.
    QStringList staged;
    Progress progress(parser.isSet(quiet));
    try {
        QStringList copies;
        qint64 bytes = 0;
        for (const QString& table : database::tableNames()) {
            copies << database::tablePath(backup, table);
            bytes += QFileInfo(copies.back()).size();
        }
        progress.begin(QStringLiteral("copying"), bytes, Progress::Unit::Bytes);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString place = QDir(directory).filePath(names[i]);
            for (const QString& left : staging::leftovers(place, QStringLiteral("restore")))
                staging::removeTableFile(left);
            staged << staging::temporarySibling(place, QStringLiteral("restore"));
            staging::removeTableFile(staged.back());
            tablefile::backup(copies[i], staged.back(),
                              progress.copying(QFileInfo(copies[i]).size()));
            staging::sync(staged.back());
        }
        progress.note(QStringLiteral("putting the tables in place"));
    } catch (...) {
        for (const QString& s : staged) staging::removeTableFile(s);
        throw;
    }

    std::vector<std::unique_ptr<tablefile::ExclusiveHold>> holds;
    try {
        for (const QString& name : names) {
            const QString place = QDir(directory).filePath(name);
            if (QFileInfo::exists(place))
                holds.push_back(std::make_unique<tablefile::ExclusiveHold>(place));
        }
    } catch (const EDatabaseError& e) {
        for (const QString& s : staged) staging::removeTableFile(s);
        throw Error(QStringLiteral("%1; close the program and try again. Nothing was restored")
                        .arg(e.message()));
    }

    const QString previous = makePreviousFolder(directory);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString place = QDir(directory).filePath(names[i]);
        const QString kept = QDir(previous).filePath(names[i]);
        if (QFileInfo::exists(place)) moveFile(place, kept);
        // A journal without its file must not join the restored one.
        for (const char* journal : kJournals)
            if (QFileInfo::exists(place + QLatin1String(journal)))
                moveFile(place + QLatin1String(journal), kept + QLatin1String(journal));
        staging::moveIntoPlace(staged[i], place);
    }
    holds.clear();
    staging::sync(previous);
    output::line(QStringLiteral("kept the register as it was in %1").arg(previous));
    for (const QString& name : names)
        output::line(QStringLiteral("restored %1 from %2")
                         .arg(QDir(directory).filePath(name), QDir(backup).filePath(name)));
    return 0;
}
