#pragma once

#include "FieldDef.h"
#include "Table.h"

#include <QString>
#include <QStringList>

#include <memory>

// Finding the register's tables for the commands.
namespace database {

// The two table file names, record table first.
QStringList tableNames();

// The table's own spelling of a table name given in any case ("takipdata.db" gives
// "TakipData.DB"); throws Error for a name that is neither table.
QString tableName(const QString& name);

// The fields of the table with that name (any case); throws as tableName() does.
const FieldDefs& fieldsOf(const QString& name);

// The directory an alias or directory name stands for (see alias::resolve).
QString directory(const QString& databaseName);

// The path of a table file in directory: its own name, or the one file that matches the name
// without regard to case, as the table engine finds it.
QString tablePath(const QString& directory, const QString& tableName);

// For a command that only reads: a table file that cannot be written, or whose folder cannot,
// is opened read-only, and a note on the standard error says so once.
void readOnlyWhereUnwritable();

// A table of the database set up as the program sets it up, not yet open: component "Table1",
// filters ignoring case on the record table and counting case on the crime table.
std::unique_ptr<Table> makeTable(const QString& databaseName, const QString& tableName);

}  // namespace database
