// The history of a table file's records (see History.h). The triggers keep, per change, the
// values the record had before it; the state after a change is the state before the next one,
// and the state after the newest is the record as stored now. So every state is rebuilt walking
// back from the present, also for records older than the history, and the history of a million
// records each changed once holds little more than the changed values.
#include "History.h"
#include "Connection.h"
#include "HistoryTriggers.h"

#include "EDatabaseError.h"

#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace history {
namespace {

using tablefile::inWriteTransaction;
using tablefile::quoted;
using tablefile::storedSql;

const char* const kKeyField = "Kod";
// Stands in a history row's Operator until the temporary trigger made by setOperatorOn replaces
// it; on a connection without that trigger it stays.
const char* const kDefaultOperator = "sqlite3";
// UTC with milliseconds, in a fixed width, so that comparing two times as text orders them as
// times. timeText must give the same form, since its result is compared with these.
const char* const kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// The names and statements of one table's history.
struct Schema {
    // Without a field called Kod, in any case of letters, key stays -1. keyName and valueNames
    // index with it, so hasKey has to be asked before any statement is built.
    Schema(const QString& t, const FieldDefs& fields) : table(t), history(tableName(t)) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(QLatin1String(kKeyField), Qt::CaseInsensitive) == 0)
                key = int(i);
            names << fields[i].name;
        }
    }

    bool hasKey() const { return key >= 0; }
    QString keyName() const { return names[key]; }

    // The fields whose values a row keeps in columns of their own names: all but the key, which
    // is the row's Kod.
    QStringList valueNames() const {
        QStringList list = names;
        list.removeAt(key);
        return list;
    }

    QString part(const char* suffix) const { return history + QLatin1String(suffix); }

    // The stored SQL is compared with this text letter by letter. A change of wording, even of
    // blanks, makes existing history tables count as altered, and makeParts leaves such a table
    // and its triggers alone.
    QString tableSql() const {
        // AUTOINCREMENT keeps the id of a removed row from being given out again, so ascending
        // ChangeId remains the order of the changes after a prune.
        QStringList columns{QStringLiteral("\"ChangeId\" INTEGER PRIMARY KEY AUTOINCREMENT"),
                            QStringLiteral("\"Kod\""),
                            QStringLiteral("\"ChangedAt\" TEXT NOT NULL"),
                            QStringLiteral("\"Kind\" TEXT NOT NULL"),
                            QStringLiteral("\"Operator\" TEXT NOT NULL"),
                            QStringLiteral("\"Fields\" TEXT NOT NULL")};
        // Columns without a type keep every value as it was stored.
        for (const QString& name : valueNames()) columns << quoted(name);
        return QStringLiteral("CREATE TABLE %1 (%2)")
            .arg(quoted(history), columns.join(QLatin1String(", ")));
    }

    QString indexSql() const {
        return QStringLiteral("CREATE INDEX %1 ON %2(\"Kod\")")
            .arg(quoted(part("_Kod")), quoted(history));
    }

    // An INSERT of one history row; values are the SQL of the kept values, or none.
    QString insertSql(const QString& kod, const char* kind, const QString& fieldsSql,
                      const QStringList& values = {}) const {
        QStringList columns{
            QStringLiteral("\"Kod\", \"ChangedAt\", \"Kind\", \"Operator\", "
                           "\"Fields\"")};
        // Without values the field columns are left out of the INSERT and hold NULL in the new
        // row.
        for (const QString& name : values.isEmpty() ? QStringList() : valueNames())
            columns << quoted(name);
        QStringList row{kod, QLatin1String(kNow), QStringLiteral("'%1'").arg(QLatin1String(kind)),
                        QStringLiteral("'%1'").arg(QLatin1String(kDefaultOperator)), fieldsSql};
        row << values;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
            .arg(quoted(history), columns.join(QLatin1String(", ")), row.join(QLatin1String(", ")));
    }

    QStringList oldValues() const {
        QStringList values;
        for (const QString& name : valueNames()) values << QLatin1String("OLD.") + quoted(name);
        return values;
    }

    // IS compares values of different storage classes as different; 1 and 1.0, which it takes
    // as equal, are one value in a column of any affinity.
    static QString differs(const QString& name) {
        // Unlike <>, IS NOT gives a plain true or false for NULL as well, so a field going from
        // NULL to a value counts as changed.
        return QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(quoted(name));
    }

    // The two update triggers use this condition and its negation. As IS never yields NULL,
    // exactly one of the two conditions holds for an update, and a change is not recorded by both.
    QString sameKey() const { return QStringLiteral("OLD.%1 IS NEW.%1").arg(quoted(keyName())); }

    // An added row keeps no values: before it there was no record, and the state after it is found
    // from the later rows or from the table itself.
    QString addedSql() const {
        return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
            .arg(quoted(part("_added")), quoted(table),
                 insertSql(QLatin1String("NEW.") + quoted(keyName()), "added",
                           QStringLiteral("''")));
    }

    // A deletion keeps every value, because once the record is gone there is no later state to
    // take them from.
    QString deletedSql() const {
        return QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
            .arg(quoted(part("_deleted")), quoted(table),
                 insertSql(QLatin1String("OLD.") + quoted(keyName()), "deleted",
                           QStringLiteral("''"), oldValues()));
    }

    // A change keeps the earlier values of the fields it changed and names them in Fields.
    QString changedSql() const {
        QStringList any, named, kept;
        // If Ad goes from Ali to Can and Soyad stays, Ad keeps Ali, Soyad keeps NULL, and named
        // joins to ,Ad, which substr cuts to Ad. The list in Fields is what tells an earlier value
        // of NULL from a field that did not change.
        for (const QString& name : valueNames()) {
            any << differs(name);
            named << QStringLiteral("CASE WHEN %1 THEN ',%2' ELSE '' END").arg(differs(name), name);
            kept << QStringLiteral("CASE WHEN %1 THEN OLD.%2 END").arg(differs(name), quoted(name));
        }
        return QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 AND (%4) BEGIN %5 END")
            .arg(quoted(part("_changed")), quoted(table), sameKey(),
                 any.join(QLatin1String(" OR ")),
                 insertSql(QLatin1String("OLD.") + quoted(keyName()), "changed",
                           QStringLiteral("substr(%1, 2)").arg(named.join(QLatin1String(" || "))),
                           kept));
    }

    // A record given another Kod is, for its history, one deleted and one added.
    QString rekeyedSql() const {
        // The deletion is inserted first, so it gets the lower ChangeId. When only the case of a
        // text Kod changes, IS in sameKey follows the column's collation in deciding whether this
        // trigger or the one for changes runs.
        return QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN NOT (%3) BEGIN %4 %5 END")
            .arg(quoted(part("_rekeyed")), quoted(table), sameKey(),
                 insertSql(QLatin1String("OLD.") + quoted(keyName()), "deleted",
                           QStringLiteral("''"), oldValues()),
                 insertSql(QLatin1String("NEW.") + quoted(keyName()), "added",
                           QStringLiteral("''")));
    }

    struct Part {
        QString type, name, sql;
    };
    // The table first: the others need it.
    std::vector<Part> parts() const {
        return {{QStringLiteral("table"), history, tableSql()},
                {QStringLiteral("index"), part("_Kod"), indexSql()},
                {QStringLiteral("trigger"), part("_added"), addedSql()},
                {QStringLiteral("trigger"), part("_changed"), changedSql()},
                {QStringLiteral("trigger"), part("_rekeyed"), rekeyedSql()},
                {QStringLiteral("trigger"), part("_deleted"), deletedSql()}};
    }

    QString table, history;
    QStringList names;
    int key = -1;
};

