/*
 * Holds the table of the tool's commands and the three ways to read it: the whole list, a lookup
 * by name, and the general help text. Each entry joins the words a user reads with the function
 * that carries the command out, so a name found by findCommand() leads directly to its handler.
 * The help text takes its command list from the same table, in the same order. The table is
 * constant and lives as long as the program, so the spans and pointers handed out stay valid and
 * own nothing.
 */
#include "Command.h"

#include "ReportOptions.h"
#include "TableDefs.h"

#include <array>

namespace {

// Each entry gives, in this order, the name, the options, a one-line summary, the full description
// and the function to run. Adjacent literals join into one string, so a piece that continues must
// carry its own space at the break, and a comma left out between two fields would merge them and
// shift the rest. The size is written out: one entry too many does not compile, but one too few
// leaves an empty command at the end, which the help would print as a blank entry. The last entry
// is made by reportCommand(), so its texts are not found here.
const std::array<Command, 13> kCommands = {{
    {"init", "[--dir DIR] [--redefine]",
     "Defines the alias Tovek2002 and creates the table files that are missing",
     "Defines the database alias Tovek2002, when it is not defined yet, to DIR (by default the "
     "user's data directory), creates the directory, and creates each of the two table files that "
     "does not exist there. A new crime table receives a starter list of crime names. Each file "
     "is made under a temporary name and takes its place only when whole. Existing files are "
     "never overwritten; one that is not a sound table file is named, and init exits with 1. When "
     "the alias is defined already, its directory is used; "
     "giving --dir for another directory is refused unless --redefine is given too.",
     runInit},
    {"demo", "--records N [--seed S] [--database DIR-OR-ALIAS] [--quiet]",
     "Appends generated demonstration records to the record table",
     "Appends N generated records to TakipData.DB in one transaction: all of them or none. The "
     "same seed always gives the same records.",
     runDemo},
    {"query", "[--filter EXPR] [--fields A,B,...] [--table NAME] [--database DIR-OR-ALIAS]",
     "Prints the records of a table, optionally filtered",
     "Prints the records of a table in stored order, as the program shows them: a first line of "
     "field names, then one line per record with the fields' display texts, separated by tabs. "
     "Whatever the locale, numbers are printed with \".\" and dates as DD.MM.YYYY. Tabs and line "
     "breaks inside a value are printed as spaces. The filter has the program's form "
     "[Field]='constant', matched against those texts, where a constant ending in * matches the "
     "values beginning with the text before it; on TakipData.DB it ignores case, folding letters "
     "the Turkish way.",
     runQuery},
    {"import-csv",
     "TABLE FILE [--encoding utf-8|cp1254] [--truncate] [--force] [--database DIR-OR-ALIAS] "
     "[--quiet]",
     "Appends the records of a CSV file to a table",
     "Appends the records of a CSV file to TABLE (TakipData.DB or SucData.db). The file has "
     "comma-separated values, double-quoted where needed, and a first line naming fields of the "
     "table in any order; fields it does not name stay empty. Numbers are written with \".\", "
     "dates as YYYY-MM-DD. Values may hold tabs and line ends but no other control characters. "
     "The whole file is checked first (on a database server as it is written, in one "
     "transaction): on any error nothing is imported and the message names "
     "the line and the field. A text longer than its field is refused, unless --truncate is "
     "given, which cuts it to the field's size and prints how many values it cut per field. A "
     "file given as cp1254 that is valid UTF-8 with letters beyond ASCII is refused as looking "
     "like UTF-8, unless --force is given, which reads it as cp1254 all the same.",
     runImportCsv},
    {"export-csv",
     "TABLE [FILE] [--encoding utf-8|cp1254] [--lossy] [--database DIR-OR-ALIAS] [--quiet]",
     "Writes every record of a table as CSV",
     "Writes every record of TABLE, in stored order, as CSV in the form import-csv reads: a "
     "header naming all fields, numbers with \".\", dates as YYYY-MM-DD, lines ending in CR LF. "
     "Writes to FILE, which is replaced only when the export succeeds and is readable by its "
     "owner alone, or to the standard output. Every value is written so that import-csv gives it "
     "back; a value the program cannot store (written by another tool) is named with its "
     "record's Kod and field and nothing is exported, unless --lossy is given, which writes the "
     "nearest value that imports and counts the values replaced.",
     runExportCsv},
    {"export-xlsx", "TABLE FILE [--filter EXPR] [--database DIR-OR-ALIAS] [--quiet]",
     "Writes the records of a table as a spreadsheet",
     "Writes the records of TABLE, in stored order and only those that pass the filter when one "
     "is given, into FILE as an .xlsx spreadsheet: text fields as text cells, so that a number "
     "such as 0427 keeps its zero, dates as date cells shown dd.mm.yyyy, numbers as numbers, the "
     "field names as a bold header row that stays in view. FILE is replaced only when the export "
     "succeeds.",
     runExportXlsx},
    {"backup", "DIR [--database DIR-OR-ALIAS] [--quiet]",
     "Copies both table files into a directory",
     "Copies TakipData.DB and SucData.db into DIR, a new or an empty folder. The copies are "
     "consistent even while the program is writing, and made in a folder beside DIR that takes "
     "its place at the end: DIR holds the whole backup of both tables or, when the backup fails "
     "or is stopped, nothing. Existing files are never overwritten.",
     runBackup},
    {"restore", "DIR [--database DIR-OR-ALIAS] [--quiet]",
     "Puts the tables of a backup in the register's place",
     "Checks the backup in DIR and puts its TakipData.DB and SucData.db in the register's place. "
     "The register as it was is kept in a folder previous-DATE-TIME beside the tables, with any "
     "journal files of its tables. Refused while a program has the register open. A restore that "
     "fails or is stopped leaves the register in its place or in that folder; running it again "
     "completes it.",
     runRestore},
    {"copy", "FROM TO [--quiet]", "Copies a whole register to another place",
     "Copies both tables of the register FROM into the register TO, each an alias or a "
     "directory, of table files or on a database server: so a single computer's register moves "
     "onto a server, or a server's back into table files. Every record is copied with its "
     "values and its Kod, in stored order, as the tables stood at one moment, and new records in "
     "TO are numbered after the copied ones. The history of the records is not copied. A table "
     "of TO that holds records is refused, naming it; a missing one is made, a missing "
     "directory too. TO receives the whole copy or, when it fails or is stopped, stays as it "
     "was.",
     runCopy},
    {"check", "[--repair] [--database DIR-OR-ALIAS] [--quiet]", "Checks both table files",
     "Checks the integrity, the fields and the search keys of both table files and prints every "
     "problem found, also a history of the records that is missing or whose triggers have been "
     "altered; exits with 1 when there is one. With --repair the missing search keys and the "
     "missing parts of the history are made first; a table file made before the history existed "
     "gets it so (the program adds it too, when it opens the file).",
     runCheck},
    {"history",
     "--record KOD|--since TIME [--operator NAME] | --prune-before TIME [--table NAME] "
     "[--database DIR-OR-ALIAS]",
     "Prints the changes of the records, or removes old ones",
     "Every change of a record, made by the program, by tovek-db or by any other SQLite tool, is "
     "kept in the table file beside the table, in the same transaction as the change: the time "
     "(UTC, to the millisecond), the kind (added, changed, deleted), the operator (the login "
     "name for the program and tovek-db, \"sqlite3\" for any other tool) and the values before "
     "it. Prints, oldest first, the changes of the record whose Kod is KOD, or every change made "
     "at TIME or later, only those of NAME when --operator is given: a first line of column "
     "names, then one line per changed field with its value before and after, as stored (text "
     "as it is, dates as YYYY-MM-DD, blobs as x'HEX'), separated by tabs; an added record "
     "shows its fields that have a value, a deleted one the fields it had. TIME is an ISO 8601 "
     "date or date and time (2026-12-21, 2026-12-21T14:30:00Z), in UTC unless it names a zone. "
     "--prune-before removes the changes made before TIME, which then cannot be restored; the "
     "removal is kept as a change of kind pruned. It is the only way the history shrinks.",
     runHistory},
    {"restore-record", "KOD [--at TIME] [--force] [--table NAME] [--database DIR-OR-ALIAS]",
     "Puts a record back as it was",
     "Puts the record whose Kod is KOD back as it was before its last deletion or, with --at, as "
     "it was at TIME, under the same Kod and with the values as they were stored; the history "
     "keeps the restore as a change of its own. Refused when the record did not exist at TIME, "
     "and when it exists and differs from that state, unless --force is given, which replaces "
     "it. TIME is as history takes it.",
     runRestoreRecord},
    reportCommand(),
}};

}  // namespace

