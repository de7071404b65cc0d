#pragma once

#include "FieldDef.h"
#include "PgConnection.h"

#include <vector>

// How the register's tables lie on the server (see ServerStore.h): what opening a table checks,
// and the SQL that makes one.
namespace pg {

// The name of the hidden row id column of a table without an auto-increment field.
inline constexpr char kRowIdColumn[] = "rowid";

// A table as the server holds it: its own name, per field its column's name, the column of the
// row ids, and per field whether its folded key has its index.
struct Layout {
    QString table;
    std::vector<QString> columns;
    QString rowId;
    std::vector<bool> hasKey;
};

// A field's column type, without identity or key: varchar of the field's length, date, double
// precision, bigint.
QString plainType(const FieldDef& f);

// The folded key of a field, as its index is built.
QString keyExpression(const QString& column);

// Finds the table (its name in any case) and checks its columns against the fields: "Field '%s'
// not found", "Type mismatch for field '%s', expecting: %s actual: %s"; a table that is not
// there or has no row ids is refused with a message naming it.
Layout inspect(Connection& c, const QString& table, const FieldDefs& fields);

// Makes the table with its history and, with keys, its key indexes on c, in the transaction
// under way. Throws when the table exists.
void create(Connection& c, const QString& table, const FieldDefs& fields, bool keys = true);
// Drops the key indexes of a table whose owner the connection's user is, for createKeys() to
// build them anew; returns whether it did. The table is then locked for the transaction.
bool dropKeys(Connection& c, const QString& table, const FieldDefs& fields);
// Makes the key indexes of a table made without them.
void createKeys(Connection& c, const QString& table, const FieldDefs& fields);

}  // namespace pg
