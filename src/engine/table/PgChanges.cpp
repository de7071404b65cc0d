/*
 * Makes a table announce its changes through NOTIFY, by a statement trigger whose name, function
 * and channel all derive from the table's name. ensureNotices looks the trigger up by that name,
 * and creates it with the statements of noticeSql only when it is absent and the user has the
 * owner's rights.
 */
#include "PgChanges.h"

#include "History.h"

namespace pg {

QString noticeTrigger(const QString& table) {
    return table + QLatin1String("_Notify");
}

QString changeChannel(const QString& table) {
    return QLatin1String("tovek_") + table;
}

QStringList noticeSql(const QString& table) {
    const QString function = quoted(table + QLatin1String("_notify"));
    QString channel = changeChannel(table);
    // The channel stands inside a string literal of the function body, so a quote is doubled
    // there: table A'B gives 'tovek_A''B', which still notifies on tovek_A'B.
    channel.replace(QLatin1Char('\''), QLatin1String("''"));
    // The function comes first because CREATE TRIGGER needs it to exist.
    return {
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
            "$body$\nBEGIN\n  PERFORM pg_notify('%2', TG_OP);\n  RETURN NULL;\nEND\n$body$")
            .arg(function, channel),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                       "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
            .arg(quoted(noticeTrigger(table)), quoted(table), function),
    };
}

bool hasNotices(Connection& c, const QString& table) {
    return c.run(QStringLiteral(
                     "SELECT 1 FROM pg_trigger WHERE tgrelid = $1::regclass AND tgname = $2"),
                 {quoted(table).toUtf8(), noticeTrigger(table).toUtf8()})
               .rows() == 1;
}

bool ensureNotices(Connection& c, const QString& table) {
    const Result r = c.run(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = $1::regclass AND "
                       "tgname = $2), pg_has_role(current_user, c.relowner, 'USAGE') FROM "
                       "pg_class c WHERE c.oid = $1::regclass"),
        {quoted(table).toUtf8(), noticeTrigger(table).toUtf8()});
    if (r.rows() == 0) return false;
    if (r.text(0, 0) == "t") return true;
    // Membership in the owning role counts too, not just being the owner.
    if (r.text(0, 1) != "t") return false;
    // CREATE TRIGGER fails if the name is already taken; transaction() has given up its work
    // before the handler asks again.
    try {
        c.transaction([&] {
            for (const QString& sql : noticeSql(table)) c.exec(sql);
        });
        return true;
    } catch (const EDatabaseError&) {
        // Another workstation may have added it meanwhile; without it the table is polled.
        return hasNotices(c, table);
    }
}

}  // namespace pg
