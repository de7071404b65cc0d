// The register's tables on the server. A column's kind is read from the server's own spelling
// of its type (format_type); an identity or serial column of whole numbers is an
// auto-increment one. Key indexes are known by their name and checked to be built over the
// folded key, whatever spelling the server gives them back in.
#include "PgSchema.h"

#include "History.h"
#include "PgChanges.h"
#include "PgHistory.h"
#include "ServerStore.h"
#include "TurkishFold.h"

#include <algorithm>

namespace pg {
namespace {

// The name is the only link between a field and its index: inspect(), dropKeys() and
// upgradeTable() look for exactly this text. Table "T" and field "Ad" give "T_Ad_key". With
// another pattern, indexes already on a server would no longer be found.
QString keyIndexName(const QString& table, const QString& field) {
    return table + QLatin1Char('_') + field + QLatin1String("_key");
}

// type is format_type's text with its length or precision, such as "character varying(30)" or
// "numeric(10,2)", hence the tests on how it begins. numbered matters for whole numbers only.
FieldKind storedKind(const QString& type, bool numbered) {
    const auto is = [&](const char* s) { return type.startsWith(QLatin1String(s)); };
    if (is("character") || type == QLatin1String("text") || type == QLatin1String("\"char\""))
        return FieldKind::String;
    if (is("double precision") || is("real") || is("numeric")) return FieldKind::Float;
    if (is("money")) return FieldKind::Currency;
    if (type == QLatin1String("date")) return FieldKind::Date;
    // "timestamp without time zone" begins with "time" as well, so this test has to come before
    // the one for Time.
    if (is("timestamp")) return FieldKind::DateTime;
    if (is("time")) return FieldKind::Time;
    if (is("bigint") || is("integer") || is("smallint"))
        return numbered ? FieldKind::AutoInc : FieldKind::Integer;
    return FieldKind::Unknown;
}

// The relation is one-sided: a Float field may lie on a money column, but a Currency field may not
// lie on a double precision one. Kinds without a case of their own need an exact match, so an
// Integer field is refused on an identity column.
bool compatible(FieldKind wanted, FieldKind stored) {
    switch (wanted) {
        case FieldKind::Float:
            return stored == FieldKind::Float || stored == FieldKind::Currency;
        case FieldKind::Date:
            return stored == FieldKind::Date || stored == FieldKind::DateTime;
        // A plain whole number column passes here, but inspect() does not take it for the row id,
        // as the server does not number it.
        case FieldKind::AutoInc:
            return stored == FieldKind::AutoInc || stored == FieldKind::Integer;
        default:
            return wanted == stored;
    }
}

bool hasAutoInc(const FieldDefs& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldDef& f) { return f.kind == FieldKind::AutoInc; });
}

// Names the row id column for a table about to be made or indexed, from the fields alone. For a
// table as it stands on the server, inspect() finds it among the real columns.
QString rowIdOf(const FieldDefs& fields) {
    for (const FieldDef& f : fields)
        if (f.kind == FieldKind::AutoInc) return f.name;
    return QLatin1String(kRowIdColumn);
}

// The field itself rides along in the index: the server answers a prefix filter, and reads the
// keys, from the index alone (an index-only scan needs every column the key is made of), without
// a visit to each record's row.
QString keyIndexSql(const QString& table, const QString& field, const QString& rowId) {
    // The inner parentheses are the server's syntax for an index over an expression. The row id
    // comes second, so records with equal keys lie in row id order. upgradeTable() tells this form
    // from an older one by the word INCLUDE.
    return QStringLiteral("CREATE INDEX %1 ON %2 ((%3), %4) INCLUDE (%5)")
        .arg(quoted(keyIndexName(table, field)), quoted(table), keyExpression(field), quoted(rowId),
             quoted(field));
}

// The table's own name, or an empty text when the server has no such table where the
// connection looks for tables.
QString findTable(Connection& c, const QString& table) {
    // Names may differ in case alone, as "Takip" and "takip" do. The exact spelling then wins,
    // because true sorts before false in descending order. Views are not found, only ordinary and
    // partitioned tables.
    const Result r =
        c.run(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON "
                             "n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
                             "c.relkind IN ('r', 'p') AND lower(c.relname) = lower($1) "
                             "ORDER BY c.relname = $1 DESC LIMIT 1"),
              {table.toUtf8()});
    return r.rows() == 0 ? QString() : r.string(0, 0);
}

}  // namespace

