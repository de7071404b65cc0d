// tovek-db copy: a whole register moved between table files and a database server, either way,
// or between two directories.
#include "Command.h"
#include "Database.h"
#include "Output.h"
#include "Progress.h"
#include "RegisterCopy.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A name holding '/' is a directory, which the copy may make.
bool namesNewDirectory(const QString& name) {
    // A bare name such as "archive" gives false even when nothing of that name exists; "./archive"
    // gives true. A path that already exists gives false too, so the cleanup in runCopy never
    // touches it.
    return name.contains(QLatin1Char('/')) && !alias::namesServer(name) && !QFileInfo::exists(name);
}

}  // namespace

int runCopy(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption quiet = quietOption();
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("FROM"),
                                 QStringLiteral("The register to copy: an alias or a directory."));
    parser.addPositionalArgument(QStringLiteral("TO"),
                                 QStringLiteral("The register that receives it: an alias or a "
                                                "directory."));
    // Exactly two positional arguments pass, which makes at(0) and at(1) below valid; --help ends
    // here with exit code 0.
    if (!parseArguments(parser, *findCommand(QStringLiteral("copy")), arguments, 2, 2)) return 0;
    database::readOnlyWhereUnwritable();

    const QString fromName = parser.positionalArguments().at(0);
    const QString toName = parser.positionalArguments().at(1);
    const alias::Target from = alias::target(fromName, QString());
    // Kept from before mkpath: once the directory exists, the same test would give false and the
    // cleanup would be skipped.
    const bool madeDirectory = namesNewDirectory(toName);
    if (madeDirectory && !QDir().mkpath(toName))
        throw Error(QStringLiteral("cannot create the directory %1").arg(toName));
    try {
        const alias::Target to = alias::target(toName, QString());
        // Compares what the names resolve to, so two spellings of one place are refused before
        // copying starts.
        if (to.kind == from.kind && to.location == from.location)
            throw Error(QStringLiteral("%1 and %2 are the same register").arg(fromName, toName));
        Progress progress(parser.isSet(quiet));
        // One record gives "copied 1 record of ...", while 0 or 2 give "records".
        for (const registercopy::Copied& c : registercopy::copy(from, to, progress))
            output::line(QStringLiteral("copied %1 record%2 of %3 to %4")
                             .arg(c.records)
                             .arg(c.records == 1 ? "" : "s", c.from, c.to));
    } catch (...) {
        // rmdir removes only an empty directory, so files already written there stay.
        if (madeDirectory) QDir().rmdir(toName);
        throw;
    }
    output::line(QStringLiteral("the history of the records is not copied: that of %1 begins "
                                "with this copy")
                     .arg(toName));
    return 0;
}
