/*
 * Gives callers one interface for bulk writing, with one implementation over a table file and one
 * over a database server. The function open() resolves the database name to its target and picks
 * between them. Both pass records straight on to the writer they wrap, but differ in numbering:
 * the server writer is told the number at once, while the file writer holds the highest one until
 * commit() has stored the records.
 */
#include "BulkWriter.h"

#include "Alias.h"
#include "Database.h"
#include "Error.h"
#include "ServerStore.h"
#include "TableFile.h"

#include <sqlite3.h>

#include <algorithm>

namespace bulk {
namespace {

class FileWriter : public Writer {
public:
    FileWriter(const QString& path, const FieldDefs& fields, bool withKeys)
        : m_path(path), m_table(tablefile::sqlTableName(path)), m_writer(path, fields, withKeys) {}
    QString place() const override { return m_path; }
    void append(const Row& row) override { m_writer.append(row); }
    void append(const Row& row, qint64 id) override { m_writer.append(row, id); }
    void continueAfter(qint64 number) override { m_after = std::max(m_after, number); }
    void commit() override {
        m_writer.commit();
        // Zero means no positive number was asked for, so the file is not opened a second time.
        if (m_after > 0) raiseCounter();
    }

private:
    // SQLite's own counter of an auto-increment row id, which the writer's records have moved
    // past their numbers already.
    void raiseCounter() {
        sqlite3* db = nullptr;
        const QByteArray path = m_path.toUtf8();
        // The seq < %1 condition only lets the counter rise. With records up to 42 and
        // continueAfter(50), seq becomes 50 and the next record gets 51; with records up to 60 it
        // stays at 60.
        const QByteArray sql = QStringLiteral(
                                   "UPDATE sqlite_sequence SET seq = %1 WHERE name = "
                                   "'%2' AND seq < %1")
                                   .arg(m_after)
                                   .arg(m_table)
                                   .toUtf8();
        // Without the create flag a missing file is an error, not a new empty database.
        const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const bool ok = rc == SQLITE_OK &&
                        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // The text belongs to the connection, so it is copied before the close. The handle is null
        // when SQLite had no memory for it.
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        if (!ok) throw Error(QStringLiteral("cannot set the numbering of %1: %2").arg(m_path, why));
    }

    QString m_path;
    QString m_table;
    tablefile::Writer m_writer;
    qint64 m_after = 0;
};

class ServerWriter : public Writer {
public:
    ServerWriter(const QString& conninfo, const QString& table, const FieldDefs& fields,
                 bool withKeys)
        : m_writer(conninfo, table, fields, withKeys) {}
    QString place() const override { return m_writer.place(); }
    void append(const Row& row) override { m_writer.append(row); }
    void append(const Row& row, qint64 id) override { m_writer.append(row, id); }
    void continueAfter(qint64 number) override { m_writer.continueAfter(number); }
    void commit() override { m_writer.commit(); }

private:
    server::Writer m_writer;
};

}  // namespace

std::unique_ptr<Writer> toFile(const QString& path, const FieldDefs& fields, bool withKeys) {
    return std::make_unique<FileWriter>(path, fields, withKeys);
}

std::unique_ptr<Writer> open(const QString& databaseName, const QString& table, bool withKeys) {
    const alias::Target target = alias::target(databaseName, QString());
    const FieldDefs& fields = database::fieldsOf(table);
    if (target.kind == alias::Target::Kind::Server)
        return std::make_unique<ServerWriter>(target.location, tablefile::sqlTableName(table),
                                              fields, withKeys);
    // For a target that is not a server, location is the directory of the table files.
    return toFile(database::tablePath(target.location, database::tableName(table)), fields,
                  withKeys);
}

}  // namespace bulk