// What is written here has to pass inspect() later in the server's spelling: varchar(30) comes
// back as "character varying(30)", which storedKind() reads as String.
QString plainType(const FieldDef& f) {
    switch (f.kind) {
        case FieldKind::String:
            return QStringLiteral("varchar(%1)").arg(f.size);
        case FieldKind::Float:
            return QStringLiteral("double precision");
        case FieldKind::Date:
            return QStringLiteral("date");
        case FieldKind::AutoInc:
            return QStringLiteral("bigint");
        default:
            return QStringLiteral("text");
    }
}

// The server uses an expression index only for a condition on the same expression, so index and
// queries both take it from here. inspect() also looks for parts of its text, "translate(" and
// COLLATE "C"; a change of the folding must keep these in step.
QString keyExpression(const QString& column) {
    return turkish::foldServerSqlExpression(column);
}

// Stops at the first column that does not fit, by throwing; a missing key index is only noted in
// hasKey. On return, columns and hasKey have one entry per field, in the order of fields, and
// callers index them by field number.
Layout inspect(Connection& c, const QString& table, const FieldDefs& fields) {
    Layout layout;
    layout.table = findTable(c, table);
    if (layout.table.isEmpty())
        throw c.error(QStringLiteral("Table '%1' does not exist in %2 (run \"tovek-db init\")")
                          .arg(table, c.place()));
    struct Column {
        QString name;
        FieldKind kind;
    };
    std::vector<Column> columns;
    // Positive attnum leaves out the system columns, and attisdropped those dropped, which stay in
    // the catalog. A column without a default has no expression to compare, so coalesce turns that
    // null into false.
    const Result r =
        c.run(QStringLiteral(
                  "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity <> '' OR "
                  "coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false) "
                  "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND "
                  "d.adnum = a.attnum WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND "
                  "NOT a.attisdropped ORDER BY a.attnum"),
              {quoted(layout.table).toUtf8()});
    for (int i = 0; i < r.rows(); ++i)
        columns.push_back({r.string(i, 0), storedKind(r.string(i, 1), r.text(i, 2) == "t")});
    // Fields match columns in any case, but the layout keeps the server's spelling, since later
    // statements quote the names and quoted names are case-sensitive.
    const auto column = [&](const QString& name) {
        return std::find_if(columns.begin(), columns.end(), [&](const Column& col) {
            return col.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const FieldDef& f : fields) {
        const auto it = column(f.name);
        if (it == columns.end()) throw c.error(QStringLiteral("Field '%1' not found").arg(f.name));
        if (!compatible(f.kind, it->kind))
            throw c.error(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                              .arg(f.name, fieldKindName(f.kind), fieldKindName(it->kind)));
        layout.columns.push_back(it->name);
        // Both sides must be auto-increment: only then does the server give out the number that a
        // new record is known by.
        if (f.kind == FieldKind::AutoInc && it->kind == FieldKind::AutoInc) layout.rowId = it->name;
    }
    // No field supplies the row ids, so the hidden column must. It has to be numbered by the
    // server, because inserts never give it a value.
    if (layout.rowId.isEmpty()) {
        const auto it = column(QLatin1String(kRowIdColumn));
        if (it == columns.end() || it->kind != FieldKind::AutoInc)
            throw c.error(QStringLiteral("Table '%1' in %2 has no record numbers: it needs an "
                                         "identity column \"%3\"")
                              .arg(layout.table, c.place(), QLatin1String(kRowIdColumn)));
        layout.rowId = it->name;
    }
    const Result indexes = c.run(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes "
                                                "WHERE schemaname = current_schema() AND "
                                                "tablename = $1"),
                                 {layout.table.toUtf8()});
    for (std::size_t i = 0; i < fields.size(); ++i) {
        bool found = false;
        if (fields[i].searchKey && fields[i].kind == FieldKind::String)
            for (int row = 0; row < indexes.rows() && !found; ++row) {
                const QString def = indexes.string(row, 1);
                // Name and definition must both fit: an index of this name over the bare column
                // does not count, as it could not answer a search by folded key.
                found = indexes.string(row, 0) == keyIndexName(layout.table, fields[i].name) &&
                        def.contains(QLatin1String("translate(")) &&
                        def.contains(QLatin1String("COLLATE \"C\""));
            }
        layout.hasKey.push_back(found);
    }
    return layout;
}

// There is no IF NOT EXISTS here, so an index that is still there makes the statement fail. Call
// it after dropKeys() returned true, or after create() without keys.
void createKeys(Connection& c, const QString& table, const FieldDefs& fields) {
    const QString rowId = rowIdOf(fields);
    for (const FieldDef& f : fields)
        if (f.searchKey && f.kind == FieldKind::String) c.exec(keyIndexSql(table, f.name, rowId));
}

bool dropKeys(Connection& c, const QString& table, const FieldDefs& fields) {
    // Membership in the owning role is enough, not only being the owner. The name is quoted, so it
    // must be in the server's spelling. When the answer is no, nothing has been dropped and the
    // keys still stand.
    const Result owner =
        c.run(QStringLiteral("SELECT pg_has_role(current_user, relowner, 'USAGE') FROM pg_class "
                             "WHERE oid = $1::regclass"),
              {quoted(table).toUtf8()});
    if (owner.rows() == 0 || owner.text(0, 0) != "t") return false;
    for (const FieldDef& f : fields)
        if (f.searchKey && f.kind == FieldKind::String)
            c.exec(
                QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(keyIndexName(table, f.name))));
    return true;
}

