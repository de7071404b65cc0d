/*
 * Turns a table name into a closed, configured Table, taking its columns from fieldsOf().
 */
#include "RegisterTable.h"

#include "EDatabaseError.h"
#include "TableDefs.h"

namespace tables {

std::unique_ptr<Table> makeTable(const QString& databaseName, const QString& tableName) {
    const FieldDefs* fields = fieldsOf(tableName);
    if (!fields) throw EDatabaseError(QStringLiteral("Unknown table '%1'").arg(tableName));
    auto table = std::make_unique<Table>(*fields);
    table->setObjectName(QStringLiteral("Table1"));
    table->setDatabaseName(databaseName);
    table->setTableName(tableName);
    // Comparing addresses works because recordFields() returns the same static list on each call.
    table->setCaseInsensitiveFilter(fields == &recordFields());
    return table;
}

}  // namespace tables