using tablefile::Connection;
using tablefile::Statement;

// One stored value, of whatever type; a null pointer where a row keeps none.
using Value = std::shared_ptr<sqlite3_value>;
using Record = std::vector<Value>;

// A value read from a statement is valid only until its next step. The duplicate belongs to the
// shared pointer, so it outlives the statement, and the many states of one record can share it
// without copying it again.
Value copyOf(sqlite3_value* v) {
    return Value(sqlite3_value_dup(v), sqlite3_value_free);
}

// Compares what is stored, not what SQL finds equal: the types must agree, so the integer 1 and
// the float 1.0 differ here although IS takes them as the same.
bool sameValue(sqlite3_value* a, sqlite3_value* b) {
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b)) return false;
    switch (type) {
        case SQLITE_INTEGER:
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
            // Compares the bits of the two numbers, so 0.0 and -0.0 count as different.
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case SQLITE_NULL:
            return true;
        default: {
            const int size = sqlite3_value_bytes(a);
            return size == sqlite3_value_bytes(b) &&
                   std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), std::size_t(size)) ==
                       0;
        }
    }
}

// Treats an absent value and a stored NULL alike, which suits display only. In Row::kept the two
// differ: a null pointer means the field did not change, a pointer to an SQL NULL means that it
// was NULL before.
bool isNull(const Value& v) {
    return !v || sqlite3_value_type(v.get()) == SQLITE_NULL;
}

