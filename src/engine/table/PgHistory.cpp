// The history of a server table's records, kept as a table file keeps it (see History.h): a
// table "<Table>_History" beside it, written by a trigger of the server in the transaction of
// each change, whoever makes it. A row holds the change's number, the record's Kod, the time
// (UTC, to the millisecond), the kind, the operator and the values the record had before: all of
// them for a deletion, the changed ones (named in Fields) for a change, none for an addition. A
// record given another Kod is one deleted and one added. The operator is what the connection set
// as tovek.operator (the program and the tool set their user's login name), else the server's
// user. The trigger runs with its owner's rights, so that users who may change the records
// cannot change their history.
//
// The history's commands copy the rows they need (those of the records concerned, and the notes
// of removed history) and those records as they are now into a table file of their own in a
// temporary folder, and run the table file's commands on it: a server's history is so told and
// rebuilt exactly as a table file's is. A record put back there is then written to the server.
#include "PgHistory.h"

#include "Connection.h"
#include "PgConnection.h"
#include "PgSchema.h"
#include "TableFile.h"

#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace pg {
namespace {

const char* const kKeyField = "Kod";

struct Schema {
    Schema(const QString& t, const FieldDefs& f) : table(t), history(history::tableName(t)) {
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i].name.compare(QLatin1String(kKeyField), Qt::CaseInsensitive) == 0)
                key = int(i);
            else
                values.push_back(f[i]);
        }
        if (key >= 0) keyField = f[std::size_t(key)];
    }

    // An INSERT of one history row from record ("OLD" or "NEW"), keeping values when given.
    QString insert(const char* record, const char* kind, const QString& fields,
                   const QStringList& kept = {}) const {
        QStringList columns{
            QStringLiteral("\"Kod\", \"ChangedAt\", \"Kind\", \"Operator\", "
                           "\"Fields\"")};
        if (!kept.isEmpty())
            for (const FieldDef& f : values) columns << quoted(f.name);
        QStringList row{QStringLiteral("%1.%2").arg(QLatin1String(record), quoted(keyField.name)),
                        QStringLiteral("changed_at"),
                        QStringLiteral("'%1'").arg(QLatin1String(kind)), QStringLiteral("operator"),
                        fields};
        row << kept;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
            .arg(quoted(history), columns.join(QLatin1String(", ")), row.join(QLatin1String(", ")));
    }

    static QString differs(const QString& name) {
        return QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(quoted(name));
    }

    QStringList sql() const {
        QStringList columns{QStringLiteral("\"ChangeId\" bigint GENERATED ALWAYS AS IDENTITY "
                                           "PRIMARY KEY"),
                            QStringLiteral("\"Kod\" %1").arg(plainType(keyField)),
                            QStringLiteral("\"ChangedAt\" text NOT NULL"),
                            QStringLiteral("\"Kind\" text NOT NULL"),
                            QStringLiteral("\"Operator\" text NOT NULL"),
                            QStringLiteral("\"Fields\" text NOT NULL")};
        QStringList old, any, named, kept;
        for (const FieldDef& f : values) {
            columns << quoted(f.name) + QLatin1Char(' ') + plainType(f);
            old << QStringLiteral("OLD.") + quoted(f.name);
            any << differs(f.name);
            named << QStringLiteral("CASE WHEN %1 THEN ',%2' ELSE '' END")
                         .arg(differs(f.name), f.name);
            kept << QStringLiteral("CASE WHEN %1 THEN OLD.%2 END")
                        .arg(differs(f.name), quoted(f.name));
        }
        const QString function = quoted(history + QLatin1String("_write"));
        const QString body =
            QStringLiteral(
                "DECLARE\n"
                "  operator text := coalesce(nullif(current_setting('tovek.operator', true), ''), "
                "session_user);\n"
                "  changed_at text := to_char(clock_timestamp() AT TIME ZONE 'UTC', "
                "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"');\n"
                "BEGIN\n"
                "  IF TG_OP = 'INSERT' THEN\n    %1\n"
                "  ELSIF TG_OP = 'DELETE' THEN\n    %2\n"
                "  ELSIF OLD.%3 IS DISTINCT FROM NEW.%3 THEN\n    %2\n    %1\n"
                "  ELSIF %4 THEN\n    %5\n"
                "  END IF;\n"
                "  RETURN NULL;\n"
                "END")
                .arg(insert("NEW", "added", QStringLiteral("''")),
                     insert("OLD", "deleted", QStringLiteral("''"), old), quoted(keyField.name),
                     any.isEmpty() ? QStringLiteral("false") : any.join(QLatin1String(" OR ")),
                     insert("OLD", "changed",
                            QStringLiteral("substr(%1, 2)").arg(named.join(QLatin1String(" || "))),
                            kept));
        const QString added = quoted(history + QLatin1String("_add"));
        const QString addedBody =
            QStringLiteral(
                "BEGIN\n"
                "  INSERT INTO %1 (\"Kod\", \"ChangedAt\", \"Kind\", \"Operator\", \"Fields\")\n"
                "    SELECT a.%2, to_char(clock_timestamp() AT TIME ZONE 'UTC', "
                "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), 'added', "
                "coalesce(nullif(current_setting('tovek.operator', true), ''), session_user), ''\n"
                "    FROM added a;\n"
                "  RETURN NULL;\n"
                "END")
                .arg(quoted(history), quoted(keyField.name));
        return {
            QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(quoted(history), columns.join(QLatin1String(", "))),
            QStringLiteral("CREATE INDEX %1 ON %2 (\"Kod\")")
                .arg(quoted(history + QLatin1String("_Kod")), quoted(history)),
            QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                           "SET search_path FROM CURRENT AS $body$\n%2\n$body$")
                .arg(function, body),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OR DELETE ON %2 FOR EACH ROW "
                           "EXECUTE FUNCTION %3()")
                .arg(quoted(history), quoted(table), function),
            // Added records are written once per statement, which keeps a COPY of many fast.
            QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                           "SET search_path FROM CURRENT AS $body$\n%2\n$body$")
                .arg(added, addedBody),
            QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 REFERENCING NEW TABLE AS added "
                           "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
                .arg(quoted(history + QLatin1String("_Added")), quoted(table), added),
        };
    }

    QString table, history;
    std::vector<FieldDef> values;  // every field but the key
    FieldDef keyField;
    int key = -1;
};