// The table comes first, as the later statements refer to it. Nothing is undone here on a failure,
// so the caller's transaction has to roll back what was made. A name differing only in case from
// an existing table's is refused too.
void create(Connection& c, const QString& table, const FieldDefs& fields, bool keys) {
    if (!findTable(c, table).isEmpty())
        throw c.error(QStringLiteral("Table '%1' exists already in %2").arg(table, c.place()));
    const QString rowId = rowIdOf(fields);
    QStringList columns;
    // BY DEFAULT lets a statement give a number itself, where ALWAYS would refuse it. The primary
    // key also brings the index that reads by row id use.
    const QString identity = QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    for (const FieldDef& f : fields)
        columns << quoted(f.name) + QLatin1Char(' ') + plainType(f) +
                       (f.kind == FieldKind::AutoInc ? identity : QString());
    if (!hasAutoInc(fields)) columns << quoted(rowId) + QLatin1String(" bigint") + identity;
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)")
               .arg(quoted(table), columns.join(QLatin1String(", "))));
    // Without keys, a caller can load many records first and build each index once afterwards with
    // createKeys().
    if (keys) createKeys(c, table, fields);
    for (const QString& sql : historySql(table, fields)) c.exec(sql);
    for (const QString& sql : noticeSql(table)) c.exec(sql);
}

}  // namespace pg

namespace server {

// Errors leave as exceptions here, so false means that the server answered and has no such table.
bool tableExists(const QString& conninfo, const QString& table) {
    pg::Connection c(conninfo, QString(), table);
    return !pg::findTable(c, table).isEmpty();
}

// An empty list means that all is well. What inspect() throws becomes the only entry, so a wrong
// column hides any missing keys, while missing keys are listed together.
QStringList check(const QString& conninfo, const QString& table, const FieldDefs& fields) {
    try {
        pg::Connection c(conninfo, table, table);
        const pg::Layout layout = pg::inspect(c, table, fields);
        QStringList problems;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].searchKey && !layout.hasKey[i])
                problems << QStringLiteral("%1: the folded key of field '%2' is missing")
                                .arg(table, fields[i].name);
        return problems;
    } catch (const EDatabaseError& e) {
        return {e.message()};
    }
}

// Only looks and makes nothing; upgradeTable() makes the notices. Without them PgStore polls the
// table's history, where it has one by row id.
QStringList checkUpkeep(const QString& conninfo, const QString& table) {
    try {
        pg::Connection c(conninfo, table, table);
        if (pg::hasNotices(c, table)) return {};
        return {QStringLiteral("%1: the notices of its changes are missing, so other workstations "
                               "see a change only at a look every half second (\"tovek-db "
                               "init\" makes them)")
                    .arg(table)};
    } catch (const EDatabaseError& e) {
        return {e.message()};
    }
}

