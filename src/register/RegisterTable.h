#pragma once

#include "Table.h"

#include <memory>

namespace tables {

// A closed table named "Table1" on one of the register's two tables (kRecordTable or
// kCrimeTable, by file name) of a database (an alias or a directory), set up as the program
// sets up its own: the record table's filters ignore case, the crime table's count it. Throws
// EDatabaseError for any other table name.
std::unique_ptr<Table> makeTable(const QString& databaseName, const QString& tableName);

}  // namespace tables