// A table file of the commands' own holding the records chosen on the server and their
// history. Each value is stored as a table file stores the field's kind.
class Mirror {
public:
    // Copies the records whose Kod meets kodCondition (SQL of the Kod column's name as %1, with
    // params) and all their history, in the server's transaction under way if any.
    Mirror(Connection& c, const Layout& layout, const QString& tableFile, const FieldDefs& fields,
           const QString& kodCondition, const Params& params)
        : m_path(m_dir.filePath(tableFile)), m_fields(fields) {
        if (!m_dir.isValid())
            throw c.error(
                QStringLiteral("cannot make a temporary folder: %1").arg(m_dir.errorString()));
        const Schema schema(layout.table, fields);
        const QString kept = quoted(schema.history);
        if (c.run(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {kept.toUtf8()})
                .text(0, 0) != "t")
            throw c.error(QStringLiteral("the table keeps no history of its records"));
        tablefile::create(m_path, fields);
        const tablefile::Connection file(m_path, false, tableFile);
        const QString local = tablefile::sqlTableName(tableFile);
        // A file of this command alone, thrown away after it: no journal, no waits for the disk,
        // and none of the search keys, which the history's commands do not use.
        file.exec(
            QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA "
                           "cache_size=-65536"));
        dropSearchKeys(file, local);
        file.exec(QStringLiteral("BEGIN"));

