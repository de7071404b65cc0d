#pragma once

#include "FieldDef.h"
#include "Row.h"

#include <QString>

#include <memory>

// Many records written to one table of the register in one transaction, whether its tables
// are files or on a database server: all of them, or, when commit() is not reached, none.
namespace bulk {

class Writer {
public:
    virtual ~Writer() = default;
    // The table file's path, or the table and its server, for messages.
    virtual QString place() const = 0;
    // Adds one record (stored values, in field order; the auto-increment field null or a number).
    virtual void append(const Row& row) = 0;
    // The same under the row id id, which the record keeps.
    virtual void append(const Row& row, qint64 id) = 0;
    // The table's numbering goes on after number at least.
    virtual void continueAfter(qint64 number) = 0;
    virtual void commit() = 0;
};

// A writer of the table file at path; withKeys as tablefile::Writer takes it.
std::unique_ptr<Writer> toFile(const QString& path, const FieldDefs& fields, bool withKeys);

// A writer of the table of the register that databaseName (an alias or a directory) stands for;
// withKeys as tablefile::Writer and server::Writer take it.
std::unique_ptr<Writer> open(const QString& databaseName, const QString& table, bool withKeys);

}  // namespace bulk