// A stored value on one line of text: blobs in SQL's hexadecimal notation.
QString textOf(const Value& v) {
    if (isNull(v)) return {};
    if (sqlite3_value_type(v.get()) == SQLITE_BLOB) {
        // The two bytes 1 and 171 are shown as x'01AB'.
        const QByteArray bytes(static_cast<const char*>(sqlite3_value_blob(v.get())),
                               sqlite3_value_bytes(v.get()));
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex().toUpper()));
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v.get())),
                                     sqlite3_value_bytes(v.get()));
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// A connection of its own to a table file, for the commands that read or write the history. One
// that only reads opens a file it cannot write read-only, as the store does for such commands.
Connection openFile(const QString& path, bool write) {
    return Connection(path, false, QFileInfo(path).fileName(), !write);
}

// Whether every part of the history is stored as made.
bool complete(const Connection& c, const Schema& schema) {
    // A missing part also fails the comparison, since an empty optional equals no string.
    for (const Schema::Part& p : schema.parts())
        if (storedSql(c, p.type, p.name) != p.sql) return false;
    return true;
}

// Makes the missing or altered parts; the caller holds the transaction. A history table of
// other columns is left as it is, without triggers that would fail on it.
int makeParts(const Connection& c, const Schema& schema) {
    int made = 0;
    for (const Schema::Part& p : schema.parts()) {
        const std::optional<QString> stored = storedSql(c, p.type, p.name);
        if (stored == p.sql) continue;
        // The table is the first part, so this leaves with 0 before anything has been made or
        // dropped. Dropping it like the other parts would lose the history in it.
        if (stored && p.type == QLatin1String("table")) return made;
        if (stored) c.exec(QStringLiteral("DROP %1 %2").arg(p.type.toUpper(), quoted(p.name)));
        c.exec(p.sql);
        ++made;
    }
    return made;
}

// In the caller's transaction when it holds one, else in one of its own.
int installOn(const Connection& c, const Schema& schema) {
    if (!schema.hasKey() || complete(c, schema)) return 0;
    return inWriteTransaction(c, [&] { return makeParts(c, schema); });
}

// Names the operator of this connection's changes in each history row they write.
void setOperatorOn(const Connection& c, const Schema& schema) {
    // The trigger is temporary: it lives with this connection and is not stored in the file, so
    // other connections keep their own operator and check does not meet it. It fires on the rows
    // that the stored triggers insert and overwrites their default operator. IF NOT EXISTS lets
    // prepare run more than once on a connection.
    const QByteArray trigger = schema.part("_operator").toUtf8();
    const QByteArray table = schema.history.toUtf8();
    const QByteArray name = operatorName().toUtf8();
    // The %w doubles double quotes inside an identifier and %Q quotes and escapes the operator's
    // name as a string. The UPDATE has no main. before its table because SQLite does not allow a
    // qualified name there inside a trigger.
    char* sql = sqlite3_mprintf(
        "CREATE TEMP TRIGGER IF NOT EXISTS \"%w\" AFTER INSERT ON main.\"%w\" BEGIN "
        "UPDATE \"%w\" SET \"Operator\" = %Q WHERE rowid = NEW.rowid; END",
        trigger.constData(), table.constData(), table.constData(), name.constData());
    const int rc = sqlite3_exec(c.db(), sql, nullptr, nullptr, nullptr);
    // The text came from sqlite3_mprintf and must be freed before the throw below can leave the
    // function.
    sqlite3_free(sql);
    if (rc != SQLITE_OK) throw c.failure(rc);
}