        QStringList columns, names;
        std::vector<FieldKind> kinds;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            columns << quoted(layout.columns[i]);
            names << quoted(fields[i].name);
            kinds.push_back(fields[i].kind);
        }
        copyRows(c, file,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(columns.join(QLatin1String(", ")), quoted(layout.table),
                          kodCondition.arg(columns[schema.key])),
                 params, quoted(local), names, kinds);
        // The history of the additions just made is none of the server's.
        file.exec(QStringLiteral("DELETE FROM %1").arg(quoted(history::tableName(local))));

        QStringList changes{QStringLiteral("\"ChangeId\""),  QStringLiteral("\"Kod\""),
                            QStringLiteral("\"ChangedAt\""), QStringLiteral("\"Kind\""),
                            QStringLiteral("\"Operator\""),  QStringLiteral("\"Fields\"")};
        std::vector<FieldKind> keptKinds{FieldKind::Integer, schema.keyField.kind,
                                         FieldKind::String,  FieldKind::String,
                                         FieldKind::String,  FieldKind::String};
        for (const FieldDef& f : schema.values) {
            changes << quoted(f.name);
            keptKinds.push_back(f.kind);
        }
        copyRows(c, file,
                 QStringLiteral("SELECT %1 FROM %2 WHERE \"Kind\" = 'pruned' OR %3")
                     .arg(changes.join(QLatin1String(", ")), kept,
                          kodCondition.arg(QStringLiteral("\"Kod\""))),
                 params, quoted(history::tableName(local)), changes, keptKinds);
        file.exec(QStringLiteral("COMMIT"));
    }

    const QString& path() const { return m_path; }

    // The record of the Kod as the table file holds it now: its stored values.
    Row record(const QString& kod) const {
        const tablefile::Connection file(m_path, false, QString());
        QStringList names;
        for (const FieldDef& f : m_fields) names << quoted(f.name);
        const Schema schema(tablefile::sqlTableName(m_path), m_fields);
        tablefile::Statement s =
            file.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                             .arg(names.join(QLatin1String(", ")), quoted(schema.table),
                                  quoted(schema.keyField.name)));
        sqlite3_bind_double(s.get(), 1, kod.toDouble());
        Row row(m_fields.size());
        if (!file.step(s.get())) return row;
        for (int i = 0; i < int(row.size()); ++i) {
            switch (sqlite3_column_type(s.get(), i)) {
                case SQLITE_INTEGER:
                    row[std::size_t(i)] = qint64(sqlite3_column_int64(s.get(), i));
                    break;
                case SQLITE_FLOAT:
                    row[std::size_t(i)] = sqlite3_column_double(s.get(), i);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    row[std::size_t(i)] = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i)),
                        sqlite3_column_bytes(s.get(), i));
            }
        }
        return row;
    }

private:
    static void dropSearchKeys(const tablefile::Connection& file, const QString& table) {
        tablefile::Statement s = file.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                           "AND sql IS NOT NULL"));
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        QStringList indexes;
        while (file.step(s.get()))
            indexes << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        for (const QString& index : indexes)
            file.exec(QStringLiteral("DROP INDEX %1").arg(quoted(index)));
    }

    // Inserts the rows of the server's select into the table file's table, each column of its
    // kind.
    static void copyRows(Connection& c, const tablefile::Connection& file, const QString& select,
                         const Params& params, const QString& table, const QStringList& columns,
                         const std::vector<FieldKind>& kinds) {
        QStringList places;
        for (qsizetype i = 0; i < columns.size(); ++i) places << QStringLiteral("?");
        tablefile::Statement insert = file.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QLatin1String(", ")), places.join(QLatin1String(", "))));
        c.stream(select, params, [&](const Result& r) {
            insert.reset();
            for (int i = 0; i < int(kinds.size()); ++i)
                bindStored(insert.get(), i, kinds[std::size_t(i)], r);
            file.step(insert.get());
        });
    }

    // The server's text of column i as a table file stores a value of the kind.
    static void bindStored(sqlite3_stmt* s, int i, FieldKind kind, const Result& r) {
        if (r.isNull(0, i)) return;  // left null
        const std::string_view text = r.text(0, i);
        const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        switch (kind) {
            case FieldKind::Float:
            case FieldKind::Currency:
                sqlite3_bind_double(s, i + 1, bytes.toDouble());
                break;
            case FieldKind::AutoInc:
            case FieldKind::Integer:
                sqlite3_bind_int64(s, i + 1, bytes.toLongLong());
                break;
            default:
                sqlite3_bind_text(s, i + 1, text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    FieldDefs m_fields;
};

// The Kod of the command line as the server compares it with the key field's column, named as
// %1, and so through its index; a Kod that is no number of the field's kind is no record's.
QString kodIs(const QString& kod, const FieldDefs& fields) {
    const Schema schema(QString(), fields);
    bool number = false;
    if (schema.keyField.kind == FieldKind::AutoInc || schema.keyField.kind == FieldKind::Integer)
        kod.toLongLong(&number);
    else
        kod.toDouble(&number);
    return number
               ? QStringLiteral("%1 = $1::%2").arg(QStringLiteral("%1"), plainType(schema.keyField))
               : QStringLiteral("false AND %1 IS NULL AND $1::text IS NULL");
}

const char* const kOperator =
    "coalesce(nullif(current_setting('tovek.operator', true), ''), session_user)";
const char* const kNow =
    "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')";

}  // namespace

QStringList historySql(const QString& table, const FieldDefs& fields) {
    const Schema schema(table, fields);
    return schema.key < 0 ? QStringList() : schema.sql();
}

}  // namespace pg

