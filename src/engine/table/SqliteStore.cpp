// The table files over SQLite. One connection per open table, WAL journal with synchronous
// FULL, every write its own transaction (or, for Writer, one transaction for all). An update
// reads the record again in its transaction and compares it with the record as it was read, so
// a record that another program changed or deleted since is never overwritten.
#include "SqliteStore.h"
#include "Connection.h"
#include "EDatabaseError.h"
#include "HeldRows.h"
#include "History.h"
#include "HistoryTriggers.h"
#include "RecordCount.h"
#include "RowIds.h"
#include "TableFile.h"
#include "TurkishFold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace tablefile {

int lockWaitMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TOVEK_LOCK_WAIT_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

namespace {

QString keyIndexName(const QString& table, const QString& field) {
    return table + QLatin1Char('_') + field + QLatin1String("_key");
}

QString keyIndexSql(const QString& table, const QString& field) {
    return QStringLiteral("CREATE INDEX %1 ON %2(%3, %4)")
        .arg(quoted(keyIndexName(table, field)), quoted(table), turkish::foldSqlExpression(field),
             quoted(field));
}

QString declaredType(const FieldDef& f) {
    switch (f.kind) {
        case FieldKind::String:
            return QStringLiteral("VARCHAR(%1)").arg(f.size);
        case FieldKind::Float:
            return QStringLiteral("FLOAT");
        case FieldKind::Date:
            return QStringLiteral("DATE");
        case FieldKind::AutoInc:
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        default:
            return QString();
    }
}

// The kind a column's declared type stands for.
FieldKind storedKind(const QString& declared, bool primaryKey) {
    const QString t = declared.trimmed().toUpper();
    const auto has = [&](const char* s) { return t.contains(QLatin1String(s)); };
    if (t.startsWith(QLatin1String("INT")) || has("SMALLINT") || has("BIGINT") || has("TINYINT"))
        return primaryKey && t == QLatin1String("INTEGER") ? FieldKind::AutoInc
                                                           : FieldKind::Integer;
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("STRING")) return FieldKind::String;
    if (has("MONEY") || has("CURRENCY")) return FieldKind::Currency;
    if (has("FLOA") || has("REAL") || has("DOUB") || has("DECIMAL") || has("NUMERIC"))
        return FieldKind::Float;
    if (has("DATETIME") || has("TIMESTAMP")) return FieldKind::DateTime;
    if (has("DATE")) return FieldKind::Date;
    if (has("TIME")) return FieldKind::Time;
    return FieldKind::Unknown;
}

bool compatible(FieldKind wanted, FieldKind stored) {
    switch (wanted) {
        case FieldKind::String:
            return stored == FieldKind::String;
        case FieldKind::Float:
            return stored == FieldKind::Float || stored == FieldKind::Currency;
        case FieldKind::Date:
            return stored == FieldKind::Date || stored == FieldKind::DateTime ||
                   stored == FieldKind::Time;
        case FieldKind::AutoInc:
            return stored == FieldKind::AutoInc || stored == FieldKind::Integer;
        default:
            return wanted == stored;
    }
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v) {
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT:
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                sqlite3_column_bytes(stmt, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                              sqlite3_column_bytes(stmt, column));
        default:
            return {};
    }
}

struct Column {
    QString name;
    FieldKind kind;
    bool primaryKey;
};

// The columns of table, by name; empty when the table does not exist.
std::vector<Column> storedColumns(const Connection& c, const QString& table) {
    Statement exists = c.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
    bindValue(exists.get(), 1, table);
    if (!c.step(exists.get())) return {};
    std::vector<Column> columns;
    Statement info = c.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (c.step(info.get())) {
        const QString name = columnValue(info.get(), 1).toString();
        const QString type = columnValue(info.get(), 2).toString();
        const bool pk = sqlite3_column_int(info.get(), 5) != 0;
        columns.push_back({name, storedKind(type, pk), pk});
    }
    return columns;
}

// Checks the fields against the stored columns; returns, per field, whether its column is the
// row id (an INTEGER PRIMARY KEY).
std::vector<bool> matchFields(const Connection& c, const QString& table, const FieldDefs& fields) {
    const std::vector<Column> columns = storedColumns(c, table);
    if (columns.empty())
        throw c.error(
            QStringLiteral("'%1' is not a table file of this program: it holds no table '%2'")
                .arg(c.path(), table));
    std::vector<bool> isRowId;
    for (const FieldDef& f : fields) {
        const auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& col) {
            return col.name.compare(f.name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end()) throw c.error(QStringLiteral("Field '%1' not found").arg(f.name));
        if (!compatible(f.kind, it->kind))
            throw c.error(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                              .arg(f.name, fieldKindName(f.kind), fieldKindName(it->kind)));
        isRowId.push_back(it->kind == FieldKind::AutoInc);
    }
    return isRowId;
}

bool indexMatches(const Connection& c, const QString& table, const QString& field) {
    Statement s =
        c.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?1"));
    bindValue(s.get(), 1, keyIndexName(table, field));
    return c.step(s.get()) && columnValue(s.get(), 0).toString() == keyIndexSql(table, field);
}

// The number a record gets in an auto-increment field that is not the row id: one above the
// largest, as every writer of the table numbers it.
QString nextNumberSql(const QString& field, const QString& table) {
    return QStringLiteral("SELECT coalesce(max(%1), 0) + 1 FROM %2")
        .arg(quoted(field), quoted(table));
}

QString selectList(const FieldDefs& fields) {
    QStringList names;
    for (const FieldDef& f : fields) names << quoted(f.name);
    return names.join(QLatin1String(", "));
}

class SqliteStore final : public Store {
public:
    // The table's own store, or a snapshot of a table opened already.
    enum class Role { Table, Snapshot };