// The schema of table under the name the file gives it: SQL names ignore case, and a file whose
// name was written in other letters names its history as its table does.
Schema storedSchema(const Connection& c, const QString& table, const FieldDefs& fields) {
    Statement s = c.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // When the file has no such table the given name is used as it is; check then finds no table
    // of that name and reports no problem. NOCASE evens out only the ASCII letters.
    return Schema(
        c.step(s.get())
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
            : table,
        fields);
}

// One row of the history as read.
struct Row {
    qint64 id = 0;
    QString time, kind, operatorName, fieldsText;
    Value kod;
    Record kept;  // by field; null where the row keeps no value
};

// The statements that read one record's history and the record as stored now, prepared once
// for the records of a whole listing.
struct HistoryReads {
    HistoryReads(const Connection& file, const Schema& schema) {
        QStringList columns;
        for (const QString& name : schema.valueNames()) columns << quoted(name);
        rows = file.prepare(
            QStringLiteral("SELECT \"ChangeId\", \"ChangedAt\", \"Kind\", \"Operator\", "
                           "\"Fields\", \"Kod\", %1 FROM %2 WHERE \"Kod\" = ?1 AND \"Kind\" <> "
                           "'pruned' ORDER BY \"ChangeId\"")
                .arg(columns.join(QLatin1String(", ")), quoted(schema.history)));
        QStringList all;
        for (const QString& name : schema.names) all << quoted(name);
        now = file.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                               .arg(all.join(QLatin1String(", ")), quoted(schema.table),
                                    quoted(schema.keyName())));
    }

    Statement rows, now;
};

// The history of one record and the record as stored now.
class RecordHistory {
public:
    RecordHistory(const Connection& file, const Schema& schema, sqlite3_value* kod)
        : RecordHistory(file, schema, HistoryReads(file, schema), kod) {}