namespace pg {

void changes(const QString& conninfo, const QString& tableFile, const FieldDefs& fields,
             const history::Selection& selection,
             const std::function<void(const history::Change&)>& sink) {
    const QString table = tablefile::sqlTableName(tableFile);
    Connection c(conninfo, tableFile, table);
    c.holdSnapshot();  // one state of the server for every read
    const Layout layout = inspect(c, table, fields);
    const QString changed =
        QStringLiteral(
            "%1 IN (SELECT \"Kod\" FROM %2 WHERE \"ChangedAt\" >= $1 AND \"Kind\" <> "
            "'pruned')")
            .arg(QStringLiteral("%1"), quoted(history::tableName(layout.table)));
    const Mirror mirror(c, layout, tableFile, fields,
                        selection.kod ? kodIs(*selection.kod, fields) : changed,
                        {(selection.kod ? *selection.kod : selection.since).toUtf8()});
    history::changes(mirror.path(), fields, selection, sink);
}

history::Restored restoreRecord(const QString& conninfo, const QString& tableFile,
                                const FieldDefs& fields, const QString& kod, const QString& at,
                                bool force) {
    const QString table = tablefile::sqlTableName(tableFile);
    Connection c(conninfo, tableFile, table);
    const Layout layout = inspect(c, table, fields);
    const Schema schema(layout.table, fields);
    if (schema.key < 0) throw c.error(QStringLiteral("the table keeps no history of its records"));
    const QString key = quoted(layout.columns[std::size_t(schema.key)]);
    history::Restored restored = history::Restored::AlreadySo;
    c.transaction([&] {
        c.run(QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE")
                  .arg(quoted(layout.table), kodIs(kod, fields).arg(key)),
              {kod.toUtf8()});
        const Mirror mirror(c, layout, tableFile, fields, kodIs(kod, fields), {kod.toUtf8()});
        restored = history::restoreRecord(mirror.path(), fields, kod, at, force);
        if (restored == history::Restored::AlreadySo) return;
        const Row row = mirror.record(kod);
        QStringList columns, places, sets;
        Params params;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            params.push_back(param(row[i]));
            columns << quoted(layout.columns[i]);
            places << QStringLiteral("$%1").arg(params.size());
            if (int(i) != schema.key) sets << columns.back() + QLatin1String(" = ") + places.back();
        }
        if (restored == history::Restored::Inserted)
            c.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(layout.table), columns.join(QLatin1String(", ")),
                           places.join(QLatin1String(", "))),
                  params);
        else
            c.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                      .arg(quoted(layout.table), sets.join(QLatin1String(", ")), key,
                           places[schema.key]),
                  params);
    });
    return restored;
}

qint64 prune(const QString& conninfo, const QString& tableFile, const FieldDefs& fields,
             const QString& before) {
    const QString table = tablefile::sqlTableName(tableFile);
    Connection c(conninfo, tableFile, table);
    const Layout layout = inspect(c, table, fields);
    const QString kept = history::tableName(layout.table);
    c.setTable(kept);
    qint64 removed = 0;
    c.transaction([&] {
        removed =
            c.run(QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE \"ChangedAt\" < $1 AND "
                                 "\"Kind\" <> 'pruned' RETURNING 1) SELECT count(*) FROM gone")
                      .arg(quoted(kept)),
                  {before.toUtf8()})
                .number(0, 0);
        c.run(QStringLiteral("INSERT INTO %1 (\"Kod\", \"ChangedAt\", \"Kind\", \"Operator\", "
                             "\"Fields\") VALUES (NULL, %2, 'pruned', %3, $1)")
                  .arg(quoted(kept), QLatin1String(kNow), QLatin1String(kOperator)),
              {before.toUtf8()});
    });
    return removed;
}

}  // namespace pg
