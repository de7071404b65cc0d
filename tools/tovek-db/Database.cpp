/*
 * Turns the names a user types into the register's tables, fields and paths. fieldsOf() and
 * makeTable() both pass the name through tableName(), so any case is accepted and an unknown name
 * throws before anything is looked up. tablePath() does not, and hands its name on as given.
 */
#include "Database.h"

#include "Alias.h"
#include "Error.h"
#include "Output.h"
#include "RegisterTable.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QDir>

namespace database {

QStringList tableNames() {
    return {QLatin1String(tables::kRecordTable), QLatin1String(tables::kCrimeTable)};
}

QString tableName(const QString& name) {
    for (const QString& known : tableNames())
        if (known.compare(name, Qt::CaseInsensitive) == 0) return known;
    throw Error(QStringLiteral("unknown table '%1': the tables are %2")
                    .arg(name, tableNames().join(QLatin1String(" and "))));
}

const FieldDefs& fieldsOf(const QString& name) {
    return *tables::fieldsOf(tableName(name));
}

QString directory(const QString& databaseName) {
    return alias::resolve(databaseName, QString());
}

QString tablePath(const QString& directory, const QString& tableName) {
    return tablefile::findFile(directory, tableName);
}

void readOnlyWhereUnwritable() {
    // The flag lives in the callback itself, hence mutable: std::exchange returns false on the
    // first call only, so later paths print nothing.
    tablefile::openReadOnlyWhenUnwritable([told = false](const QString& path) mutable {
        if (std::exchange(told, true)) return;
        output::error(QStringLiteral("note: %1 cannot be written here, so the register is "
                                     "opened read-only")
                          .arg(path));
    });
}

std::unique_ptr<Table> makeTable(const QString& databaseName, const QString& name) {
    return tables::makeTable(databaseName, tableName(name));
}

}  // namespace database
