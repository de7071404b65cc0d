#pragma once

#include "FieldDef.h"

#include <QString>

namespace tablefile {
class Connection;
}

// The history's part in a store's own connection (see History.h).
namespace history {

// For a store's own connection, writable: adds the history to a table file that lacks it (in one
// transaction, or in the caller's, only when something is missing) and names operatorName() as
// the operator of the connection's changes. Throws EDatabaseError, worded as the connection words
// its failures, when it cannot.
void prepare(const tablefile::Connection& c, const QString& table, const FieldDefs& fields);

}  // namespace history
