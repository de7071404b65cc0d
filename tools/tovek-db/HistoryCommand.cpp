// tovek-db history and restore-record: the changes of the records as the table files or the
// database server keep them, and a record put back as it was.
#include "Alias.h"
#include "Command.h"
#include "Database.h"
#include "History.h"
#include "Output.h"
#include "PgHistory.h"
#include "TableDefs.h"

namespace {

// Both commands build this option through here, so they share one default. As the record table is
// set as the option's default value, parser.value() gives a usable name even when --table is
// absent.
QCommandLineOption tableOption() {
    return QCommandLineOption(
        QStringLiteral("table"),
        QStringLiteral("The table: %1 (the default) or %2.")
            .arg(QLatin1String(tables::kRecordTable), QLatin1String(tables::kCrimeTable)),
        QStringLiteral("NAME"), QLatin1String(tables::kRecordTable));
}

// A time option's value in the history's form; throws UsageError naming the option.
QString timeOption(const QCommandLineParser& parser, const QString& option) {
    // An option not given has no text to convert, so callers test isSet() first. The result is
    // what gets passed on to the history functions, not the text as typed.
    const std::optional<QString> time = history::timeText(parser.value(option));
    // One arg() call with both values fills the places in a single pass, so a typed value that
    // itself contains %1 is shown as it was typed.
    if (!time)
        throw UsageError(QStringLiteral("--%1: '%2' is not a date or time such as "
                                        "2026-12-21 or 2026-12-21T14:30:00Z")
                             .arg(option, parser.value(option)));
    return *time;
}

// The table of a register: its table file's path, or its server's connection text.
struct Place {
    QString name;  // the table file's name
    // Filled only for a register kept in table files; empty when server is set.
    QString path;
    // Filled only for a register on a server. The commands choose between the history and pg
    // functions by whether this is empty, so it must stay empty for table files.
    QString server;
};

// Checks the table name first, so an unknown table throws before the database is resolved. Then it
// fills either server or path, by the kind of target, and leaves the other empty.
Place placeOf(const QCommandLineParser& parser, const QCommandLineOption& table,
              const QCommandLineOption& database) {
    Place place{database::tableName(parser.value(table)), {}, {}};
    const alias::Target target = alias::target(parser.value(database), QString());
    if (target.kind == alias::Target::Kind::Server)
        place.server = target.location;
    else
        place.path = database::tablePath(target.location, place.name);
    return place;
}

}  // namespace