    RecordHistory(const Connection& file, const Schema& schema, const HistoryReads& reads,
                  sqlite3_value* kod)
        : m_schema(schema) {
        sqlite3_stmt* rows = reads.rows.get();
        sqlite3_reset(rows);
        sqlite3_bind_value(rows, 1, kod);
        while (file.step(rows)) m_rows.push_back(readRow(rows));
        sqlite3_reset(rows);

        sqlite3_stmt* now = reads.now.get();
        sqlite3_reset(now);
        sqlite3_bind_value(now, 1, kod);
        std::optional<Record> state;
        if (file.step(now)) {
            state.emplace();
            for (int i = 0; i < int(schema.names.size()); ++i)
                state->push_back(copyOf(sqlite3_column_value(now, i)));
        }
        sqlite3_reset(now);
        m_current = state;
        // Walking back from the present: what the record was after and before each change.
        m_after.resize(m_rows.size());
        m_before.resize(m_rows.size());
        for (std::size_t i = m_rows.size(); i-- > 0;) {
            m_after[i] = state;
            state = before(m_rows[i], state);
            m_before[i] = state;
        }
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const std::optional<Record>& current() const { return m_current; }
    const std::optional<Record>& after(std::size_t i) const { return m_after[i]; }
    const std::optional<Record>& before(std::size_t i) const { return m_before[i]; }

    // The record as it was at time: after the last change made by then.
    std::optional<Record> at(const QString& time) const {
        // Searches from the newest row, so of several changes at the same time the last one
        // counts, and a change made exactly at time is included.
        for (std::size_t i = m_rows.size(); i-- > 0;)
            if (m_rows[i].time <= time) return m_after[i];
        // Before the first row the record was what that row started from: nothing if it was added
        // then, its earlier values if it is older than the history. Without rows it is taken to
        // have always been as it is now.
        return m_rows.empty() ? m_current : m_before.front();
    }

    // The fields of change i, as changes() gives them.
    std::vector<Change> describe(std::size_t i) const {
        const Row& row = m_rows[i];
        std::vector<Change> lines;
        const auto add = [&](const QString& field, const Value& from, const Value& to) {
            lines.push_back({row.id, textOf(row.kod), row.time, row.kind, row.operatorName, field,
                             textOf(from), textOf(to)});
        };
        const auto valueOf = [](const std::optional<Record>& r, int field) {
            return r ? (*r)[field] : Value();
        };
        for (int f = 0; f < int(m_schema.names.size()); ++f) {
            // The key is left out as a field because each line already carries it as the Kod of
            // the record.
            if (f == m_schema.key) continue;
            const Value from = valueOf(m_before[i], f);
            const Value to = valueOf(m_after[i], f);
            // A change shows the fields it kept, even where both sides print as empty text. An
            // addition or a deletion has no such list to go by and shows the fields that hold
            // something on either side.
            const bool shown = row.kind == QLatin1String("changed") ? bool(row.kept[f])
                                                                    : !isNull(from) || !isNull(to);
            if (shown) add(m_schema.names[f], from, to);
        }
        // A record added or deleted with nothing but NULL in its fields still gets one line, with
        // no field name, so the change itself is not lost.
        if (lines.empty()) add(QString(), {}, {});
        return lines;
    }

private:
    Row readRow(sqlite3_stmt* s) const {
        Row r;
        r.id = sqlite3_column_int64(s, 0);
        const auto text = [s](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        };
        r.time = text(1);
        r.kind = text(2);
        r.operatorName = text(3);
        r.fieldsText = text(4);
        r.kod = copyOf(sqlite3_column_value(s, 5));
        const QStringList changed = r.fieldsText.split(QLatin1Char(','), Qt::SkipEmptyParts);
        r.kept.resize(m_schema.names.size());
        // The first six columns are fixed and the fields follow in the order of valueNames. The
        // column must advance for a field that is not kept too, or the later values would land in
        // the wrong fields.
        int column = 6;
        for (int f = 0; f < int(m_schema.names.size()); ++f) {
            if (f == m_schema.key) continue;
            // A deleted row keeps all its values although its Fields is empty, so its kind has to
            // be asked as well as the list. A listed field that was NULL gets a real value of type
            // NULL here, not a null pointer.
            if (r.kind == QLatin1String("deleted") || changed.contains(m_schema.names[f]))
                r.kept[f] = copyOf(sqlite3_column_value(s, column));
            ++column;
        }
        return r;
    }

    // The record before a change, from the record after it.
    std::optional<Record> before(const Row& row, const std::optional<Record>& after) const {
        // An addition has nothing before it. For a change, the kept values are laid over the later
        // state; for a deletion there is no later state, so an empty record is filled entirely
        // from the row. The key is set separately because kept never holds it.
        if (row.kind == QLatin1String("added")) return std::nullopt;
        Record r = after ? *after : Record(m_schema.names.size());
        for (std::size_t f = 0; f < r.size(); ++f)
            if (row.kept[f]) r[f] = row.kept[f];
        r[m_schema.key] = row.kod;
        return r;
    }

    // Only referred to, so the schema must outlive this object.
    const Schema& m_schema;
    std::vector<Row> m_rows;
    std::optional<Record> m_current;
    std::vector<std::optional<Record>> m_after, m_before;
};

// A Kod as the command line gives it, as a stored Kod compares: a number when it is one.
Value kodValue(const Connection& c, const QString& kod) {
    // SQLite offers no way to make a value directly, so the Kod is bound to a query and read back.
    // The history's Kod column has no type and converts nothing in a comparison: the text 42 would
    // not find the integer 42, so 42 is bound as an integer, 4.5 as a float and A7 as text.
    Statement s = c.prepare(QStringLiteral("SELECT ?1"));
    bool ok = false;
    // Whole numbers are tried first, since a large 64-bit number would lose digits as a double.
    if (const qint64 n = kod.toLongLong(&ok); ok)
        sqlite3_bind_int64(s.get(), 1, n);
    else if (const double d = kod.toDouble(&ok); ok)
        sqlite3_bind_double(s.get(), 1, d);
    else
        sqlite3_bind_text(s.get(), 1, kod.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    c.step(s.get());
    return copyOf(sqlite3_column_value(s.get(), 0));
}

Schema schemaOf(const Connection& file, const QString& path, const FieldDefs& fields) {
    // The SQL table is named as the file up to its first full stop.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return storedSchema(file, dot < 0 ? name : name.left(dot), fields);
}

// Asks only for the history table. With altered or missing triggers, what was recorded can still
// be read.
void requireHistory(const Connection& file, const Schema& schema) {
    if (!schema.hasKey() || !storedSql(file, QStringLiteral("table"), schema.history))
        throw file.error(QStringLiteral("the table file keeps no history of its records"));
}

// The latest time before which the history has been removed; empty when none was.
QString prunedBefore(const Connection& file, const Schema& schema) {
    Statement s =
        file.prepare(QStringLiteral("SELECT max(\"Fields\") FROM %1 WHERE \"Kind\" = 'pruned'")
                         .arg(quoted(schema.history)));
    // An aggregate without GROUP BY gives one row even when nothing matches, so there is always a
    // row to read; max is NULL then. The greatest text is the latest time because the limits share
    // one fixed form.
    file.step(s.get());
    const unsigned char* text = sqlite3_column_text(s.get(), 0);
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

}  // namespace

QString tableName(const QString& table) {
    return table + QLatin1String("_History");
}

QString operatorName() {
    // The effective user's account name comes first, then the USER variable, then the bare number,
    // so the result is never empty. The name is copied at once because getpwuid may reuse its
    // storage at the next call.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : user;
}

void prepare(const tablefile::Connection& c, const QString& table, const FieldDefs& fields) {
    const Schema schema = storedSchema(c, table, fields);
    if (!schema.hasKey()) return;
    // The parts come before the operator, because the temporary trigger is created on the history
    // table.
    installOn(c, schema);
    if (storedSql(c, QStringLiteral("table"), schema.history)) setOperatorOn(c, schema);
}

int install(const QString& path, const FieldDefs& fields) {
    const Connection file = openFile(path, true);
    // Gives the number of parts made, which is 0 when the history was complete or the fields have
    // no key.
    return installOn(file, schemaOf(file, path, fields));
}

QStringList check(const QString& path, const FieldDefs& fields) {
    QStringList problems;
    try {
        const Connection file = openFile(path, false);
        const Schema schema = schemaOf(file, path, fields);
        // Without a key there can be no history, and without the table itself there is nothing to
        // record, so neither counts as a problem.
        if (!schema.hasKey() || !storedSql(file, QStringLiteral("table"), schema.table)) return {};
        const QString absolute = QFileInfo(path).absoluteFilePath();
        for (const Schema::Part& p : schema.parts()) {
            const std::optional<QString> stored = storedSql(file, p.type, p.name);
            if (!stored && p.type == QLatin1String("table")) {
                problems << QStringLiteral(
                                "%1: the history of the records is missing (run \"tovek-db "
                                "check --repair\")")
                                .arg(absolute);
                // The remaining parts belong to the missing table, so one message stands for them
                // all.
                break;
            }
            if (stored == p.sql) continue;
            // This message does not point to a repair, since makeParts leaves an altered history
            // table as it is.
            if (p.type == QLatin1String("table"))
                problems << QStringLiteral("%1: the history table '%2' has been altered")
                                .arg(absolute, p.name);
            else
                problems << QStringLiteral(
                                "%1: the history's %2 '%3' is %4 (run \"tovek-db "
                                "check --repair\")")
                                .arg(
                                    absolute, p.type, p.name,
                                    stored ? QStringLiteral("altered") : QStringLiteral("missing"));
        }
    } catch (const EDatabaseError&) {
        // A file that cannot be read is named by the check of the table file itself.
    }
    return problems;
}

namespace {

// A Kod in column c of s as one text for the records it names: a number as its value, so that
// 1 and 1.0 are one Kod, as SQL's comparison has them; anything else by its type and bytes.
QByteArray kodKey(sqlite3_stmt* s, int c, int type) {
    if (type == SQLITE_INTEGER) return 'n' + QByteArray::number(sqlite3_column_int64(s, c));
    if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(s, c);
        if (d == std::trunc(d) && std::abs(d) < 9.2e18) return 'n' + QByteArray::number(qint64(d));
        return 'n' + QByteArray::number(d, 'g', 17);
    }
    return char(type) + QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                   sqlite3_column_bytes(s, c));
}

}  // namespace

