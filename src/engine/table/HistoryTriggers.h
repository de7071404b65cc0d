#pragma once

#include "FieldDef.h"

#include <QString>

struct sqlite3;

// The history's part in a store's own connection (see History.h).
namespace history {

// For a store's own connection, writable: adds the history to a table file that lacks it (in one
// transaction, only when something is missing) and names operatorName() as the operator of the
// connection's changes. Throws EDatabaseError (component: the messages' start) when it cannot.
void prepare(sqlite3* db, const QString& table, const FieldDefs& fields, const QString& component);

}  // namespace history