    SqliteStore(const QString& path, const FieldDefs& fields, const QString& component,
                Role role = Role::Table)
        : m_conn(path, false, component, true,
                 role == Role::Snapshot ? Threads::OneAtATime : Threads::Any),
          m_fields(fields),
          m_table(sqlTableName(QFileInfo(path).fileName())) {
        m_isRowId = matchFields(m_conn, m_table, fields);
        m_conn.setPragmas();
        // The table's store brought the history and the kept count up to date; a snapshot only
        // reads, and writes no history.
        if (role == Role::Table && sqlite3_db_readonly(m_conn.db(), "main") != 1) {
            history::prepare(m_conn, m_table, fields);
            recordcount::prepare(m_conn, m_table);
        }
        const QString list = selectList(fields);
        m_selectOne = LazyStatement(
            QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid=?1").arg(list, quoted(m_table)));
        m_selectSome =
            LazyStatement(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN "
                                         "(SELECT value FROM json_each(?1)) ORDER BY rowid")
                              .arg(list, quoted(m_table)));
        m_selectRange = LazyStatement(
            QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid")
                .arg(list, quoted(m_table)));
        m_delete =
            LazyStatement(QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(quoted(m_table)));
        sqlite3_create_function_v2(m_conn.db(), kCollectIds, 1, SQLITE_UTF8, this, nullptr,
                                   collectId, collectedIds, nullptr);
        m_begin = m_conn.prepare(QStringLiteral("BEGIN IMMEDIATE"));
        m_commit = m_conn.prepare(QStringLiteral("COMMIT"));
        m_hasKey.resize(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            m_hasKey[i] = fields[i].searchKey && fields[i].kind == FieldKind::String &&
                          indexMatches(m_conn, m_table, fields[i].name);
        m_insert = LazyStatement(insertSql());
    }

    QString fileName() const override { return m_conn.path(); }

    void read(std::span<const qint64> ids, std::span<const int> fields,
              const RecordSink& sink) override {
        if (ids.empty()) return;
        // Records close together are read in one pass over their range, others spread wider
        // through one statement that seeks each, given the ids as a JSON array: stepping a
        // statement anew for each record costs several times as much.
        const qint64 span = ids.back() - ids.front();
        const bool dense = ids.size() > 1 && span >= 0 && span <= qint64(ids.size()) * 4 + 64;
        const bool one = ids.size() == 1;
        const bool whole = isEveryField(fields);
        Statement own;
        const Selection sel = whole ? Selection() : select(fields);
        if (!whole)
            own = m_conn.prepare(
                QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid %3 ORDER BY rowid")
                    .arg(sel.list, quoted(m_table),
                         dense ? QStringLiteral("BETWEEN ?1 AND ?2")
                         : one ? QStringLiteral("= ?1")
                               : QStringLiteral("IN (SELECT value FROM json_each(?1))")));
        LazyStatement& every = dense ? m_selectRange : one ? m_selectOne : m_selectSome;
        Statement& s = whole ? every.in(m_conn) : own;
        const Cursor cursor(s.get(), whole ? nullptr : &sel.columns);
        if (!dense && !one) {
            std::string list = "[";
            for (qint64 id : ids) {
                if (list.size() > 1) list += ',';
                list += std::to_string(id);
            }
            list += ']';
            s.reset();
            sqlite3_bind_text64(s.get(), 1, list.data(), sqlite3_uint64(list.size()),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
            while (m_conn.step(s.get()) && sink(cursor)) {
            }
            s.reset();
            return;
        }
        if (dense) {
            s.reset();
            sqlite3_bind_int64(s.get(), 1, ids.front());
            sqlite3_bind_int64(s.get(), 2, ids.back());
            std::size_t next = 0;
            bool more = true;
            while (more && m_conn.step(s.get())) {
                const qint64 id = cursor.id();
                while (next < ids.size() && ids[next] < id) ++next;
                if (next < ids.size() && ids[next] == id) more = sink(cursor);
            }
            s.reset();
            return;
        }
        for (qint64 id : ids) {
            s.reset();
            sqlite3_bind_int64(s.get(), 1, id);
            const bool more = !m_conn.step(s.get()) || sink(cursor);
            s.reset();
            if (!more) return;
        }
    }

    void scan(qint64 from, std::span<const int> fields, Order order,
              const RecordSink& sink) override {
        // A folded key's index holds its field's text and is far smaller than the table:
        // reading one field in any order reads the index.
        const bool fromKey = order == Order::Any && fields.size() == 1 && m_hasKey[fields[0]];
        const QString source =
            fromKey
                ? QStringLiteral("%1 INDEXED BY %2")
                      .arg(quoted(m_table), quoted(keyIndexName(m_table, m_fields[fields[0]].name)))
                : quoted(m_table);
        const Selection sel = select(fields);
        Statement s = m_conn.prepare(
            QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid >= ?1%3")
                .arg(sel.list, source, fromKey ? QString() : QStringLiteral(" ORDER BY rowid")));
        sqlite3_bind_int64(s.get(), 1, from);
        const Cursor cursor(s.get(), &sel.columns);
        while (m_conn.step(s.get()))
            if (!sink(cursor)) return;
    }

    void scanFoldedKeys(int field,
                        const std::function<void(std::string_view, qint64)>& sink) override {
        const QString expr = turkish::foldSqlExpression(m_fields[field].name);
        Statement s = m_conn.prepare(
            QStringLiteral("SELECT %1, rowid FROM %2 INDEXED BY %3 ORDER BY %1")
                .arg(expr, quoted(m_table), quoted(keyIndexName(m_table, m_fields[field].name))));
        while (m_conn.step(s.get())) {
            if (sqlite3_column_type(s.get(), 0) == SQLITE_NULL)
                continue;  // an empty field has no key
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            sink(std::string_view(key, std::size_t(sqlite3_column_bytes(s.get(), 0))),
                 sqlite3_column_int64(s.get(), 1));
        }
    }

    // A second connection whose read transaction begins now and lasts as long as it does. Like
    // every store, it serves one thread at a time (the loaders' threads, each its own), so
    // SQLite need not lock it on every call.
    std::unique_ptr<Store> snapshot() override {
        auto store = std::make_unique<SqliteStore>(m_conn.path(), m_fields, m_conn.component(),
                                                   Role::Snapshot);
        Connection& c = store->m_conn;
        c.exec(QStringLiteral("BEGIN"));
        Statement s = c.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        c.step(s.get());  // the read, and so the snapshot, begins here
        return store;
    }

    // The file's kept count; a file that keeps none (read-only, from before the count) is counted,
    // which SQLite does over the smallest index, far less than the table.
    qint64 count() override {
        if (const std::optional<qint64> kept = recordcount::stored(m_conn, m_table)) return *kept;
        Statement s =
            m_conn.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(m_table)));
        m_conn.step(s.get());
        return sqlite3_column_int64(s.get(), 0);
    }