void changes(const QString& path, const FieldDefs& fields, const Selection& selection,
             const std::function<void(const Change&)>& sink) {
    const Connection file = openFile(path, false);
    const Schema schema = schemaOf(file, path, fields);
    requireHistory(file, schema);
    const auto selected = [&](const Row& row) {
        return row.time >= selection.since &&
               (selection.operatorName.isEmpty() || row.operatorName == selection.operatorName);
    };
    const HistoryReads reads(file, schema);
    std::vector<Change> found;
    // The selected changes of the record kod whose numbers lie from first to last.
    const auto collect = [&](sqlite3_value* kod, qint64 first, qint64 last) {
        const RecordHistory h(file, schema, reads, kod);
        for (std::size_t i = 0; i < h.rows().size(); ++i) {
            const Row& row = h.rows()[i];
            if (row.id >= first && row.id <= last && selected(row))
                for (Change& c : h.describe(i)) found.push_back(std::move(c));
        }
    };
    std::vector<std::pair<qint64, std::size_t>> order;  // a change's number, its place in found
    const auto hand = [&] {
        order.clear();
        for (std::size_t i = 0; i < found.size(); ++i) order.emplace_back(found[i].id, i);
        std::sort(order.begin(), order.end());  // the fields of one change stay in their order
        for (const auto& [id, i] : order) sink(found[i]);
        found.clear();
    };
    const tablefile::ReadTransaction moment(file);  // one state of the file for every read
    if (selection.kod) {
        collect(kodValue(file, *selection.kod).get(), 0, std::numeric_limits<qint64>::max());
        hand();
    } else {
        // The changes since the time go by in windows of their numbers, each record of a
        // window read once, so that what is held does not grow with the history.
        constexpr int kWindow = 4096;
        Statement since = file.prepare(
            QStringLiteral("SELECT \"ChangeId\", \"Kod\", \"Kind\", \"ChangedAt\", "
                           "\"Operator\", \"Fields\" FROM %1 WHERE \"ChangedAt\" >= ?1 ORDER BY "
                           "\"ChangeId\"")
                .arg(quoted(schema.history)));
        const QByteArray time = selection.since.toUtf8();
        sqlite3_bind_text(since.get(), 1, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        sqlite3_stmt* s = since.get();
        const auto text = [s](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        };
        std::vector<Value> kods;
        std::set<QByteArray> seen;  // the kods of the window (kodKey())
        for (bool more = file.step(s); more;) {
            const qint64 first = sqlite3_column_int64(s, 0);
            qint64 last = first;
            for (int n = 0; more && n < kWindow; ++n, more = file.step(s)) {
                last = sqlite3_column_int64(s, 0);
                if (text(2) == QLatin1String("pruned")) {
                    const Row row{last, text(3), QStringLiteral("pruned"), text(4), text(5),
                                  {},   {}};
                    if (selected(row))
                        found.push_back({row.id,
                                         QString(),
                                         row.time,
                                         row.kind,
                                         row.operatorName,
                                         QStringLiteral("before %1").arg(row.fieldsText),
                                         {},
                                         {}});
                    continue;
                }
                const int type = sqlite3_column_type(s, 1);
                Value kod = copyOf(sqlite3_column_value(s, 1));
                if (seen.insert(kodKey(s, 1, type)).second) kods.push_back(std::move(kod));
            }
            for (const Value& kod : kods) collect(kod.get(), first, last);
            kods.clear();
            seen.clear();
            hand();
        }
    }
}

Restored restoreRecord(const QString& path, const FieldDefs& fields, const QString& kod,
                       const QString& at, bool force) {
    const Connection file = openFile(path, true);
    const Schema schema = schemaOf(file, path, fields);
    requireHistory(file, schema);
    prepare(file, schema.table, fields);
    return inWriteTransaction(file, [&] {
        const Value key = kodValue(file, kod);
        const RecordHistory h(file, schema, key.get());
        std::optional<Record> wanted;
        if (at.isEmpty()) {
            const auto& rows = h.rows();
            const auto deletion = std::find_if(rows.rbegin(), rows.rend(), [](const Row& r) {
                return r.kind == QLatin1String("deleted");
            });
            if (deletion == rows.rend())
                throw file.error(
                    QStringLiteral("record %1 has never been deleted; give the time to go back "
                                   "to with --at")
                        .arg(kod));
            wanted = h.before(std::size_t(std::distance(deletion, rows.rend()) - 1));
        } else {
            if (const QString pruned = prunedBefore(file, schema); at < pruned)
                throw file.error(
                    QStringLiteral("the history before %1 has been removed").arg(pruned));
            wanted = h.at(at);
            if (!wanted)
                throw file.error(QStringLiteral("record %1 did not exist at %2").arg(kod, at));
        }
        if (h.current()) {
            if (std::equal(
                    wanted->begin(), wanted->end(), h.current()->begin(),
                    [](const Value& a, const Value& b) { return sameValue(a.get(), b.get()); }))
                return Restored::AlreadySo;
            if (!force)
                throw file.error(
                    QStringLiteral("record %1 exists and differs from the state to restore; "
                                   "--force replaces it")
                        .arg(kod));
        }
        QStringList names, places, sets;
        for (const QString& name : schema.names) {
            names << quoted(name);
            places << QStringLiteral("?");
            sets << quoted(name) + QLatin1String(" = ?");
        }
        const QString sql = h.current()
                                ? QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                      .arg(quoted(schema.table), sets.join(QLatin1String(", ")),
                                           quoted(schema.keyName()))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(schema.table), names.join(QLatin1String(", ")),
                                           places.join(QLatin1String(", ")));
        Statement write = file.prepare(sql);
        int param = 1;
        for (const Value& v : *wanted) sqlite3_bind_value(write.get(), param++, v.get());
        if (h.current()) sqlite3_bind_value(write.get(), param, key.get());
        file.step(write.get());
        return h.current() ? Restored::Replaced : Restored::Inserted;
    });
}

