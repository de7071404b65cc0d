#pragma once

#include "Alias.h"
#include "FieldDef.h"
#include "Row.h"

#include <QString>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Store;

// One table of a register, in a table file or on a database server, read as it stood at the
// moment it was opened, whatever is written after: for copying a whole table elsewhere. Fails
// as the table's open does (EDatabaseError prefixed with component).
class TableSnapshot {
public:
    // tableName is the table file's name ("TakipData.DB"); on a server the table of its stem.
    TableSnapshot(const alias::Target& target, const QString& tableName, const FieldDefs& fields,
                  const QString& component);
    // The tables of one register, all read at one and the same moment (see TableSnapshot.cpp);
    // fields gives each table's fields, in the order of tableNames.
    static std::vector<std::unique_ptr<TableSnapshot>> ofRegister(
        const alias::Target& target, const QStringList& tableNames,
        const std::vector<FieldDefs>& fields, const QString& component);
    ~TableSnapshot();
    TableSnapshot(const TableSnapshot&) = delete;
    TableSnapshot& operator=(const TableSnapshot&) = delete;

    qint64 count();
    // The highest number the table's auto-increment numbering has given, also to records
    // deleted since; 0 when it has none.
    qint64 lastNumber() const { return m_lastNumber; }
    // Calls sink with every record (stored values, in field order) in stored order.
    void forEach(const std::function<void(const Row&)>& sink);
    // The same with each record's row id.
    void forEach(const std::function<void(qint64 id, const Row&)>& sink);

private:
    // moment: on a server, the name of the moment of another snapshot to share; empty for now.
    // opened: of a table file, the table opened already, whose snapshot to take; nullptr to
    // open it.
    TableSnapshot(const alias::Target& target, const QString& tableName, const FieldDefs& fields,
                  const QString& component, const QString& moment, std::unique_ptr<Store> opened);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    qint64 m_lastNumber = 0;
};