    std::vector<qint64> lastIds(int n) override {
        Statement s =
            m_conn.prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid DESC LIMIT ?1")
                               .arg(quoted(m_table)));
        sqlite3_bind_int(s.get(), 1, n);
        std::vector<qint64> ids;
        while (m_conn.step(s.get())) ids.push_back(sqlite3_column_int64(s.get(), 0));
        std::reverse(ids.begin(), ids.end());
        return ids;
    }

    // SQLite's counter of the file's commits by other connections: asking costs a few
    // microseconds, and only another program's (or another connection's) commit changes it.
    bool othersChanged() override {
        if (!m_dataVersion.get())
            m_dataVersion = m_conn.prepare(QStringLiteral("PRAGMA data_version"));
        m_conn.step(m_dataVersion.get());
        const qint64 version = sqlite3_column_int64(m_dataVersion.get(), 0);
        sqlite3_reset(m_dataVersion.get());
        const qint64 before = std::exchange(m_lastDataVersion, version);
        return before >= 0 && before != version;
    }

    // The history's change numbers mark the changes, where its Kod is the row id.
    std::optional<qint64> changeMark() override {
        if (!historyByRowId()) return std::nullopt;
        Statement s = m_conn.prepare(QStringLiteral("SELECT coalesce(max(\"ChangeId\"), 0) FROM %1")
                                         .arg(quoted(history::tableName(m_table))));
        m_conn.step(s.get());
        return sqlite3_column_int64(s.get(), 0);
    }

    // The file has one writer at a time: its changes are numbered in the order they commit.
    bool marksInCommitOrder() const override { return true; }

    std::optional<std::vector<qint64>> changedSince(qint64& mark, std::size_t limit) override {
        if (!historyByRowId()) return std::nullopt;
        Statement s = m_conn.prepare(
            QStringLiteral("SELECT \"ChangeId\", \"Kod\" FROM %1 WHERE \"ChangeId\" > ?1 ORDER BY "
                           "\"ChangeId\" LIMIT ?2")
                .arg(quoted(history::tableName(m_table))));
        sqlite3_bind_int64(s.get(), 1, mark);
        sqlite3_bind_int64(s.get(), 2, qint64(limit) + 1);
        std::vector<qint64> ids;
        qint64 last = mark;
        while (m_conn.step(s.get())) {
            if (ids.size() == limit) return std::nullopt;
            last = sqlite3_column_int64(s.get(), 0);
            if (sqlite3_column_type(s.get(), 1) == SQLITE_INTEGER)
                ids.push_back(sqlite3_column_int64(s.get(), 1));
        }
        sortRowIds(ids);
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        mark = last;
        return ids;
    }

    bool hasFoldedKey(int field) const override { return m_hasKey[field]; }

    std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) override {
        Statement s =
            foldedQuery(field, folded, prefix,
                        QStringLiteral("%1(rowid)").arg(QLatin1String(kCollectIds)), QString());
        std::vector<qint64> ids;
        m_collected = &ids;
        try {
            m_conn.step(s.get());
        } catch (...) {
            m_collected = nullptr;
            throw;
        }
        m_collected = nullptr;
        sortRowIds(ids);
        return ids;
    }

    // One statement, in which SQLite reads the index alone when it holds every field asked
    // for (the key's own field and the row id), and the table only for the others.
    void readFolded(int field, const QString& folded, bool prefix, std::span<const int> fields,
                    const RecordSink& sink) override {
        const Selection sel = select(fields);
        if (coveredByKey(field, fields)) return readFoldedHeld(field, folded, prefix, sel, sink);
        Statement s = foldedQuery(field, folded, prefix, QStringLiteral("rowid") + sel.list,
                                  QStringLiteral(" ORDER BY rowid"));
        const Cursor cursor(s.get(), &sel.columns);
        while (m_conn.step(s.get()))
            if (!sink(cursor)) return;
    }

    qint64 insertRow(Row& row) override {
        Statement& s = m_insert.in(m_conn);
        s.reset();
        int param = 1;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (!numberedByTable(i)) bindValue(s.get(), param++, row[i]);
        m_conn.step(s.get());
        s.reset();
        const qint64 id = sqlite3_last_insert_rowid(m_conn.db());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].kind != FieldKind::AutoInc) continue;
            if (m_isRowId[i]) {
                row[i] = id;
            } else {
                Statement r = m_conn.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1")
                                                 .arg(quoted(m_fields[i].name), quoted(m_table)));
                sqlite3_bind_int64(r.get(), 1, id);
                if (m_conn.step(r.get())) row[i] = columnValue(r.get(), 0);
            }
        }
        return id;
    }

    // The stored record is read again under the write lock and compared with original as the
    // table reads it: a text that is not valid UTF-8 (written by another tool) reads as the same
    // text each time, though binding that text would not match its bytes.
    void updateRow(qint64 id, const Row& original, const Row& changed) override {
        QStringList sets;
        std::vector<std::size_t> setFields;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].kind == FieldKind::AutoInc) continue;
            if (!sameValue(original[i], changed[i])) {
                sets << QStringLiteral("%1=?").arg(quoted(m_fields[i].name));
                setFields.push_back(i);
            }
        }
        if (sets.isEmpty()) return;
        Statement& s = updateStatement(sets.join(QLatin1String(", ")));
        run(m_begin);
        try {
            Statement& read = m_selectOne.in(m_conn);
            read.reset();
            sqlite3_bind_int64(read.get(), 1, id);
            const bool exists = m_conn.step(read.get());
            const Row stored = exists ? readRow(read.get()) : Row();
            read.reset();
            if (!exists || !std::equal(stored.begin(), stored.end(), original.begin(),
                                       original.end(), stillStored))
                throw m_conn.error(
                    exists ? QStringLiteral("Couldn't perform the edit because another user "
                                            "changed the record")
                           : QStringLiteral("Couldn't perform the edit because another user "
                                            "deleted the record"));
            int param = 1;
            for (std::size_t i : setFields) bindValue(s.get(), param++, changed[i]);
            sqlite3_bind_int64(s.get(), param, id);
            m_conn.step(s.get());
            s.reset();
            run(m_commit);
        } catch (...) {
            s.reset();
            sqlite3_exec(m_conn.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void deleteRow(qint64 id) override {
        Statement& s = m_delete.in(m_conn);
        s.reset();
        sqlite3_bind_int64(s.get(), 1, id);
        m_conn.step(s.get());
        s.reset();
    }

    static bool sameValue(const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
        return a.typeId() == b.typeId() && a == b;
    }

    // Whether a value read again is the one read before: numbers by their value (a column of
    // numeric affinity gives a float with no fraction back as an integer), others as sameValue.
    static bool stillStored(const QVariant& now, const QVariant& before) {
        const auto isNumber = [](const QVariant& v) {
            return !v.isNull() &&
                   (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                    v.typeId() == QMetaType::Int);
        };
        if (isNumber(now) && isNumber(before)) return now.toDouble() == before.toDouble();
        return sameValue(now, before);
    }

private:
    // The columns that a read of some fields selects after the row id, and where each field is
    // found: a field that is the row id itself is read from column 0, not selected again (a
    // second copy of it in a sorted read costs a column in every row of the sort).
    struct Selection {
        QString list;              // ", a, b" or empty
        std::vector<int> columns;  // per field asked for, its column in the row
    };

    Selection select(std::span<const int> fields) const {
        Selection sel;
        int next = 1;
        for (int f : fields) {
            if (m_isRowId[std::size_t(f)]) {
                sel.columns.push_back(0);
                continue;
            }
            sel.list += QLatin1String(", ") + quoted(m_fields[std::size_t(f)].name);
            sel.columns.push_back(next++);
        }
        return sel;
    }

    // The record under a statement's row: the row id in column 0, the fields after it, or where
    // a selection puts them.
    class Cursor final : public RecordCursor {
    public:
        explicit Cursor(sqlite3_stmt* s, const std::vector<int>* columns = nullptr)
            : m_s(s), m_columns(columns) {}
        qint64 id() const override { return sqlite3_column_int64(m_s, 0); }
        QVariant value(int i) const override { return columnValue(m_s, at(i)); }
        bool isNull(int i) const override { return sqlite3_column_type(m_s, at(i)) == SQLITE_NULL; }
        bool isText(int i) const override { return sqlite3_column_type(m_s, at(i)) == SQLITE_TEXT; }
        std::string_view text(int i) const override {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_s, at(i)));
            return t ? std::string_view(t, std::size_t(sqlite3_column_bytes(m_s, at(i))))
                     : std::string_view();
        }

    private:
        int at(int i) const { return m_columns ? (*m_columns)[std::size_t(i)] : i + 1; }

        sqlite3_stmt* m_s;
        const std::vector<int>* m_columns;
    };

    // Whether the key's index holds every one of fields: the key's own field and the row id.
    bool coveredByKey(int field, std::span<const int> fields) const {
        return std::all_of(fields.begin(), fields.end(),
                           [&](int f) { return f == field || m_isRowId[std::size_t(f)]; });
    }

    // The records of a lookup that the key's index alone answers (the key's own field and the
    // row id), read in key order into memory and handed out in row-id order. More than a read
    // should hold are read in parts of the row ids' range, a pass over the index each, within
    // one read transaction, so that every pass sees the same moment.
    void readFoldedHeld(int field, const QString& folded, bool prefix, const Selection& sel,
                        const RecordSink& sink) {
        constexpr std::size_t kMostHeld = 24u << 20;
        const QString select = QStringLiteral("rowid") + sel.list;
        const bool withValue = !sel.list.isEmpty();
        const ReadTransaction moment(m_conn);
        HeldRows held;
        bool fits = true;
        qint64 found = 0;
        qint64 low = std::numeric_limits<qint64>::max();
        qint64 high = std::numeric_limits<qint64>::min();
        double bytesPerRecord = 0;
        {
            Statement s = foldedQuery(field, folded, prefix, select, QString());
            while (m_conn.step(s.get())) {
                const qint64 id = sqlite3_column_int64(s.get(), 0);
                ++found;
                low = std::min(low, id);
                high = std::max(high, id);
                if (!fits) continue;
                hold(held, s.get(), withValue);
                if (held.bytes() > kMostHeld) {
                    fits = false;
                    bytesPerRecord = double(held.bytes()) / double(found);
                    held = HeldRows();
                }
            }
        }
        if (fits) {
            held.handOut(sel.columns, sink);
            return;
        }
        const auto parts = qint64(bytesPerRecord * double(found) / double(kMostHeld)) + 1;
        const qint64 step = qint64((quint64(high) - quint64(low)) / quint64(parts)) + 1;
        for (qint64 p = 0; p < parts; ++p) {
            const qint64 from = low + step * p;
            Statement s = foldedQuery(field, folded, prefix, select,
                                      QStringLiteral(" AND rowid BETWEEN ?3 AND ?4"));
            sqlite3_bind_int64(s.get(), 3, from);
            sqlite3_bind_int64(s.get(), 4, p == parts - 1 ? high : from + step - 1);
            HeldRows part;
            // Room for a part's share and a little more, so that no array doubles meanwhile.
            part.reserve(std::size_t(double(found) / double(parts) * 1.1),
                         std::size_t(double(kMostHeld) * 1.1));
            while (m_conn.step(s.get())) hold(part, s.get(), withValue);
            if (!part.handOut(sel.columns, sink)) return;
        }
    }

    // The row id and, with withValue, the value of column 1 under the statement's row.
    static void hold(HeldRows& held, sqlite3_stmt* s, bool withValue) {
        const qint64 id = sqlite3_column_int64(s, 0);
        const int type = withValue ? sqlite3_column_type(s, 1) : SQLITE_NULL;
        if (type == SQLITE_NULL) return held.add(id, HeldRows::Kind::Null, {});
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const std::string_view value(text ? text : "", std::size_t(sqlite3_column_bytes(s, 1)));
        switch (type) {
            case SQLITE_INTEGER:
                return held.add(id, HeldRows::Kind::Integer, value);
            case SQLITE_FLOAT:
                return held.add(id, HeldRows::Kind::Float, value, sqlite3_column_double(s, 1));
            case SQLITE_BLOB:
                return held.add(id, HeldRows::Kind::Blob, value);
            default:
                return held.add(id, HeldRows::Kind::Text, value);
        }
    }

    bool isEveryField(std::span<const int> fields) const {
        if (fields.size() != m_fields.size()) return false;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] != int(i)) return false;
        return true;
    }

    Row readRow(sqlite3_stmt* s) const {
        Row row(m_fields.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) row[i] = columnValue(s, int(i) + 1);
        return row;
    }

    // The row ids a lookup finds go to m_collected from within SQLite, through the aggregate
    // kCollectIds, in one step: handing out each as a row of its own costs several times more.
    static constexpr const char* kCollectIds = "tovek_collect_ids";
    static void collectId(sqlite3_context* context, int, sqlite3_value** values) {
        auto* store = static_cast<SqliteStore*>(sqlite3_user_data(context));
        try {
            if (store->m_collected) store->m_collected->push_back(sqlite3_value_int64(values[0]));
        } catch (const std::bad_alloc&) {
            sqlite3_result_error_nomem(context);
        }
    }
    static void collectedIds(sqlite3_context*) {}

    // Steps a statement that returns no rows, kept prepared.
    void run(Statement& s) {
        s.reset();
        try {
            m_conn.step(s.get());
        } catch (...) {
            s.reset();
            throw;
        }
        s.reset();
    }

    // An UPDATE is compiled with the history's triggers, which takes longer than writing it: one
    // statement is kept per set of fields written.
    Statement& updateStatement(const QString& sets) {
        if (m_updates.size() >= 64) m_updates.clear();
        auto it = m_updates.find(sets);
        if (it == m_updates.end())
            it = m_updates
                     .emplace(sets, m_conn.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                                                       .arg(quoted(m_table), sets)))
                     .first;
        it->second.reset();
        return it->second;
    }

    // The statement selecting what select names of the records whose folded key of field equals
    // folded, or begins with it, through the key's index.
    Statement foldedQuery(int field, const QString& folded, bool prefix, const QString& select,
                          const QString& order) const {
        const QString expr = turkish::foldSqlExpression(m_fields[field].name);
        const QString index = quoted(keyIndexName(m_table, m_fields[field].name));
        const QString where = prefix ? QStringLiteral("%1 >= ?1 AND %1 < ?2").arg(expr)
                                     : QStringLiteral("%1 = ?1").arg(expr);
        Statement s = m_conn.prepare(QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3 WHERE %4%5")
                                         .arg(select, quoted(m_table), index, where, order));
        QByteArray low = folded.toUtf8();
        sqlite3_bind_text64(s.get(), 1, low.constData(), sqlite3_uint64(low.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        if (prefix) {
            // Every text that begins with low sorts below low with its last byte raised by one.
            QByteArray high = low;
            high[high.size() - 1] = char(uchar(high.back()) + 1);
            sqlite3_bind_text64(s.get(), 2, high.constData(), sqlite3_uint64(high.size()),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        return s;
    }

    // An auto-increment field that is not the row id gets the next number from the table.
    bool numberedByTable(std::size_t i) const {
        return m_fields[i].kind == FieldKind::AutoInc && !m_isRowId[i];
    }

    QString insertSql() const {
        QStringList names;
        QStringList values;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            names << quoted(m_fields[i].name);
            values << (numberedByTable(i)
                           ? QLatin1Char('(') + nextNumberSql(m_fields[i].name, m_table) +
                                 QLatin1Char(')')
                           : QStringLiteral("?"));
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(m_table), names.join(QLatin1String(", ")),
                 values.join(QLatin1String(", ")));
    }

    // Whether the file keeps a history whose Kod is the record's row id.
    bool historyByRowId() {
        if (!m_historyByRowId) {
            bool byRowId = false;
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                byRowId |= m_isRowId[i] &&
                           m_fields[i].name.compare(QLatin1String("Kod"), Qt::CaseInsensitive) == 0;
            if (byRowId) {
                Statement s = m_conn.prepare(QStringLiteral(
                    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
                const QByteArray name = history::tableName(m_table).toUtf8();
                sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                byRowId = m_conn.step(s.get());
            }
            m_historyByRowId = byRowId;
        }
        return *m_historyByRowId;
    }

    Connection m_conn;
    FieldDefs m_fields;
    QString m_table;
    std::vector<bool> m_isRowId;
    std::vector<bool> m_hasKey;
    LazyStatement m_selectOne, m_selectSome, m_selectRange, m_delete, m_insert;
    Statement m_begin, m_commit;                 // an update's transaction
    std::map<QString, Statement> m_updates;      // by the fields they write
    std::vector<qint64>* m_collected = nullptr;  // where kCollectIds puts the ids, meanwhile
    Statement m_dataVersion;
    qint64 m_lastDataVersion = -1;         // as othersChanged() last read it
    std::optional<bool> m_historyByRowId;  // known at the first ask
};

}  // namespace

QString sqlTableName(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString findFile(const QString& directory, const QString& name) {
    const QDir dir(directory);
    if (dir.exists(name)) return dir.absoluteFilePath(name);
    const QStringList matches =
        dir.entryList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return dir.absoluteFilePath(matches.size() == 1 ? matches.first() : name);
}

void openReadOnlyWhenUnwritable(std::function<void(const QString& path)> notice) {
    readOnlyNotice() = std::move(notice);
}

std::unique_ptr<Store> open(const QString& path, const FieldDefs& fields,
                            const QString& component) {
    return std::make_unique<SqliteStore>(path, fields, component);
}

void create(const QString& path, const FieldDefs& fields) {
    Connection c(path, true, QString());
    const QString table = sqlTableName(path);
    QStringList columns;
    for (const FieldDef& f : fields) columns << quoted(f.name) + QLatin1Char(' ') + declaredType(f);
    c.setPragmas();
    c.exec(QStringLiteral("BEGIN"));
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)")
               .arg(quoted(table), columns.join(QLatin1String(", "))));
    for (const FieldDef& f : fields)
        if (f.searchKey) c.exec(keyIndexSql(table, f.name));
    history::prepare(c, table, fields);
    recordcount::prepare(c, table);
    c.exec(QStringLiteral("COMMIT"));
}

namespace {

// ---- the check of every index against its table

// What the entries of an index add up to, read from the index or computed from its table:
// their number and the sum of their hashes. An entry that is missing, extra or stale makes
// the two differ.
struct Tally {
    qint64 entries = 0;
    quint64 sum = 0;
    bool operator==(const Tally&) const = default;
};

quint64 hashBytes(quint64 h, int type, const void* data, std::size_t size) {
    h = (h ^ quint64(type)) * 1099511628211ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return (h ^ size) * 1099511628211ull;
}

// A column of an entry: its kind and its bytes as SQLite holds them.
quint64 hashColumn(quint64 h, sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(s, i);
            return hashBytes(h, SQLITE_INTEGER, &v, sizeof v);
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(s, i);
            return hashBytes(h, SQLITE_FLOAT, &v, sizeof v);
        }
        case SQLITE_TEXT: {
            const unsigned char* t = sqlite3_column_text(s, i);
            return hashBytes(h, SQLITE_TEXT, t, std::size_t(sqlite3_column_bytes(s, i)));
        }
        case SQLITE_BLOB: {
            const void* b = sqlite3_column_blob(s, i);
            return hashBytes(h, SQLITE_BLOB, b, std::size_t(sqlite3_column_bytes(s, i)));
        }
        default:
            return hashBytes(h, SQLITE_NULL, nullptr, 0);
    }
}

// The entry's hash, mixed so that a sum of them tells sets apart.
quint64 finished(quint64 h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

constexpr quint64 kHashStart = 1469598103934665603ull;

// An index of the file and what each of its entries holds, as SQL over its table: the key
// columns, then the row id. A folded key's table side folds its field here rather than in SQL,
// which is many times faster and gives the same text.
struct IndexPlan {
    QString name;
    QString table;
    QStringList columns;
    QString foldedField;  // for a folded key, the field it folds
};

Tally tallyOf(const Connection& c, const QString& sql, int columns) {
    Statement s = c.prepare(sql);
    Tally t;
    while (c.step(s.get())) {
        quint64 h = kHashStart;
        for (int i = 0; i < columns; ++i) h = hashColumn(h, s.get(), i);
        ++t.entries;
        t.sum += finished(h);
    }
    return t;
}

Tally indexTally(const Connection& c, const IndexPlan& p) {
    return tallyOf(c,
                   QStringLiteral("SELECT %1, rowid FROM %2 INDEXED BY %3")
                       .arg(p.columns.join(QLatin1String(", ")), quoted(p.table), quoted(p.name)),
                   int(p.columns.size()) + 1);
}

// The entries the table gives for each of the indexes over it, from the records whose row id
// is in [from, to], in one pass: with SQL alone (exact), or, for a folded key, folding here the
// field's texts (those that are no text SQLite folds).
std::vector<Tally> tableTallies(const Connection& c, const QString& table,
                                const std::vector<const IndexPlan*>& plans, qint64 from, qint64 to,
                                bool exact) {
    QStringList columns;
    for (const IndexPlan* p : plans) {
        if (exact || p->foldedField.isEmpty()) {
            columns << p->columns;
            continue;
        }
        const QString field = quoted(p->foldedField);
        columns << field
                << QStringLiteral("CASE WHEN typeof(%1) IN ('text', 'null') THEN NULL ELSE %2 END")
                       .arg(field, p->columns.first());
    }
    Statement s = c.prepare(
        QStringLiteral("SELECT %1, rowid FROM %2 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2")
            .arg(columns.join(QLatin1String(", ")), quoted(table)));
    sqlite3_bind_int64(s.get(), 1, from);
    sqlite3_bind_int64(s.get(), 2, to);
    const int rowid = int(columns.size());
    std::vector<Tally> tallies(plans.size());
    std::string folded;
    while (c.step(s.get())) {
        int column = 0;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const IndexPlan& p = *plans[i];
            quint64 h = kHashStart;
            if (exact || p.foldedField.isEmpty()) {
                for (qsizetype k = 0; k < p.columns.size(); ++k)
                    h = hashColumn(h, s.get(), column++);
            } else {
                const int field = column;
                const int bySql = column + 1;
                column += 2;
                if (sqlite3_column_type(s.get(), bySql) != SQLITE_NULL) {
                    h = hashColumn(h, s.get(), bySql);
                } else if (sqlite3_column_type(s.get(), field) == SQLITE_NULL) {
                    h = hashBytes(h, SQLITE_NULL, nullptr, 0);
                } else {
                    const char* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(s.get(), field));
                    folded.clear();
                    turkish::foldUtf8(text, std::size_t(sqlite3_column_bytes(s.get(), field)),
                                      folded);
                    h = hashBytes(h, SQLITE_TEXT, folded.data(), folded.size());
                }
                h = hashColumn(h, s.get(), field);
            }
            h = hashColumn(h, s.get(), rowid);
            ++tallies[i].entries;
            tallies[i].sum += finished(h);
        }
    }
    return tallies;
}