qint64 prune(const QString& path, const FieldDefs& fields, const QString& before) {
    const Connection file = openFile(path, true);
    const Schema schema = schemaOf(file, path, fields);
    requireHistory(file, schema);
    prepare(file, schema.table, fields);
    return inWriteTransaction(file, [&] {
        Statement remove = file.prepare(
            QStringLiteral("DELETE FROM %1 WHERE \"ChangedAt\" < ?1 AND \"Kind\" <> 'pruned'")
                .arg(quoted(schema.history)));
        const QByteArray time = before.toUtf8();
        sqlite3_bind_text(remove.get(), 1, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        file.step(remove.get());
        const qint64 removed = sqlite3_changes64(file.db());
        Statement note = file.prepare(
            QStringLiteral("INSERT INTO %1 (\"Kod\", \"ChangedAt\", \"Kind\", \"Operator\", "
                           "\"Fields\") VALUES (NULL, %2, 'pruned', '%3', ?1)")
                .arg(quoted(schema.history), QLatin1String(kNow), QLatin1String(kDefaultOperator)));
        sqlite3_bind_text(note.get(), 1, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        file.step(note.get());
        return removed;
    });
}

std::optional<QString> timeText(const QString& text) {
    const QString t = text.trimmed();
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid()) {
        const QDate date = QDate::fromString(t, Qt::ISODate);
        if (!date.isValid()) return std::nullopt;
        time = QDateTime(date, QTime(0, 0));
    }
    // A time without a zone is UTC, the zone the history keeps its times in.
    const qsizetype clock = t.indexOf(QLatin1Char('T')) >= 0 ? t.indexOf(QLatin1Char('T'))
                                                             : t.indexOf(QLatin1Char(' '));
    // Signs of a zone are looked for only from the clock on, since the hyphens within the date
    // would pass for a negative offset.
    const QString rest = clock < 0 ? QString() : t.mid(clock);
    if (!rest.endsWith(QLatin1Char('Z')) && !rest.contains(QLatin1Char('+')) &&
        !rest.contains(QLatin1Char('-')))
        time = QDateTime(time.date(), time.time(), Qt::UTC);
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

}  // namespace history
