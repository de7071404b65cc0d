#pragma once

#include "FieldDef.h"
#include "Store.h"

#include <memory>

namespace pg {
class Connection;
}

namespace pgstore {

// Opens the table (the SQL table's name, in any case) of the register on the server that
// conninfo names, writable as far as the server's rights allow, and checks its fields as a
// table file's open does (see ServerStore.h).
std::unique_ptr<Store> open(const QString& conninfo, const QString& table, const FieldDefs& fields,
                            const QString& component);

// open() and Store::snapshot() in one: the records as they are now, for reading once.
std::unique_ptr<Store> openSnapshot(const QString& conninfo, const QString& table,
                                    const FieldDefs& fields, const QString& component);
// The table as a connection of the caller's that holds a moment (see
// pg::Connection::holdSnapshot) sees it, for reading once; the store takes the connection.
std::unique_ptr<Store> openSnapshot(std::unique_ptr<pg::Connection> held, const QString& table,
                                    const FieldDefs& fields);

}  // namespace pgstore