// The indexes of the file; std::nullopt when one of them is of a kind the tallies do not
// cover (partial, over a table without row ids, or over an expression that is not one of ours).
std::optional<std::vector<IndexPlan>> indexPlans(const Connection& c, const QString& table,
                                                 const FieldDefs& fields) {
    std::vector<IndexPlan> plans;
    Statement list = c.prepare(QStringLiteral(
        "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
    while (c.step(list.get())) {
        IndexPlan p{
            columnValue(list.get(), 0).toString(), columnValue(list.get(), 1).toString(), {}, {}};
        Statement partial =
            c.prepare(QStringLiteral("SELECT partial FROM pragma_index_list(?1) WHERE name = ?2"));
        bindValue(partial.get(), 1, p.table);
        bindValue(partial.get(), 2, p.name);
        if (c.step(partial.get()) && sqlite3_column_int(partial.get(), 0) != 0) return std::nullopt;
        try {
            c.prepare(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(quoted(p.table)));
        } catch (const EDatabaseError&) {
            return std::nullopt;  // a table without row ids
        }
        for (const FieldDef& f : fields)
            if (f.searchKey && p.table == table && p.name == keyIndexName(table, f.name) &&
                indexMatches(c, table, f.name))
                p = {p.name, p.table, {turkish::foldSqlExpression(f.name), quoted(f.name)}, f.name};
        if (!p.foldedField.isEmpty()) {
            plans.push_back(p);
            continue;
        }
        Statement info =
            c.prepare(QStringLiteral("SELECT cid, name FROM pragma_index_xinfo(?1) WHERE key"));
        bindValue(info.get(), 1, p.name);
        while (c.step(info.get())) {
            if (sqlite3_column_int(info.get(), 0) < 0) return std::nullopt;
            p.columns << quoted(columnValue(info.get(), 1).toString());
        }
        if (p.columns.isEmpty()) return std::nullopt;
        plans.push_back(p);
    }
    return plans;
}

// Half the cores: the machine stays usable while a check runs.
unsigned threadCount() {
    return std::max(1u, std::thread::hardware_concurrency() / 2);
}

// Runs jobs on a few threads, each job on a connection of its own, calling progress on this
// thread as they end. A job's failure, or what progress throws, ends the run once every job
// that started has stopped.
void runJobs(const QString& path, const QString& component,
             const std::vector<std::function<void(const Connection&)>>& jobs,
             const std::function<void(int done, int total)>& progress) {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<sqlite3*> running;
    std::exception_ptr failure;
    std::size_t next = 0;
    int done = 0;
    const auto work = [&] {
        for (;;) {
            std::unique_lock lock(mutex);
            if (failure || next == jobs.size()) return;
            const auto& job = jobs[next++];
            lock.unlock();
            try {
                // sqlite3_interrupt() from the other threads is the one call made on it elsewhere,
                // which SQLite allows on any connection.
                const Connection c(path, false, component, true, Threads::OneAtATime);
                lock.lock();
                running.push_back(c.db());
                lock.unlock();
                try {
                    job(c);
                } catch (...) {
                    lock.lock();
                    std::erase(running, c.db());
                    throw;
                }
                lock.lock();
                std::erase(running, c.db());
                ++done;
            } catch (...) {
                if (!lock.owns_lock()) lock.lock();
                if (!failure) failure = std::current_exception();
                for (sqlite3* db : running) sqlite3_interrupt(db);
            }
            ended.notify_all();
        }
    };
    const unsigned threads = std::min(threadCount(), unsigned(jobs.size()));
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        while (!failure && done < int(jobs.size())) {
            ended.wait_for(lock, std::chrono::milliseconds(200));
            if (!progress) continue;
            const int now = done;
            lock.unlock();
            try {
                progress(now, int(jobs.size()));
            } catch (...) {
                lock.lock();
                if (!failure) failure = std::current_exception();
                for (sqlite3* db : running) sqlite3_interrupt(db);
                continue;
            }
            lock.lock();
        }
    }
    for (std::thread& t : workers) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

// PRAGMA integrity_check compares every index with its table entry by entry, which takes
// minutes on a large register. The check here is quick_check, which reads every page, and per
// index a tally of its entries against one of what its table gives for it, all on a few
// threads; a tally that differs is taken again with SQL alone in one read, so that what
// another program wrote meanwhile is no fault. A file with an index the tallies do not cover
// gets the integrity check.
QStringList check(const QString& path, const FieldDefs& fields,
                  const std::function<void(int done, int total)>& progress) {
    QStringList problems;
    try {
        const QString component = QFileInfo(path).fileName();
        Connection c(path, false, component, true);
        const QString table = sqlTableName(path);
        const std::optional<std::vector<IndexPlan>> plans = indexPlans(c, table, fields);
        QStringList pages;
        std::vector<Tally> fromIndex(plans ? plans->size() : 0);
        std::vector<Tally> fromTable(fromIndex.size());
        std::vector<std::function<void(const Connection&)>> jobs;
        jobs.push_back([&pages, whole = !plans](const Connection& own) {
            Statement s = own.prepare(whole ? QStringLiteral("PRAGMA integrity_check")
                                            : QStringLiteral("PRAGMA quick_check"));
            while (own.step(s.get())) {
                const QString line = columnValue(s.get(), 0).toString();
                if (line != QLatin1String("ok"))
                    pages << QStringLiteral("%1: %2").arg(own.path(), line);
            }
        });
        for (std::size_t i = 0; i < fromIndex.size(); ++i)
            jobs.push_back(
                [&, i](const Connection& own) { fromIndex[i] = indexTally(own, (*plans)[i]); });
        // Each table is read once for all its indexes, in as many parts as there are threads.
        std::mutex sums;
        std::map<QString, std::vector<std::size_t>> byTable;
        for (std::size_t i = 0; i < fromIndex.size(); ++i) byTable[(*plans)[i].table].push_back(i);
        for (const auto& [name, indexes] : byTable) {
            Statement range = c.prepare(
                QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(quoted(name)));
            c.step(range.get());
            const qint64 low = sqlite3_column_int64(range.get(), 0);
            const qint64 high = sqlite3_column_int64(range.get(), 1);
            const qint64 parts = std::clamp<qint64>((high - low) / 100000 + 1, 1, threadCount());
            for (qint64 k = 0; k < parts; ++k) {
                const qint64 from =
                    k == 0 ? std::numeric_limits<qint64>::min() : low + (high - low) / parts * k;
                const qint64 to = k == parts - 1 ? std::numeric_limits<qint64>::max()
                                                 : low + (high - low) / parts * (k + 1) - 1;
                jobs.push_back([&, name = name, indexes = indexes, from,
                                to](const Connection& own) {
                    std::vector<const IndexPlan*> these;
                    for (std::size_t i : indexes) these.push_back(&(*plans)[i]);
                    const std::vector<Tally> part = tableTallies(own, name, these, from, to, false);
                    const std::lock_guard lock(sums);
                    for (std::size_t j = 0; j < indexes.size(); ++j) {
                        fromTable[indexes[j]].entries += part[j].entries;
                        fromTable[indexes[j]].sum += part[j].sum;
                    }
                });
            }
        }
        runJobs(path, component, jobs, progress);
        problems << pages;
        if (pages.isEmpty()) {
            for (std::size_t i = 0; i < fromIndex.size(); ++i) {
                if (fromIndex[i] == fromTable[i]) continue;
                const IndexPlan& p = (*plans)[i];
                c.exec(QStringLiteral("BEGIN"));
                const Tally index = indexTally(c, p);
                const Tally rows =
                    tableTallies(c, p.table, {&p}, std::numeric_limits<qint64>::min(),
                                 std::numeric_limits<qint64>::max(), true)
                        .front();
                c.exec(QStringLiteral("COMMIT"));
                if (index == rows) continue;
                problems << QStringLiteral(
                                "%1: the index '%2' does not agree with its table '%3' (%4 "
                                "entries for %5 records): some entries are missing or stale")
                                .arg(c.path(), p.name, p.table)
                                .arg(index.entries)
                                .arg(rows.entries);
            }
        }
        matchFields(c, table, fields);
        for (const FieldDef& f : fields)
            if (f.searchKey && !indexMatches(c, table, f.name))
                problems << QStringLiteral(
                                "%1: the folded key of field '%2' is missing (run \"tovek-db "
                                "check --repair\")")
                                .arg(c.path(), f.name);
        problems << recordcount::check(c, table);
    } catch (const EDatabaseError& e) {
        problems << e.message();
    }
    return problems;
}

int repairKeys(const QString& path, const FieldDefs& fields) {
    Connection c(path, false, QFileInfo(path).fileName());
    const QString table = sqlTableName(path);
    matchFields(c, table, fields);
    int made = 0;
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const FieldDef& f : fields) {
            if (!f.searchKey || indexMatches(c, table, f.name)) continue;
            c.exec(
                QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(keyIndexName(table, f.name))));
            c.exec(keyIndexSql(table, f.name));
            ++made;
        }
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return made;
}

