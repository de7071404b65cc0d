#pragma once

#include "Alias.h"
#include "FieldDef.h"
#include "Store.h"

#include <memory>

// The store of the table tableName ("TakipData.DB") of the register target names: its table
// file, or on a database server the table of the file name's stem. Fails as the table's open
// does (EDatabaseError prefixed with component).
std::unique_ptr<Store> openStore(const alias::Target& target, const QString& tableName,
                                 const FieldDefs& fields, const QString& component);

// openStore(...)->snapshot(), with no second connection to a server.
std::unique_ptr<Store> openSnapshot(const alias::Target& target, const QString& tableName,
                                    const FieldDefs& fields, const QString& component);
