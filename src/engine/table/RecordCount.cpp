// The kept record count (see RecordCount.h).
#include "RecordCount.h"
#include "Connection.h"

#include <sqlite3.h>

#include <array>

namespace recordcount {
namespace {

using tablefile::quoted;

struct Part {
    QString type, name, sql;
};

// The record table under the name the file gives it (SQL names ignore case), so that the
// stored statements read as made whatever letters the caller names it in.
QString storedName(const tablefile::Connection& c, const QString& table) {
    tablefile::Statement s = c.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return c.step(s.get())
               ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
               : table;
}

std::array<Part, 3> parts(const QString& table) {
    const QString count = tableName(table);
    const auto trigger = [&](const char* suffix, const char* event, const char* step) {
        const QString name = count + QLatin1String(suffix);
        return Part{QStringLiteral("trigger"), name,
                    QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN UPDATE %4 SET "
                                   "\"Records\" = \"Records\" %5 1; END")
                        .arg(quoted(name), QLatin1String(event), quoted(table), quoted(count),
                             QLatin1String(step))};
    };
    return {
        Part{QStringLiteral("table"), count,
             QStringLiteral("CREATE TABLE %1 (\"Records\" INTEGER NOT NULL)").arg(quoted(count))},
        trigger("_added", "INSERT", "+"), trigger("_deleted", "DELETE", "-")};
}

std::optional<QString> storedSql(const tablefile::Connection& c, const Part& p) {
    return tablefile::storedSql(c, p.type, p.name);
}

bool complete(const tablefile::Connection& c, const QString& table) {
    for (const Part& p : parts(table))
        if (storedSql(c, p) != p.sql) return false;
    return true;
}

qint64 records(const tablefile::Connection& c, const QString& table) {
    tablefile::Statement s =
        c.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)));
    c.step(s.get());
    return sqlite3_column_int64(s.get(), 0);
}

// The kept count when it is one whole number in one row; nullopt otherwise.
std::optional<qint64> kept(const tablefile::Connection& c, const QString& table) {
    tablefile::Statement s = c.prepare(
        QStringLiteral("SELECT \"Records\", typeof(\"Records\"), count(*) OVER () FROM %1")
            .arg(quoted(tableName(table))));
    if (!c.step(s.get()) || sqlite3_column_int64(s.get(), 2) != 1 ||
        qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)), "integer") != 0)
        return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

// Makes every part anew (dropping the table drops the count it kept) and counts the records;
// the caller holds the transaction.
void make(const tablefile::Connection& c, const QString& table) {
    for (const Part& p : parts(table)) {
        if (storedSql(c, p))
            c.exec(QStringLiteral("DROP %1 %2").arg(p.type.toUpper(), quoted(p.name)));
        c.exec(p.sql);
    }
    c.exec(QStringLiteral("INSERT INTO %1 (\"Records\") SELECT count(*) FROM %2")
               .arg(quoted(tableName(table)), quoted(table)));
}

// Whether the parts are as made and the table keeps one count.
bool sound(const tablefile::Connection& c, const QString& table) {
    return complete(c, table) && kept(c, table);
}

}  // namespace

QString tableName(const QString& table) {
    return table + QLatin1String("_Count");
}

bool prepare(const tablefile::Connection& c, const QString& table) {
    const QString name = storedName(c, table);
    if (sound(c, name)) return false;
    return tablefile::inWriteTransaction(c, [&] {
        // Another program may have made it meanwhile: the transaction's own look decides.
        if (sound(c, name)) return false;
        make(c, name);
        return true;
    });
}

void pause(const tablefile::Connection& c, const QString& table) {
    for (const Part& p : parts(storedName(c, table)))
        if (p.type == QLatin1String("trigger"))
            c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(p.name)));
}

std::optional<qint64> stored(const tablefile::Connection& c, const QString& table) {
    const QString name = storedName(c, table);
    if (!complete(c, name)) return std::nullopt;
    return kept(c, name);
}

QStringList check(const tablefile::Connection& c, const QString& table) {
    const QString name = storedName(c, table);
    const QString repair = QStringLiteral(" (run \"tovek-db check --repair\")");
    QStringList problems;
    bool any = false;
    for (const Part& p : parts(name)) {
        const std::optional<QString> sql = storedSql(c, p);
        any |= sql.has_value();
        if (sql != p.sql)
            problems << QStringLiteral("%1: the record count's %2 '%3' is %4")
                                .arg(c.path(), p.type, p.name,
                                     sql ? QStringLiteral("altered") : QStringLiteral("missing")) +
                            repair;
    }
    if (!any) return {};  // a file from before the count: it is counted on each open
    if (!problems.isEmpty()) return problems;
    // Both in one read, so that another program's write between them is no fault.
    c.exec(QStringLiteral("BEGIN"));
    const std::optional<qint64> count = kept(c, name);
    const qint64 actual = records(c, name);
    c.exec(QStringLiteral("COMMIT"));
    if (!count)
        problems << QStringLiteral("%1: the record count's table '%2' holds no single count")
                            .arg(c.path(), tableName(name)) +
                        repair;
    else if (*count != actual)
        problems << QStringLiteral("%1: the record count says %2 records, the table holds %3")
                            .arg(c.path())
                            .arg(*count)
                            .arg(actual) +
                        repair;
    return problems;
}

bool repair(const tablefile::Connection& c, const QString& table) {
    const QString name = storedName(c, table);
    return tablefile::inWriteTransaction(c, [&] {
        if (complete(c, name) && kept(c, name) == records(c, name)) return false;
        make(c, name);
        return true;
    });
}

}  // namespace recordcount
