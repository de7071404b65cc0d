#pragma once

#include "PgConnection.h"

#include <QStringList>

// How a workstation learns of the changes others make to a server table: a trigger of the table
// sends one notice on the table's channel for each statement that changes it (a COPY of a
// million records included), whoever runs it, and the workstations listen on that channel.
// The notice carries the kind of statement: which records changed is read from the history,
// which a TRUNCATE leaves out.
namespace pg {

// The channel of table's notices.
QString changeChannel(const QString& table);

// The name of table's notice trigger.
QString noticeTrigger(const QString& table);

// The statements that make table's notice trigger and its function.
QStringList noticeSql(const QString& table);

// Whether table has its notice trigger.
bool hasNotices(Connection& c, const QString& table);

// Whether table sends its notices. A table made before them gets its trigger when the
// connection's user owns it; false when it has none and the user may not add it.
bool ensureNotices(Connection& c, const QString& table);

}  // namespace pg
