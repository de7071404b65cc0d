// Many records written to server tables at once: COPY in its text format, in the transaction
// that the Writer opens and commit() ends. Records that bring their number go in a COPY that
// names the numbered column, the others in one that leaves it to the identity; before the
// identity numbers again, it is moved past the numbers given so far. A server's sequence does
// not go back with a rolled-back transaction as a table file's numbering does, so a writer that
// is not committed puts it back itself.
#include "ServerStore.h"

#include "EDatabaseError.h"
#include "PgConnection.h"
#include "PgSchema.h"

#include <QLocale>

#include <utility>
#include <vector>

namespace server {
namespace {

// A value in COPY's text format: backslash escapes for the characters that end a value, a
// line or an escape; \N for null.
void appendValue(QByteArray& line, const QVariant& value) {
    // The shortest text that reads back as the same double, much quicker to make than 17 digits.
    if (value.typeId() == QMetaType::Double) {
        line += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return;
    }
    const std::optional<QByteArray> text = pg::param(value);
    if (!text) {
        line += "\\N";
        return;
    }
    for (const char c : *text) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
}

// Rows go to the server in pieces smaller than a socket's buffer, so that the server works on
// one while the next is being made.
constexpr qsizetype kChunk = 1 << 16;

// Where a table's numbering stood when the writer began writing it.
struct Numbering {
    QString table;     // quoted
    QString rowId;     // quoted
    QString sequence;  // as pg_get_serial_sequence names it
    qint64 before = 0;
};

// After a rollback, each table's numbering goes back to what it was, or to the highest number
// stored if that is higher, unless it stands there already. The table is locked first, so no
// other writer holds numbers from the sequence that are not stored yet: what the lock waits for
// has been committed or rolled back, and no one else takes a number meanwhile. When the lock is
// not had soon, or the table went with the rollback, the numbering is left with its gap.
void putNumberingBack(const QString& conninfo, const std::vector<Numbering>& numberings) {
    pg::Connection conn(conninfo, QString());
    for (const Numbering& n : numberings) {
        try {
            conn.transaction([&] {
                conn.exec(QStringLiteral("SET LOCAL lock_timeout = '5s'"));
                conn.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(n.table));
                conn.run(
                    QStringLiteral("SELECT setval($1::regclass, greatest(top, 1), top > 0) "
                                   "FROM (SELECT greatest(coalesce(max(%1), 0), $2::bigint) "
                                   "AS top FROM %2) AS stored "
                                   "WHERE top < coalesce(pg_sequence_last_value($1::regclass), "
                                   "0)")
                        .arg(n.rowId, n.table),
                    {n.sequence.toUtf8(), pg::param(n.before)});
            });
        } catch (const EDatabaseError&) {
        }
    }
}

}  // namespace

struct Writer::Impl {
    explicit Impl(const QString& conninfo) : conn(conninfo, QString()) {}

    // Ends the COPY under way, if any, and starts one with or without the numbered column, or
    // with the row id column of a table whose row ids are no field.
    void startCopy(bool numbered, bool withRowId = false) {
        if (copying && numbered == copyNumbered && withRowId == copyWithRowId) return;
        endCopy();
        if (!numbered && !withRowId) bumpSequence();
        QStringList names;
        if (withRowId) names << pg::quoted(layout.rowId);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (numbered || int(i) != numberedField) names << pg::quoted(layout.columns[i]);
        conn.copyIn(QStringLiteral("COPY %1 (%2) FROM STDIN")
                        .arg(pg::quoted(layout.table), names.join(QLatin1String(", "))));
        copying = true;
        copyNumbered = numbered;
        copyWithRowId = withRowId;
    }

