#pragma once

#include "FieldDef.h"
#include "Row.h"

#include <QStringList>

#include <functional>

#include <memory>

// Table files: one SQLite database per table, named as the table ("TakipData.DB"), holding one
// SQL table named as the file without its extension ("TakipData") whose columns are the fields
// under their own names. Dates are text "YYYY-MM-DD", text is UTF-8, the stored order is the
// row id. Search fields carry an index over their folded value, built from SQLite's own
// functions so that every SQLite tool keeps it up to date.
//
// The maintenance calls below each open a connection of their own and close it before they
// return (ExclusiveHold and Writer: when they are destroyed); none needs an open Table, and
// each may run on any thread, one object used by one thread at a time. Failures are
// EDatabaseError naming the file.
namespace tablefile {

// The SQL table name inside a table file: the file name up to its first full stop.
QString sqlTableName(const QString& fileName);

// The path of the table file name in directory: the name as given, or its only match when
// letter case is ignored (files copied from other systems change it).
QString findFile(const QString& directory, const QString& name);

// From this call on, tables, check() and backup() open a table file that cannot be written
// (the file or its folder read-only) for reading only, calling notice with its path, instead of
// refusing it. For commands that only read; the program never calls it. Call it before any
// other thread opens a table file; notice runs on the thread that opens the file.
void openReadOnlyWhenUnwritable(std::function<void(const QString& path)> notice);

// Creates an empty table file. Throws EDatabaseError when the file exists or cannot be made.
void create(const QString& path, const FieldDefs& fields);

// The problems found in a table file: integrity, fields, folded keys, and every index against
// its table. Empty when it is sound. progress, when given, is called on the calling thread as
// the check goes with the parts checked and the parts of the check; what it throws ends the
// check.
QStringList check(const QString& path, const FieldDefs& fields,
                  const std::function<void(int done, int total)>& progress = {});

// Adds any missing folded key index; returns how many it made. Throws when the file cannot be
// opened for writing or its fields do not match.
int repairKeys(const QString& path, const FieldDefs& fields);

// Makes the file's kept record count right (its table and triggers, and the number of the
// records); returns whether anything was wrong. Throws when the file cannot be opened for writing.
bool repairCount(const QString& path);

// Copies a table file consistently, also while another program writes to it. Throws when the
// target exists. progress, when given, is called as the copy goes with the pages copied and the
// pages of the file; what it throws ends the copy and leaves the target to the caller.
void backup(const QString& path, const QString& targetPath,
            const std::function<void(int done, int total)>& progress = {});

// Holds a table file for this process alone, so that it can be moved or replaced: its journal is
// folded into the file (no -wal or -shm stays beside it) and no other program can open it until
// the hold ends. Throws EDatabaseError when another program has the file open.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const QString& path);
    ~ExclusiveHold();
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes many records in one transaction: all of them or, when commit() is not reached, none.
class Writer {
public:
    // withKeys = false drops the folded key indexes for the load and builds them anew at commit,
    // which is much faster for large loads.
    Writer(const QString& path, const FieldDefs& fields, bool withKeys = true);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds one record (stored values, in field order; the auto-increment field null or a number).
    // Requires a Writer not yet committed.
    void append(const Row& row);
    // The same under the row id id, which the record keeps (where the auto-increment field is
    // the row id, the record's number is its row id).
    void append(const Row& row, qint64 id);
    // Makes every appended record durable, once; the Writer then only goes.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tablefile