// Runs in one of two modes: it prints the selected changes as tab-separated lines, or with
// --prune-before it removes old ones and prints how many went. Bad options or times end in a
// thrown error before any change is read or removed.
int runHistory(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("The changes of the record whose Kod is KOD."),
                                    QStringLiteral("KOD"));
    const QCommandLineOption since(
        QStringLiteral("since"),
        QStringLiteral("The changes made at TIME or later (ISO 8601; UTC unless it names a zone)."),
        QStringLiteral("TIME"));
    const QCommandLineOption operatorOption(QStringLiteral("operator"),
                                            QStringLiteral("Only the changes NAME made."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption pruneBefore(
        QStringLiteral("prune-before"),
        QStringLiteral("Removes the history of the changes made before TIME instead."),
        QStringLiteral("TIME"));
    const QCommandLineOption table = tableOption();
    const QCommandLineOption database = databaseOption();
    for (const QCommandLineOption* o :
         {&record, &since, &operatorOption, &pruneBefore, &table, &database})
        parser.addOption(*o);
    if (!parseArguments(parser, *findCommand(QStringLiteral("history")), arguments, 0, 0)) return 0;
    const bool pruning = parser.isSet(pruneBefore);
    // The two sides must differ. With --prune-before and --since both are true, with no option at
    // all both are false, and either case throws; --record alone gives false against true and goes
    // on.
    if (pruning == (parser.isSet(record) || parser.isSet(since) || parser.isSet(operatorOption)))
        throw UsageError(
            QStringLiteral("history: give --record or --since, or --prune-before "
                           "alone (see \"tovek-db history --help\")"));
    // Pruning writes to the history, so only the listing mode may fall back to opening a table
    // read-only.
    if (!pruning) database::readOnlyWhereUnwritable();

    const Place place = placeOf(parser, table, database);
    const QString& name = place.name;
    const FieldDefs& fields = database::fieldsOf(name);
    if (pruning) {
        // The time is converted before prune is called, so a mistyped one removes nothing.
        const QString before = timeOption(parser, QStringLiteral("prune-before"));
        const qint64 removed = place.server.isEmpty()
                                   ? history::prune(place.path, fields, before)
                                   : pg::prune(place.server, name, fields, before);
        output::line(
            QStringLiteral("%1: removed %2 changes from the history").arg(name).arg(removed));
        return 0;
    }
    history::Selection selection;
    if (parser.isSet(record)) selection.kod = parser.value(record);
    // Converted before the heading is printed, so a bad time gives an error without any table
    // output.
    if (parser.isSet(since)) selection.since = timeOption(parser, QStringLiteral("since"));
    selection.operatorName = parser.value(operatorOption);
    // The heading is printed even when no change matches. Its eight columns must stay in the order
    // in which print below writes the id and the seven texts.
    output::line(QStringLiteral("ChangeId\tKod\tTime\tOperator\tKind\tField\tOld\tNew"));
    QString text;
    // Called with one change at a time, so the rows need not be gathered first. setNum() replaces
    // what the last row left in text, which lets one buffer serve them all: id 7 starts the line
    // as "7", then each part follows a tab, empty parts included.
    const auto print = [&text](const history::Change& c) {
        text.setNum(c.id);
        for (const QString* part :
             {&c.kod, &c.time, &c.operatorName, &c.kind, &c.field, &c.oldValue, &c.newValue})
            text.append(QLatin1Char('\t')).append(*part);
        output::line(text);
    };
    // Both sources get the same selection and the same print, so the output has one form wherever
    // the register is kept.
    if (place.server.isEmpty())
        history::changes(place.path, fields, selection, print);
    else
        pg::changes(place.server, name, fields, selection, print);
    return 0;
}

// Leaves the work to the history or pg function and turns its outcome into one line. It writes to
// the register, so unlike the listing it does not ask for the read-only fallback.
int runRestoreRecord(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption at(
        QStringLiteral("at"),
        QStringLiteral("The time whose state to restore (ISO 8601; UTC unless it names a zone)."),
        QStringLiteral("TIME"));
    const QCommandLineOption force(
        QStringLiteral("force"), QStringLiteral("Replaces the record when it exists and differs."));
    const QCommandLineOption table = tableOption();
    const QCommandLineOption database = databaseOption();
    for (const QCommandLineOption* o : {&at, &force, &table, &database}) parser.addOption(*o);
    parser.addPositionalArgument(QStringLiteral("KOD"),
                                 QStringLiteral("The Kod of the record to restore."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("restore-record")), arguments, 1, 1))
        return 0;

    const Place place = placeOf(parser, table, database);
    const QString& name = place.name;
    const FieldDefs& fields = database::fieldsOf(name);
    // Reading the first argument relies on parseArguments having been told to accept exactly one.
    const QString kod = parser.positionalArguments().at(0);
    // Without --at an empty time is passed on; with it, an unreadable time throws before the
    // record is touched.
    const QString time = parser.isSet(at) ? timeOption(parser, QStringLiteral("at")) : QString();
    const bool replace = parser.isSet(force);
    // Each outcome has its own line, and all three end with exit code 0, a record that needed no
    // change included. A new outcome in history::Restored needs a case here, or the command would
    // end without a word.
    switch (place.server.isEmpty()
                ? history::restoreRecord(place.path, fields, kod, time, replace)
                : pg::restoreRecord(place.server, name, fields, kod, time, replace)) {
        case history::Restored::Inserted:
            output::line(QStringLiteral("%1: restored record %2").arg(name, kod));
            break;
        case history::Restored::Replaced:
            output::line(
                QStringLiteral("%1: replaced record %2 by its earlier state").arg(name, kod));
            break;
        case history::Restored::AlreadySo:
            output::line(QStringLiteral("%1: record %2 is as it was already; nothing changed")
                             .arg(name, kod));
            break;
    }
    return 0;
}
