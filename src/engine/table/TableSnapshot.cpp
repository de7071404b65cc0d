// A table read at one moment: a snapshot of its store, which holds a read transaction of its
// own (a table file's, or a REPEATABLE READ one on the server). The numbering's counter is read
// in that moment on the server, and beside the snapshot in a table file, whose counter only
// grows.
//
// The tables of a register share their moment. On a server the first one's moment is exported
// and the others' connections take it. Table files each have a moment of their own; so that
// these are one, every file's writers are held off (its write lock taken) while the snapshots
// begin, and let go at once after. A file this user cannot write, or whose lock another program
// holds past the lock wait, is read without that hold: its moment is then the one right after
// the previous table's.
#include "TableSnapshot.h"

#include "Connection.h"
#include "EDatabaseError.h"
#include "OpenStore.h"
#include "PgConnection.h"
#include "PgSchema.h"
#include "PgStore.h"
#include "SqliteStore.h"
#include "TableFile.h"

#include <sqlite3.h>

#include <numeric>

namespace {

// SQLite's own counter of the table's auto-increment row ids; 0 when it has none.
qint64 fileCounter(const QString& path, const QString& table) {
    sqlite3* db = nullptr;
    qint64 n = 0;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = ?", -1, &s,
                               nullptr) == SQLITE_OK) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

// A table file's writers held off for as long as it lives; nothing when they cannot be.
class WriteHold {
public:
    explicit WriteHold(const QString& path) {
        try {
            m_file = std::make_unique<tablefile::Connection>(path, false, QString());
            m_file->exec(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const EDatabaseError&) {
            m_file.reset();
        }
    }
    ~WriteHold() {
        if (m_file) sqlite3_exec(m_file->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

private:
    std::unique_ptr<tablefile::Connection> m_file;
};

}  // namespace

struct TableSnapshot::Impl {
    std::unique_ptr<Store> store;
    pg::Connection* server = nullptr;  // the moment's own connection, on a server; the store's
    std::vector<int> fields;
};

TableSnapshot::TableSnapshot(const alias::Target& target, const QString& tableName,
                             const FieldDefs& fields, const QString& component)
    : TableSnapshot(target, tableName, fields, component, QString(), nullptr) {}

std::vector<std::unique_ptr<TableSnapshot>> TableSnapshot::ofRegister(
    const alias::Target& target, const QStringList& tableNames,
    const std::vector<FieldDefs>& fields, const QString& component) {
    const bool onServer = target.kind == alias::Target::Kind::Server;
    std::vector<std::unique_ptr<WriteHold>> holds;
    std::vector<std::unique_ptr<Store>> opened(std::size_t(tableNames.size()));
    if (!onServer) {
        // An open brings a file of an earlier version up to date (its kept count, its history),
        // which is a write: the files are opened before the holds, which would keep it waiting
        // for them, and their snapshots taken under the holds.
        for (qsizetype i = 0; i < tableNames.size(); ++i)
            opened[std::size_t(i)] =
                openStore(target, tableNames[i], fields[std::size_t(i)], component);
        for (const QString& name : tableNames)
            holds.push_back(
                std::make_unique<WriteHold>(tablefile::findFile(target.location, name)));
    }
    std::vector<std::unique_ptr<TableSnapshot>> snapshots;
    QString moment;
    for (qsizetype i = 0; i < tableNames.size(); ++i) {
        snapshots.push_back(std::unique_ptr<TableSnapshot>(
            new TableSnapshot(target, tableNames[i], fields[std::size_t(i)], component, moment,
                              std::move(opened[std::size_t(i)]))));
        if (onServer && i == 0) moment = snapshots.back()->m_impl->server->exportSnapshot();
    }
    return snapshots;
}

TableSnapshot::TableSnapshot(const alias::Target& target, const QString& tableName,
                             const FieldDefs& fields, const QString& component,
                             const QString& moment, std::unique_ptr<Store> opened)
    : m_impl(std::make_unique<Impl>()) {
    Impl& s = *m_impl;
    s.fields.resize(fields.size());
    std::iota(s.fields.begin(), s.fields.end(), 0);
    const QString table = tablefile::sqlTableName(tableName);
    if (target.kind == alias::Target::Kind::Server) {
        auto own = std::make_unique<pg::Connection>(target.location, component, table);
        own->holdSnapshot(moment);
        s.server = own.get();
        s.store = pgstore::openSnapshot(std::move(own), table, fields);
        // The counter as the snapshot sees it is not kept by the server (a sequence is outside
        // transactions), so it is read at once after.
        pg::Connection c(target.location, component, table);
        const pg::Layout layout = pg::inspect(c, table, fields);
        const pg::Result r = c.run(
            QStringLiteral("SELECT coalesce(pg_sequence_last_value(pg_get_serial_sequence($1, "
                           "$2)::regclass), 0)"),
            {pg::quoted(layout.table).toUtf8(), layout.rowId.toUtf8()});
        for (const FieldDef& f : fields)
            if (f.kind == FieldKind::AutoInc &&
                f.name.compare(layout.rowId, Qt::CaseInsensitive) == 0)
                m_lastNumber = r.rows() > 0 ? r.number(0, 0) : 0;
    } else {
        const QString path = tablefile::findFile(target.location, tableName);
        s.store = opened ? opened->snapshot() : openSnapshot(target, tableName, fields, component);
        m_lastNumber = fileCounter(path, table);
    }
}

TableSnapshot::~TableSnapshot() = default;

qint64 TableSnapshot::count() {
    return m_impl->store->count();
}

void TableSnapshot::forEach(const std::function<void(const Row&)>& sink) {
    forEach([&](qint64, const Row& row) { sink(row); });
}

void TableSnapshot::forEach(const std::function<void(qint64 id, const Row&)>& sink) {
    Row row(m_impl->fields.size());
    m_impl->store->scan(0, m_impl->fields, Store::Order::Stored, [&](const RecordCursor& r) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = r.value(int(i));
        sink(r.id(), row);
        return true;
    });
}