    // Adds the record's fields to the COPY under way, after values written already.
    void appendFields(const Row& row, bool numbered, bool first) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (int(i) == numberedField && !numbered) continue;
            if (!std::exchange(first, false)) buffer += '\t';
            appendValue(buffer, row[i]);
            if (int(i) == numberedField) highest = std::max(highest, row[i].toLongLong());
        }
        buffer += '\n';
        if (buffer.size() >= kChunk) flush();
    }

    void endCopy() {
        if (!copying) return;
        flush();
        copying = false;
        conn.endCopy();
    }

    void flush() {
        if (buffer.isEmpty()) return;
        conn.putCopyData(buffer);
        buffer.clear();
    }

    // The identity's next number comes after every number given.
    void bumpSequence() {
        if (highest <= bumped || sequence.isEmpty()) return;
        conn.run(QStringLiteral("SELECT setval($1::regclass, $2::bigint) WHERE $2::bigint > "
                                "coalesce(pg_sequence_last_value($1::regclass), 0)"),
                 {sequence.toUtf8(), pg::param(highest)});
        bumped = highest;
    }

    // Ends the writing of the table under way; a table made by the writer gets its key
    // indexes now, built once over all its records.
    void finishTable() {
        endCopy();
        bumpSequence();
        if (!std::exchange(made, false)) return;
        // Enough memory to sort the keys of a million records at once.
        conn.exec(QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'"));
        pg::createKeys(conn, layout.table, fields);
    }

    pg::Connection conn;
    FieldDefs fields;
    pg::Layout layout;
    QString sequence;        // of the row id column
    int numberedField = -1;  // the field that is the row id column, if any
    bool copying = false;
    bool withKeys = true;
    bool made = false;  // the table is without its key indexes, which the writer makes
    bool copyNumbered = false;
    bool copyWithRowId = false;
    qint64 highest = 0;  // the highest number given
    qint64 bumped = 0;   // the highest number the identity has been moved past
    QByteArray buffer;
    std::vector<Numbering> numberings;  // of the tables written, to put back after a rollback
    bool committed = false;
};

Writer::Writer(const QString& conninfo, bool withKeys) : m_impl(std::make_unique<Impl>(conninfo)) {
    m_impl->withKeys = withKeys;
    m_impl->conn.exec(QStringLiteral("BEGIN"));
}

Writer::Writer(const QString& conninfo, const QString& table, const FieldDefs& fields,
               bool withKeys)
    : Writer(conninfo, withKeys) {
    writeTo(table, fields);
}

// A Writer that goes uncommitted closes its connection, which the server takes as a rollback,
// and then puts the numbering of its tables back.
Writer::~Writer() {
    if (m_impl->committed || m_impl->numberings.empty()) return;
    const QString conninfo = m_impl->conn.conninfo();
    const std::vector<Numbering> numberings = std::move(m_impl->numberings);
    m_impl.reset();
    try {
        putNumberingBack(conninfo, numberings);
    } catch (...) {
        // The server cannot be reached: the numbering keeps its gap, and nothing else is lost.
    }
}

void Writer::writeTo(const QString& table, const FieldDefs& fields, bool create) {
    Impl& w = *m_impl;
    w.finishTable();
    w.conn.setTable(table);
    if (create) pg::create(w.conn, table, fields, /*keys=*/false);
    w.made = create;
    w.fields = fields;
    w.layout = pg::inspect(w.conn, table, fields);
    if (!create && !w.withKeys) w.made = pg::dropKeys(w.conn, w.layout.table, fields);
    w.numberedField = -1;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (w.layout.columns[i] == w.layout.rowId) w.numberedField = int(i);
    const pg::Result r = w.conn.run(QStringLiteral("SELECT pg_get_serial_sequence($1, $2)"),
                                    {pg::quoted(w.layout.table).toUtf8(), w.layout.rowId.toUtf8()});
    w.sequence = r.rows() > 0 && !r.isNull(0, 0) ? r.string(0, 0) : QString();
    w.highest = w.bumped = 0;
    if (w.sequence.isEmpty()) return;
    const pg::Result last =
        w.conn.run(QStringLiteral("SELECT coalesce(pg_sequence_last_value($1::regclass), 0)"),
                   {w.sequence.toUtf8()});
    w.numberings.push_back(
        {pg::quoted(w.layout.table), pg::quoted(w.layout.rowId), w.sequence, last.number(0, 0)});
}

QString Writer::place() const {
    return QStringLiteral("table '%1' of %2").arg(m_impl->layout.table, m_impl->conn.place());
}

void Writer::append(const Row& row) {
    Impl& w = *m_impl;
    const bool numbered = w.numberedField >= 0 && !row[std::size_t(w.numberedField)].isNull();
    w.startCopy(numbered);
    w.appendFields(row, numbered, true);
}

void Writer::append(const Row& row, qint64 id) {
    Impl& w = *m_impl;
    if (w.numberedField >= 0) return append(row);
    w.startCopy(false, true);
    w.buffer += QByteArray::number(id);
    w.highest = std::max(w.highest, id);
    w.appendFields(row, false, false);
}

void Writer::removeRecords() {
    Impl& w = *m_impl;
    w.endCopy();
    w.conn.exec(QStringLiteral("DELETE FROM %1").arg(pg::quoted(w.layout.table)));
}

void Writer::continueAfter(qint64 number) {
    m_impl->highest = std::max(m_impl->highest, number);
}

void Writer::commit() {
    Impl& w = *m_impl;
    w.finishTable();
    w.conn.exec(QStringLiteral("COMMIT"));
    w.committed = true;
}

}  // namespace server
