/*
 * Picks the backend from the target's kind, so that callers hold a plain Store either way: a
 * server is given the table's SQL name, while a file target goes through findFile first.
 */
#include "OpenStore.h"

#include "PgStore.h"
#include "SqliteStore.h"
#include "TableFile.h"

std::unique_ptr<Store> openStore(const alias::Target& target, const QString& tableName,
                                 const FieldDefs& fields, const QString& component) {
    if (target.kind == alias::Target::Kind::Server)
        return pgstore::open(target.location, tablefile::sqlTableName(tableName), fields,
                             component);
    return tablefile::open(tablefile::findFile(target.location, tableName), fields, component);
}

std::unique_ptr<Store> openSnapshot(const alias::Target& target, const QString& tableName,
                                    const FieldDefs& fields, const QString& component) {
    if (target.kind == alias::Target::Kind::Server)
        return pgstore::openSnapshot(target.location, tablefile::sqlTableName(tableName), fields,
                                     component);
    // The store opened here is a temporary destroyed at the end of this statement; only its
    // snapshot goes to the caller.
    return openStore(target, tableName, fields, component)->snapshot();
}