bool repairCount(const QString& path) {
    Connection c(path, false, QFileInfo(path).fileName());
    return recordcount::repair(c, sqlTableName(path));
}

void backup(const QString& path, const QString& targetPath,
            const std::function<void(int done, int total)>& progress) {
    Connection source(path, false, QString(), true);
    Connection target(targetPath, true, QString());
    sqlite3_backup* b = sqlite3_backup_init(target.db(), "main", source.db(), "main");
    if (!b) throw target.failure(sqlite3_errcode(target.db()));
    // In one step unless progress is shown. A write by another program between steps starts
    // the copy over; the copy then goes on in one step, which such a write cannot interrupt.
    int pagesPerStep = progress ? 1024 : -1;
    int copied = 0;
    int rc;
    do {
        rc = sqlite3_backup_step(b, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
        if (progress && rc == SQLITE_OK) {
            try {
                const int total = sqlite3_backup_pagecount(b);
                const int done = total - sqlite3_backup_remaining(b);
                // A step that got no further than the one before started over, also when each
                // step starts over: another program saving more often than a step takes.
                if (done <= std::exchange(copied, done)) pagesPerStep = -1;
                progress(done, total);
            } catch (...) {
                sqlite3_backup_finish(b);
                throw;
            }
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        const EDatabaseError e = target.failure(rc);
        QFile::remove(targetPath);
        throw e;
    }
    target.setPragmas();
}

struct ExclusiveHold::Impl {
    explicit Impl(const QString& path) : conn(path, false, QFileInfo(path).fileName()) {}
    Connection conn;
};

// Leaving WAL mode needs the file to itself: it fails while any other connection has it open,
// and it writes the journal back into the file. The exclusive transaction then keeps others out
// until the hold ends; the file is left in rollback journal mode, which the engine's next open
// turns back to WAL.
ExclusiveHold::ExclusiveHold(const QString& path) : m_impl(std::make_unique<Impl>(path)) {
    Connection& c = m_impl->conn;
    sqlite3_busy_timeout(c.db(), 1000);
    try {
        // Nothing is written under the hold, so it needs no journal file beside the file. Each
        // pragma's statement ends before the next begins, or the change would wait for it.
        for (const char* mode : {"DELETE", "OFF"}) {
            Statement s =
                c.prepare(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(mode)));
            c.step(s.get());
        }
        c.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    } catch (const EDatabaseError&) {
        const int rc = sqlite3_errcode(c.db()) & 0xff;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw c.error(
                QStringLiteral("Table file '%1' is open in another program").arg(c.path()));
        throw;
    }
}

ExclusiveHold::~ExclusiveHold() {
    sqlite3_exec(m_impl->conn.db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

struct Writer::Impl {
    Impl(const QString& path, const FieldDefs& f)
        : conn(path, false, QFileInfo(path).fileName()), fields(f) {}
    Connection conn;
    FieldDefs fields;
    QString table;
    Statement insert;
    Statement insertWithId;  // naming the row id, made when first needed
    QString insertColumns, insertValues;
    bool withKeys = true;
    bool numberIsRowId = false;
    bool open = false;
    int numbered = -1;  // an auto-increment field that is not the row id: numbered here
    qint64 next = 1;    // the number its next record without one gets

    // Binds the record's values to insert from parameter first on.
    void bindRecord(sqlite3_stmt* statement, int first, const Row& row) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int param = first + int(i);
            if (int(i) != numbered) {
                bindValue(statement, param, row[i]);
            } else if (row[i].isNull()) {
                sqlite3_bind_int64(statement, param, next++);
            } else {
                bindValue(statement, param, row[i]);
                next = std::max(next, row[i].toLongLong() + 1);
            }
        }
    }
};

Writer::Writer(const QString& path, const FieldDefs& fields, bool withKeys)
    : m_impl(std::make_unique<Impl>(path, fields)) {
    Impl& w = *m_impl;
    w.table = sqlTableName(path);
    w.withKeys = withKeys;
    const std::vector<bool> isRowId = matchFields(w.conn, w.table, fields);
    w.conn.setPragmas();
    history::prepare(w.conn, w.table, fields);
    // A small page cache: the writer appends, and builds the keys at the end through SQLite's
    // sorter, which spills to temporary files. A cache of 256 MB was no faster at 1M or 10M
    // records and took that much memory.
    w.conn.exec(QStringLiteral("PRAGMA cache_size=-16384"));
    w.conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    w.open = true;
    recordcount::pause(w.conn, w.table);
    w.numberIsRowId = std::find(isRowId.begin(), isRowId.end(), true) != isRowId.end();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].kind == FieldKind::AutoInc && !isRowId[i]) {
            w.numbered = int(i);
            Statement max = w.conn.prepare(nextNumberSql(fields[i].name, w.table));
            if (w.conn.step(max.get())) w.next = sqlite3_column_int64(max.get(), 0);
        }
    if (!withKeys)
        for (const FieldDef& f : fields)
            if (f.searchKey)
                w.conn.exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                                .arg(quoted(keyIndexName(w.table, f.name))));
    QStringList names;
    QStringList values;
    for (const FieldDef& f : fields) {
        names << quoted(f.name);
        values << QStringLiteral("?");
    }
    w.insertColumns = names.join(QLatin1String(", "));
    w.insertValues = values.join(QLatin1String(", "));
    w.insert = w.conn.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(w.table), w.insertColumns, w.insertValues));
}

