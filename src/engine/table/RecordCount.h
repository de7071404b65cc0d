#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tablefile {
class Connection;
}

// A table file's record count, kept in a one-row table of its own by triggers on the record
// table, so that it is read at once at any size and every program that writes the file keeps it
// right in the transaction of its change.
namespace recordcount {

// The table that keeps the count of the records of table.
QString tableName(const QString& table);

// For a writable connection: adds the count to a file that lacks it, or makes again a part that
// was altered or dropped, and counts the records then (in the caller's transaction when it holds
// one, else in one of its own). Returns whether anything was made.
bool prepare(const tablefile::Connection& c, const QString& table);

// For a load of many records in the caller's transaction: drops the triggers, which would cost
// a write per record, so that prepare() before the commit makes them again and counts once. No
// other connection sees the file without them, as the transaction holds the file until then.
void pause(const tablefile::Connection& c, const QString& table);

// The kept count; nullopt where the file does not keep it as made (an older file, a dropped
// trigger), and the records must be counted.
std::optional<qint64> stored(const tablefile::Connection& c, const QString& table);

// What is wrong with the kept count: a part missing or altered, or a count that is not the
// number of the records. Empty when the file keeps no count at all or keeps it right.
QStringList check(const tablefile::Connection& c, const QString& table);

// Makes the count right: its parts as made and the number of the records. Returns whether
// anything was wrong.
bool repair(const tablefile::Connection& c, const QString& table);

}  // namespace recordcount