// Brings an existing table up to date and returns a line for each thing done. The list is empty
// both when nothing was needed and when the user does not own the table. A second run finds the
// work done and changes nothing.
QStringList upgradeTable(const QString& conninfo, const QString& table, const FieldDefs& fields) {
    pg::Connection c(conninfo, table, table);
    const pg::Result owner =
        c.run(QStringLiteral("SELECT pg_has_role(current_user, relowner, 'USAGE') FROM pg_class "
                             "WHERE oid = $1::regclass"),
              {pg::quoted(table).toUtf8()});
    if (owner.rows() == 0 || owner.text(0, 0) != "t") return {};
    QStringList made;
    const QString rowId = pg::rowIdOf(fields);
    for (const FieldDef& f : fields) {
        if (!f.searchKey || f.kind != FieldKind::String) continue;
        const QString index = pg::keyIndexName(table, f.name);
        // to_regclass gives null for an unknown name instead of an error, and the definition is
        // then null too. Such a missing key is passed over below, not built; check() reports it.
        const pg::Result def = c.run(QStringLiteral("SELECT pg_get_indexdef(to_regclass($1))"),
                                     {pg::quoted(index).toUtf8()});
        if (def.rows() == 0 || def.isNull(0, 0) ||
            def.string(0, 0).contains(QLatin1String("INCLUDE")))
            continue;
        // Dropped and built in one transaction, so that a failed build leaves the old index in
        // place. Others have to wait for the table until it commits.
        c.transaction([&] {
            c.exec(QStringLiteral("DROP INDEX %1").arg(pg::quoted(index)));
            c.exec(pg::keyIndexSql(table, f.name, rowId));
        });
        made << QStringLiteral("rebuilt the search key %1 to hold its field").arg(index);
    }
    // The notices are made only if the first question finds none, so the message stands for
    // something newly made.
    if (!pg::hasNotices(c, table) && pg::ensureNotices(c, table))
        made << QStringLiteral("made the notices of the changes of table %1").arg(table);
    return made;
}

// Table and records come in one transaction, so a record that fails leaves no table behind.
// Numbers held in the auto-increment fields of records are not kept: the server numbers the rows
// anew in the order given.
void createTable(const QString& conninfo, const QString& table, const FieldDefs& fields,
                 const std::vector<Row>& records) {
    pg::Connection c(conninfo, table, table);
    QStringList names, values;
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind == FieldKind::AutoInc) continue;
        names << pg::quoted(fields[i].name);
        // Placeholders count the written fields, not all of them. With an auto-increment field at
        // 0 and others at 1 and 2, values is $1, $2 and written is 1, 2; the parameters below
        // follow written to stay in step.
        values << QStringLiteral("$%1").arg(values.size() + 1);
        written.push_back(i);
    }
    c.transaction([&] {
        pg::create(c, table, fields);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(pg::quoted(table), names.join(QLatin1String(", ")),
                                        values.join(QLatin1String(", ")));
        for (const Row& row : records) {
            pg::Params params;
            for (std::size_t i : written) params.push_back(pg::param(row[i]));
            c.run(insert, params);
        }
    });
}

void grantRoles(const QString& conninfo, const QStringList& tables) {
    pg::Connection c(conninfo, QString());
    const QString writer = QLatin1String(kWritingRole);
    const QString reader = QLatin1String(kReadingRole);
    c.transaction([&] {
        // CREATE ROLE has no IF NOT EXISTS, and roles are shared by all databases of a server, so
        // they may be there already. The name goes in unquoted and is also compared as text, so it
        // has to be a plain lower-case identifier.
        for (const QString& role : {writer, reader})
            c.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE "
                                  "rolname = '%1') THEN CREATE ROLE %1 NOLOGIN; END IF; END $$")
                       .arg(role));
        c.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT USAGE ON SCHEMA %I TO %1, %2', "
                              "current_schema()); END $$")
                   .arg(writer, reader));
        for (const QString& table : tables) {
            // A table that is not there is skipped without an error; the others still get their
            // grants.
            const QString name = pg::findTable(c, table);
            if (name.isEmpty()) continue;
            c.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(pg::quoted(name), reader));
            // The history is written by its trigger alone, with its owner's rights.
            const QString history = pg::findTable(c, history::tableName(name));
            if (!history.isEmpty())
                c.exec(QStringLiteral("GRANT SELECT ON %1 TO %2, %3")
                           .arg(pg::quoted(history), reader, writer));
            // The writing role is not a member of the reading one, so it needs SELECT of its own.
            // An identity column's sequence needs no separate grant.
            c.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2")
                       .arg(pg::quoted(name), writer));
        }
    });
}

}  // namespace server