Writer::~Writer() {
    if (m_impl->open) sqlite3_exec(m_impl->conn.db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Writer::append(const Row& row) {
    Impl& w = *m_impl;
    w.insert.reset();
    w.bindRecord(w.insert.get(), 1, row);
    w.conn.step(w.insert.get());
    w.insert.reset();
}

void Writer::append(const Row& row, qint64 id) {
    Impl& w = *m_impl;
    if (w.numberIsRowId) return append(row);
    if (!w.insertWithId.get())
        w.insertWithId = w.conn.prepare(QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (?, %3)")
                                            .arg(quoted(w.table), w.insertColumns, w.insertValues));
    w.insertWithId.reset();
    sqlite3_bind_int64(w.insertWithId.get(), 1, id);
    w.bindRecord(w.insertWithId.get(), 2, row);
    w.conn.step(w.insertWithId.get());
    w.insertWithId.reset();
}

void Writer::commit() {
    Impl& w = *m_impl;
    if (!w.withKeys)
        for (const FieldDef& f : w.fields)
            if (f.searchKey) w.conn.exec(keyIndexSql(w.table, f.name));
    recordcount::prepare(w.conn, w.table);
    w.conn.exec(QStringLiteral("COMMIT"));
    w.open = false;
}

}  // namespace tablefile
