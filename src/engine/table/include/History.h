#pragma once

#include "FieldDef.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The history of a table file's records: every change, made by whatever program, is kept in a
// second SQL table of the same file ("TakipData_History" beside "TakipData"), written by
// triggers of the file itself in the transaction of the change. A row holds the change's number
// (ChangeId), the record's Kod, the time (UTC, to the millisecond), the kind ("added",
// "changed", "deleted"), the operator, and the values the record had before the change: the
// whole record for a deletion, the fields that changed for a change (named in Fields), none for
// an addition. The values are kept as stored, of whatever type, so that any earlier state is
// rebuilt exactly from the record as it is now, walking back. A row of kind "pruned" records
// that the history before the time in its Fields was removed.
//
// The triggers name the operator "sqlite3"; the program and tovek-db name their user on their
// own connections. The register's own table is never changed by any of this.
namespace history {

// The SQL table of the history beside table.
QString tableName(const QString& table);

// The name the user is known by on this computer: the login name.
QString operatorName();

// Adds what is missing of the history to the table file at path; returns how many parts
// (table, index, triggers) it made. Throws EDatabaseError.
int install(const QString& path, const FieldDefs& fields);

// The problems of the history of the table file at path: missing, or triggers altered. Empty when
// it is sound, and for a file that is no table file (the check of the table file names that).
QStringList check(const QString& path, const FieldDefs& fields);

// One field of one change as the history tells it: values as text, empty when empty.
struct Change {
    qint64 id = 0;
    QString kod;
    QString time;  // "YYYY-MM-DDTHH:MM:SS.sssZ"
    QString kind;
    QString operatorName;
    QString field;  // empty for a change that changed no field (an empty record added)
    QString oldValue;
    QString newValue;
};

// Which changes changes() gives: those of the record kod, or all since a time, of one operator.
struct Selection {
    std::optional<QString> kod;
    QString since;  // a time as timeText() gives it; empty for all
    QString operatorName;
};

// Calls sink with each field of each selected change, oldest change first. Throws
// EDatabaseError.
void changes(const QString& path, const FieldDefs& fields, const Selection& selection,
             const std::function<void(const Change&)>& sink);

// What restoreRecord() did.
enum class Restored { Inserted, Replaced, AlreadySo };

// Puts the record kod back as it was at time at (timeText's form), or when at is empty as it was
// before its last deletion, under the same Kod; the history records it as a change of its own.
// Refused (EDatabaseError) when the record did not exist then, or exists and differs unless
// force is set.
Restored restoreRecord(const QString& path, const FieldDefs& fields, const QString& kod,
                       const QString& at, bool force);

// Removes the history older than before (timeText's form), recording that as a row of its own;
// returns how many rows it removed.
qint64 prune(const QString& path, const FieldDefs& fields, const QString& before);

// A time as the history keeps it ("2026-12-21T20:31:41.000Z") from an ISO 8601 date or date and
// time; one without a zone is UTC. nullopt when text is no such time.
std::optional<QString> timeText(const QString& text);

}  // namespace history
