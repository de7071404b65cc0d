// The history of a server table's records, kept as a table file keeps it (see History.h): a
// table "<Table>_History" beside it, written by a trigger of the server in the transaction of
// each change, whoever makes it. A row holds the change's number, the record's Kod, the time
// (UTC, to the millisecond), the kind, the operator and the values the record had before: all of
// them for a deletion, the changed ones (named in Fields) for a change, none for an addition. A
// record given another Kod is one deleted and one added. The operator is what the connection set
// as tovek.operator (the program and the tool set their user's login name), else the server's
// user. The trigger runs with its owner's rights, so that users who may change the records
// cannot change their history.
#include "PgHistory.h"

#include "History.h"
#include "PgConnection.h"
#include "PgSchema.h"

#include <QStringList>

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

}  // namespace

QStringList historySql(const QString& table, const FieldDefs& fields) {
    const Schema schema(table, fields);
    return schema.key < 0 ? QStringList() : schema.sql();
}

}  // namespace pg