// The commands in table order, which is also the order of the general help. The caller gets a view
// with its length, not a copy, and cannot change the entries through it.
std::span<const Command> commands() {
    return kCommands;
}

// Finds a command by its exact name, with case counting and no abbreviations: "backup" is found,
// "Backup" is not, and "export" matches neither export-csv nor export-xlsx. The first match wins,
// so a second entry with the same name could never be reached.
const Command* findCommand(const QString& name) {
    // The loop variable must be a reference, because its address is returned. With a copy the
    // pointer would refer to a local object that is gone after the return.
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name)) return &c;
    // An unknown name, the empty one included, is no error here: the null pointer tells the
    // caller, who has to test it before using the command.
    return nullptr;
}

// Builds the text in three parts: a fixed introduction, one line per command from the table, and
// closing notes. A new command therefore appears in the list by itself, but the introduction and
// the notes name activities and commands by hand and need their own change.
QString generalHelp() {
    QString text = QStringLiteral(
        "Usage: tovek-db COMMAND [options]\n"
        "\n"
        "The database tool of Tovek2002: makes the register's table files, fills them with\n"
        "demonstration records, queries them, imports and exports CSV, backs them up and checks\n"
        "them.\n"
        "\n"
        "Commands:\n");
    // The negative width pads the name on the right to 16 characters, so the summaries line up in
    // one column: "init" is followed by 12 spaces, "restore-record" by 2. A longer name is not cut
    // but pushes its summary to the right, and one of exactly 16 characters would touch it. The
    // summary is filled in last, so a percent sign in it is not taken for a place marker.
    for (const Command& c : kCommands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(c.name), -16)
                    .arg(QLatin1String(c.summary));
    // Only this part passes through arg(), which puts the default alias in place of %1, so a
    // percent sign followed by a digit added here would be read as another marker. The alias comes
    // from tables::kAlias, whereas the introduction and the entry for init spell the name out; a
    // change of the constant has to be carried over to them. Lines are broken by hand with \n, and
    // the literal ends where the source line does, not where the printed one does.
    text += QStringLiteral(
                "\n"
                "The commands that read tables take --database DIR-OR-ALIAS: the alias of the "
                "database\n"
                "(by default %1) or its directory. A name holding '/' is a directory, so write\n"
                "./backup rather than backup for a directory below the current one.\n"
                "\n"
                "The commands that only read (query, export-csv, backup, check, report) open a\n"
                "register whose folder or table files cannot be written read-only, and say so.\n"
                "\n"
                "The long commands (demo, import-csv, export-csv, export-xlsx, backup, restore,\n"
                "copy, check, report) show their progress on the standard error when it is a\n"
                "terminal, unless --quiet is given. Ctrl+C (or SIGTERM) stops them, leaving the\n"
                "register and the files they write as they were; once saving, they finish first.\n"
                "\n"
                "Run \"tovek-db COMMAND --help\" for the options of a command.\n")
                .arg(QLatin1String(tables::kAlias));
    // The text already ends in a line break, so printing it needs no further one.
    return text;
}
