#pragma once

#include "FieldDef.h"
#include "History.h"

#include <QStringList>

// The history of a server table's records (see PgHistory.cpp).
namespace pg {

// The statements that make the history of table: its table, index, trigger function and
// trigger, to run in the transaction that makes the table. None for a table without a "Kod".
QStringList historySql(const QString& table, const FieldDefs& fields);

// The history's commands on a table of the server that conninfo names, as history::changes(),
// history::restoreRecord() and history::prune() are on a table file: the same selections,
// results and refusals, with messages prefixed with tableFile, the table's file name
// ("TakipData.DB"). A record is restored in one transaction that holds it locked, so that no
// one changes it between the check and the write.
void changes(const QString& conninfo, const QString& tableFile, const FieldDefs& fields,
             const history::Selection& selection,
             const std::function<void(const history::Change&)>& sink);
history::Restored restoreRecord(const QString& conninfo, const QString& tableFile,
                                const FieldDefs& fields, const QString& kod, const QString& at,
                                bool force);
qint64 prune(const QString& conninfo, const QString& tableFile, const FieldDefs& fields,
             const QString& before);

}  // namespace pg
