#pragma once

#include "FieldDef.h"

#include <QStringList>

// The history of a server table's records (see PgHistory.cpp).
namespace pg {

// The statements that make the history of table: its table, index, trigger function and
// trigger, to run in the transaction that makes the table. None for a table without a "Kod".
QStringList historySql(const QString& table, const FieldDefs& fields);

}  // namespace pg
