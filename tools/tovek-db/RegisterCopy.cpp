/*
 * Copies the register's tables from one database to another, keeping each record's row id and
 * carrying over each table's last number. The sources are opened and counted before the target is
 * looked at, so progress runs over one total for all tables. A server target takes everything
 * through a single writer and a single commit; a directory target gets one writer per table file,
 * and files that were missing are built under temporary names and moved into place after the
 * commits. Filled targets are refused before the first record is written, unless a server's
 * records are to be replaced.
 */
#include "RegisterCopy.h"

#include "BulkWriter.h"
#include "Database.h"
#include "EDatabaseError.h"
#include "Error.h"
#include "Output.h"
#include "Progress.h"
#include "ServerStore.h"
#include "Staging.h"
#include "TableFile.h"
#include "TableSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace registercopy {
namespace {

using Kind = alias::Target::Kind;

// Refuses a target table that holds records, naming it and their number.
void refuseFilled(const alias::Target& to, const QString& name) {
    // Only the count matters: a table that exists but is empty passes.
    const qint64 n = TableSnapshot(to, name, database::fieldsOf(name), QString()).count();
    if (n > 0)
        throw Error(QStringLiteral("%1 in %2 holds %3 record%4; a copy goes only into empty "
                                   "tables")
                        .arg(tablefile::sqlTableName(name), describe(to))
                        .arg(n)
                        .arg(n == 1 ? "" : "s"));
}

// Appends every record of source with its row id to writer, counting them in progress after
// done others.
qint64 copyRecords(TableSnapshot& source, const std::function<void(const Row&, qint64)>& append,
                   Progress& progress, qint64& done) {
    // n counts this table alone, while done runs on across tables. With tables of 300 and 200
    // records, the second call takes done from 300 to 500 and returns 200. An Interrupted thrown
    // by advance() leaves through here, before the caller has committed.
    qint64 n = 0;
    source.forEach([&](qint64 id, const Row& row) {
        append(row, id);
        ++n;
        progress.advance(++done);
    });
    return n;
}

}  // namespace

QString describe(const alias::Target& target) {
    return target.location;
}

// The result has one entry per table, in the order of tableNames(). names, fields, sources and the
// per-table vectors below share that index, so they must be filled in the same order.
std::vector<Copied> copy(const alias::Target& from, const alias::Target& to, Progress& progress,
                         bool replace) {
    if (replace && to.kind != Kind::Server)
        throw Error(
            QStringLiteral("%1: a copy replaces only a server's records").arg(describe(to)));
    const QStringList list = database::tableNames();
    const std::vector<QString> names(list.begin(), list.end());
    std::vector<FieldDefs> fields;
    for (const QString& name : names) fields.push_back(database::fieldsOf(name));
    const std::vector<std::unique_ptr<TableSnapshot>> sources =
        TableSnapshot::ofRegister(from, list, fields, QString());
    qint64 total = 0;
    for (const auto& source : sources) total += source->count();
    std::vector<Copied> copied;
    qint64 done = 0;
    if (to.kind == Kind::Server) {
        // Recorded before the writer starts, because the answer is needed again afterwards: for
        // writeTo(), for the removal and for the grants.
        std::vector<bool> exists;
        for (const QString& name : names) {
            exists.push_back(server::tableExists(to.location, tablefile::sqlTableName(name)));
            if (exists.back() && !replace) refuseFilled(to, name);
        }
        progress.begin(QStringLiteral("copying"), total);
        // The target's tables are empty: their search keys are built once, after the records.
        server::Writer writer(to.location, /*withKeys=*/false);
        for (std::size_t i = 0; i < names.size(); ++i) {
            writer.writeTo(tablefile::sqlTableName(names[i]), fields[i], !exists[i]);
            // Without replace, an existing table was found empty above and has nothing to remove.
            if (exists[i] && replace) writer.removeRecords();
            const qint64 n = copyRecords(
                *sources[i], [&](const Row& row, qint64 id) { writer.append(row, id); }, progress,
                done);
            writer.continueAfter(sources[i]->lastNumber());
            copied.push_back({names[i], writer.place(), n});
        }
        // note() is the last call here that throws on a signal; once commit() begins, the copy
        // runs to its end.
        progress.note(QStringLiteral("saving"));
        writer.commit();
        // Needed only when at least one table was missing. The records are already committed, so a
        // database error here becomes a warning and the copy still counts as done.
        if (std::find(exists.begin(), exists.end(), false) != exists.end()) {
            QStringList tables;
            for (const QString& name : names) tables << tablefile::sqlTableName(name);
            try {
                server::grantRoles(to.location, tables);
            } catch (const EDatabaseError& e) {
                output::line(QStringLiteral("warning: the roles' rights on the new tables are "
                                            "not given (%1); run \"tovek-db init\" as the "
                                            "tables' owner")
                                 .arg(e.message()));
            }
        }
        return copied;
    }

    // In a directory: a table file that is there is filled in place, a missing one is made
    // under a temporary name beside it.
    std::vector<QString> paths, staged;
    for (const QString& name : names) {
        paths.push_back(database::tablePath(to.location, name));
        // What a copy that was killed left beside the table goes.
        for (const QString& left : staging::leftovers(paths.back(), QStringLiteral("copy")))
            QFile::remove(left);
        const bool exists = QFileInfo::exists(paths.back());
        if (exists) refuseFilled(to, name);
        // An empty name marks a table file that is filled in place; the steps below tell the two
        // cases apart by it.
        staged.push_back(exists ? QString()
                                : staging::temporarySibling(paths.back(), QStringLiteral("copy")));
    }
    const auto removeStaged = [&] {
        for (const QString& path : staged)
            if (!path.isEmpty()) staging::removeTableFile(path);
    };
    try {
        progress.begin(QStringLiteral("copying"), total);
        // Declared inside the try block, so an exception destroys the writers before the handler
        // removes the staged files they write to.
        std::vector<std::unique_ptr<bulk::Writer>> writers;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool isNew = !staged[i].isEmpty();
            if (isNew) {
                staging::removeTableFile(staged[i]);
                tablefile::create(staged[i], fields[i]);
            }
            writers.push_back(bulk::toFile(isNew ? staged[i] : paths[i], fields[i], !isNew));
            bulk::Writer& writer = *writers.back();
            const qint64 n = copyRecords(
                *sources[i], [&](const Row& row, qint64 id) { writer.append(row, id); }, progress,
                done);
            writer.continueAfter(sources[i]->lastNumber());
            copied.push_back({names[i], paths[i], n});
        }
        progress.note(QStringLiteral("saving"));
        // Commits start only after every table has been copied, so a failure in the second table
        // comes before the first is committed.
        for (auto& writer : writers) writer->commit();
        // Closed, a table file holds all it was given, with no journal beside it to move.
        writers.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (staged[i].isEmpty()) continue;
            staging::sync(staged[i]);
            staging::moveIntoPlace(staged[i], paths[i]);
            // Takes the file off removeStaged()'s list. If the second of three moves fails, the
            // first table stays in place and only the other two staged files are removed.
            staged[i].clear();
        }
    } catch (...) {
        removeStaged();
        throw;
    }
    return copied;
}

}  // namespace registercopy
