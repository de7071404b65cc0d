// A table on the database server. Every write is its own committed transaction (the server's
// synchronous commit makes it durable before the call returns). Scans read in batches of row
// ids, growing from a small first one, so that a scan stopped early has read little more than
// it handed out. An update locks and reads the record again in its transaction and compares it
// with the record as it was read, so a record that another workstation changed or deleted
// since is never overwritten.
#include "PgStore.h"

#include "History.h"
#include "PgChanges.h"
#include "PgConnection.h"
#include "PgSchema.h"
#include "RowIds.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include <libpq-fe.h>

namespace pgstore {
namespace {

// The first batch of a scan, and the largest.
constexpr int kFirstBatch = 128;
constexpr int kLargestBatch = 16384;
// The most row ids one read asks for at once.
constexpr std::size_t kReadBatch = 2048;
// How often a table without its notice trigger is asked for its last change.
constexpr qint64 kPollMs = 500;
// How long change numbers skipped over are asked for again (see changedSince()).
constexpr qint64 kSkippedMs = 10 * 60 * 1000;
// The last change numbers looked at for skipped ones when the changes are marked.
constexpr qint64 kRecentChanges = 256;
// The most runs of skipped numbers kept.
constexpr std::size_t kMostSkipped = 256;

// The byte array only borrows the result's memory, but each conversion makes a value of its own,
// so the returned value may outlive the result. Dates and other kinds without a case stay text.
// Null has to be handled before the call, as Cursor::value() does.
QVariant storedValue(FieldKind kind, std::string_view text) {
    const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    switch (kind) {
        case FieldKind::Float:
        case FieldKind::Currency:
            return bytes.toDouble();
        case FieldKind::AutoInc:
        case FieldKind::Integer:
            return bytes.toLongLong();
        default:
            return QString::fromUtf8(bytes);
    }
}

// Null equals only null, so an empty text and a null count as different. The type test is needed
// because Qt compares numbers of different types by value: 5 as an integer and 5.0 as a double
// would otherwise be the same.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

// Whether a value read again is the one read before: numbers by their value, whatever type the
// record's reader gave them, others as sameValue.
bool stillStored(const QVariant& now, const QVariant& before) {
    const auto isNumber = [](const QVariant& v) {
        return !v.isNull() && (v.typeId() == QMetaType::Double ||
                               v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int);
    };
    // An Int 5 in the original record and a LongLong 5 read from the server are equal here, though
    // sameValue() would tell them apart by type and updateRow() would report a change by another
    // user.
    if (isNumber(now) && isNumber(before)) return now.toDouble() == before.toDouble();
    return sameValue(now, before);
}

// Row ids in the server's array notation.
QByteArray idArray(std::span<const qint64> ids) {
    // Ids 3, 7 and 12 give "{3,7,12}". A length above 1 means that an id already follows the
    // brace; without ids the result is "{}", which matches no row.
    QByteArray text = "{";
    for (qint64 id : ids) {
        if (text.size() > 1) text += ',';
        text += QByteArray::number(id);
    }
    return text + '}';
}

// The smallest text above every text that begins with prefix, in code point (and so UTF-8
// byte) order; empty when there is none.
QString prefixEnd(const QString& prefix) {
    // Raises the last code point by one: "AB" gives "AC". A last point that is already the highest
    // is dropped and the one before it is raised instead. Working on UTF-16 units would give
    // another order than the server's for characters outside the basic plane.
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint& last = points.last();
        if (last < 0x10FFFF) {
            // Steps over the surrogates, which are not characters and have no UTF-8 form: 0xD7FF
            // is followed by 0xE000.
            last = last + 1 == 0xD800 ? 0xE000 : last + 1;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                     points.size());
        }
        points.removeLast();
    }
    return {};
}

// A view of one row at a time that owns nothing: the result, the field list and the definitions
// must outlive it. Field i is the i-th field asked for, found in column i + 1 because selectList()
// puts the row id in column 0.
class Cursor final : public RecordCursor {
public:
    Cursor(const pg::Result& r, std::span<const int> fields, const FieldDefs& defs)
        : m_r(r), m_fields(fields), m_defs(defs) {}
    void setRow(int row) { m_row = row; }
    qint64 id() const override { return m_r.number(m_row, 0); }
    QVariant value(int i) const override {
        if (isNull(i)) return {};
        return storedValue(m_defs[std::size_t(m_fields[std::size_t(i)])].kind,
                           m_r.text(m_row, i + 1));
    }
    bool isNull(int i) const override { return m_r.isNull(m_row, i + 1); }
    // A null and an empty text both give an empty view; isNull() tells them apart. The view points
    // into the result.
    std::string_view text(int i) const override {
        return isNull(i) ? std::string_view() : m_r.text(m_row, i + 1);
    }

private:
    const pg::Result& m_r;
    std::span<const int> m_fields;
    const FieldDefs& m_defs;
    int m_row = 0;
};

class PgStore final : public Store {
public:
    // heldSnapshot: c holds a snapshot (pg::Connection::holdSnapshot()).
    PgStore(std::unique_ptr<pg::Connection> c, const FieldDefs& fields, const pg::Layout& layout,
            bool heldSnapshot = false)
        : m_conn(std::move(c)), m_fields(fields), m_layout(layout), m_heldSnapshot(heldSnapshot) {}

    QString fileName() const override {
        return QStringLiteral("%1 in %2").arg(m_layout.table, m_conn->place());
    }

    // Ids without a record are skipped silently, and an id repeated within a batch is handed out
    // once. Rows are sorted within each batch only, so the whole comes in row id order only if ids
    // does. For example, 5000 ids are read as 2048, 2048 and 904.
    void read(std::span<const qint64> ids, std::span<const int> fields,
              const RecordSink& sink) override {
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ANY($1::bigint[]) ORDER BY %3")
                .arg(selectList(fields), table(), rowId());
        for (std::size_t at = 0; at < ids.size(); at += kReadBatch) {
            const auto batch = ids.subspan(at, std::min(kReadBatch, ids.size() - at));
            // The temporary result lives until handOut() returns, which is as long as the cursor
            // needs it.
            if (!handOut(m_conn->run(sql, {idArray(batch)}), fields, sink)) return;
        }
    }

    // Each batch starts from the last id seen instead of counting an offset, so gaps cost nothing
    // and rows deleted meanwhile do not shift the rest. Outside a snapshot the batches are
    // separate statements, and a long scan may meet changes made after it began.
    void scan(qint64 from, std::span<const int> fields, Order, const RecordSink& sink) override {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= $1 ORDER BY %3 LIMIT $2")
                                .arg(selectList(fields), table(), rowId());
        for (int batch = kFirstBatch;; batch = std::min(batch * 2, kLargestBatch)) {
            const pg::Result r = m_conn->run(sql, {pg::param(from), pg::param(qint64(batch))});
            // A batch that is not full is the last. With ids 1 to 200 the first read gives 128
            // rows, the second asks for 256 from id 129, gets 72 and ends the scan. This test also
            // ensures that the next line never sees an empty result.
            if (!handOut(r, fields, sink) || r.rows() < batch) return;
            from = r.number(r.rows() - 1, 0) + 1;
        }
    }

    bool hasFoldedKey(int field) const override { return m_layout.hasKey[std::size_t(field)]; }

    std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) override {
        pg::Params params;
        const QString where = keyRange(field, folded, prefix, params);
        const pg::Result r = m_conn->run(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(rowId(), table(), where), params);
        std::vector<qint64> ids;
        ids.reserve(std::size_t(r.rows()));
        for (int i = 0; i < r.rows(); ++i) ids.push_back(r.number(i, 0));
        sortRowIds(ids);
        return ids;
    }

    // In a snapshot, one statement for the whole key range in stored order, fetched a batch at a
    // time through a cursor of its transaction: no list of ids first, and no read per batch of
    // them, each of which the server plans and looks up again.
    void readFolded(int field, const QString& folded, bool prefix, std::span<const int> fields,
                    const RecordSink& sink) override {
        if (!m_heldSnapshot) return Store::readFolded(field, folded, prefix, fields, sink);
        pg::Params params;
        const QString where = keyRange(field, folded, prefix, params);
        // Planned for all of its rows, as a query is, not for the first few: else the server
        // walks the whole table in stored order to save the sort.
        m_conn->run(QStringLiteral("SET LOCAL cursor_tuple_fraction = 1"));
        m_conn->run(QStringLiteral("DECLARE tovek_folded NO SCROLL CURSOR FOR SELECT %1 FROM %2 "
                                   "WHERE %3 ORDER BY %4")
                        .arg(selectList(fields), table(), where, rowId()),
                    params);
        const QString fetch = QStringLiteral("FETCH %1 FROM tovek_folded").arg(kLargestBatch);
        try {
            for (;;) {
                const pg::Result r = m_conn->run(fetch);
                if (!handOut(r, fields, sink) || r.rows() < kLargestBatch) break;
            }
        } catch (...) {
            closeFolded();
            throw;
        }
        closeFolded();
    }

    // Streams the keys, so the table's keys need not be held in memory together. The sink cannot
    // stop the stream, and it must copy a key it wants to keep, since the view points into the
    // current result.
    void scanFoldedKeys(int field,
                        const std::function<void(std::string_view, qint64)>& sink) override {
        const QString key = keyOf(field);
        m_conn->stream(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IS NOT NULL ORDER BY %1")
                           .arg(key, rowId(), table()),
                       {}, [&](const pg::Result& r) { sink(r.text(0, 0), r.number(0, 1)); });
    }

    // A connection of its own in a read-only transaction that sees the records as they are now.
    std::unique_ptr<Store> snapshot() override {
        auto c = std::make_unique<pg::Connection>(m_conn->conninfo(), m_conn->component(),
                                                  m_layout.table);
        c->holdSnapshot();
        return std::make_unique<PgStore>(std::move(c), m_fields, m_layout, true);
    }

    qint64 count() override {
        return m_conn->run(QStringLiteral("SELECT count(*) FROM %1").arg(table())).number(0, 0);
    }

    // Takes the highest ids first, so that LIMIT keeps the newest, then reverses them: of ids 1 to
    // 10 with n = 3 the server sends 10, 9, 8 and the caller gets 8, 9, 10. Fewer records than n
    // give them all.
    std::vector<qint64> lastIds(int n) override {
        const pg::Result r = m_conn->run(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 DESC LIMIT $1").arg(rowId(), table()),
            {pg::param(qint64(n))});
        std::vector<qint64> ids;
        for (int i = r.rows() - 1; i >= 0; --i) ids.push_back(r.number(i, 0));
        return ids;
    }

    qint64 insertRow(Row& row) override {
        QStringList names, values, returned{rowId()};
        pg::Params params;
        std::vector<std::size_t> numbered;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].kind == FieldKind::AutoInc) {
                returned << column(i);
                numbered.push_back(i);
                continue;
            }
            names << column(i);
            params.push_back(pg::param(row[i]));
            values << QStringLiteral("$%1").arg(params.size());
        }
        const QString into = names.isEmpty() ? QStringLiteral("DEFAULT VALUES")
                                             : QStringLiteral("(%1) VALUES (%2)")
                                                   .arg(names.join(QLatin1String(", ")),
                                                        values.join(QLatin1String(", ")));
        const QString insert = QStringLiteral("INSERT INTO %1 %2 RETURNING %3")
                                   .arg(table(), into, returned.join(QLatin1String(", ")));
        // The same record again after a save whose answer the lost connection took: stored
        // already when that save was committed, so that it is neither doubled nor lost.
        if (m_unsureInsert) {
            if (m_conn->committed(m_unsureInsert->transaction) &&
                sameRecord(m_unsureInsert->row, row)) {
                row = m_unsureInsert->row;
                return std::exchange(m_unsureInsert, std::nullopt)->id;
            }
            m_unsureInsert.reset();
        }
        Row stored = row;
        qint64 id = 0;
        try {
            m_conn->transaction([&] {
                const pg::Result r = m_conn->run(insert, params);
                for (std::size_t n = 0; n < numbered.size(); ++n)
                    stored[numbered[n]] = r.number(0, int(n) + 1);
                id = r.number(0, 0);
            });
        } catch (const EDatabaseError&) {
            if (const auto& unsure = m_conn->unsureCommit())
                m_unsureInsert = UnsureInsert{*unsure, id, stored};
            throw;
        }
        row = std::move(stored);
        return id;
    }

    void updateRow(qint64 id, const Row& original, const Row& changed) override {
        // The same edit again after one whose answer the lost connection took: when that one
        // was committed, the record holds what it wrote, which this edit then starts from.
        if (m_unsureUpdate) {
            if (m_unsureUpdate->id == id && sameRecord(m_unsureUpdate->original, original) &&
                m_conn->committed(m_unsureUpdate->transaction)) {
                const Row written = std::exchange(m_unsureUpdate, std::nullopt)->changed;
                updateRow(id, written, changed);
                return;
            }
            m_unsureUpdate.reset();
        }
        QStringList sets;
        pg::Params params;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].kind == FieldKind::AutoInc || sameValue(original[i], changed[i]))
                continue;
            params.push_back(pg::param(changed[i]));
            sets << QStringLiteral("%1 = $%2").arg(column(i)).arg(params.size());
        }
        if (sets.isEmpty()) return;
        params.push_back(pg::param(id));
        const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $%4")
                                   .arg(table(), sets.join(QLatin1String(", ")), rowId())
                                   .arg(params.size());
        std::vector<int> every(m_fields.size());
        for (std::size_t i = 0; i < every.size(); ++i) every[i] = int(i);
        const QString lock = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1 FOR UPDATE")
                                 .arg(selectList(every), table(), rowId());
        try {
            m_conn->transaction([&] {
                const pg::Result r = m_conn->run(lock, {pg::param(id)});
                bool same = r.rows() == 1;
                Cursor stored(r, every, m_fields);
                for (std::size_t i = 0; same && i < m_fields.size(); ++i)
                    same = stillStored(stored.value(int(i)), original[i]);
                if (!same)
                    throw m_conn->error(
                        r.rows() == 1 ? QStringLiteral("Couldn't perform the edit because another "
                                                       "user changed the record")
                                      : QStringLiteral("Couldn't perform the edit because another "
                                                       "user deleted the record"));
                m_conn->run(update, params);
            });
        } catch (const EDatabaseError&) {
            if (const auto& unsure = m_conn->unsureCommit())
                m_unsureUpdate = UnsureUpdate{*unsure, id, original, changed};
            throw;
        }
    }

    // Makes no comparison with the record as it was read, and an id that is already gone deletes
    // nothing and raises no error.
    void deleteRow(qint64 id) override {
        m_conn->run(QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(table(), rowId()),
                    {pg::param(id)});
    }

    int changeSocket() override {
        watch();
        return m_watch == Watch::Notices ? PQsocket(m_conn->handle()) : -1;
    }

    bool othersChanged() override {
        watch();
        // A lost connection is made again by the user's next operation, not by a timer: on a
        // network that is gone, making it may take as long as the connect timeout.
        if (!connected()) return false;
        if (m_watch == Watch::Notices) {
            pg_conn* c = m_conn->handle();
            if (PQbackendPID(c) != m_listener) {  // made again: what came meanwhile is unknown
                listen();
                return true;
            }
            if (PQconsumeInput(c) != 1) return false;
            bool seen = false;
            while (PGnotify* n = PQnotifies(c)) {
                if (n->be_pid != m_listener) {  // not this connection's own writes
                    seen = true;
                    m_readWhole |= std::strcmp(n->extra, "TRUNCATE") == 0;
                }
                PQfreemem(n);
            }
            return seen;
        }
        if (m_watch != Watch::Polled || (m_polled.isValid() && m_polled.elapsed() < kPollMs))
            return false;
        m_polled.start();
        const qint64 last = *changeMark();
        return std::exchange(m_lastPolled, last) != last;
    }

    std::optional<qint64> changeMark() override {
        if (!historyByRowId()) return std::nullopt;
        m_skipped.clear();
        m_filled.clear();
        const qint64 last =
            m_conn
                ->run(
                    QStringLiteral("SELECT coalesce(max(\"ChangeId\"), 0) FROM %1").arg(history()))
                .number(0, 0);
        // The numbers missing among the last ones may be changes still to commit.
        const pg::Result r =
            m_conn->run(QStringLiteral("SELECT \"ChangeId\" FROM %1 WHERE \"ChangeId\" > $1 ORDER "
                                       "BY \"ChangeId\"")
                            .arg(history()),
                        {pg::param(last - kRecentChanges)});
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        qint64 next = std::max<qint64>(1, last - kRecentChanges + 1);
        for (int i = 0; i < r.rows(); ++i) {
            const qint64 change = r.number(i, 0);
            if (change > next) skip(next, change - 1, now);
            next = change + 1;
        }
        return last;
    }

    std::optional<std::vector<qint64>> changedSince(qint64& mark, std::size_t limit) override {
        if (!historyByRowId() || std::exchange(m_readWhole, false)) return std::nullopt;
        if (!connected())  // as in othersChanged(): the next look tries again
            throw m_conn->error(QStringLiteral("The connection to the server was lost"));
        // A change is numbered when it is made and seen when it commits: with several writers
        // a number can show after a larger one. The numbers skipped over are asked for again
        // for a while; a rolled back change never fills its number.
        // The late numbers handed out last time are filled once the caller took them in, which
        // it did when it asks from the mark it was given then.
        if (mark == m_filledAt)
            for (qint64 change : m_filled) fill(change);
        m_filled.clear();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::erase_if(m_skipped,
                      [now](const auto& s) { return now - s.second.since > kSkippedMs; });
        std::vector<qint64> ids;
        const auto kod = [&ids](const pg::Result& r, int i) {
            if (!r.isNull(i, 1)) ids.push_back(r.number(i, 1));
        };
        const pg::Result r = m_conn->run(
            QStringLiteral("SELECT \"ChangeId\", \"Kod\" FROM %1 WHERE \"ChangeId\" > $1 "
                           "ORDER BY \"ChangeId\" LIMIT $2")
                .arg(history()),
            {pg::param(mark), pg::param(qint64(limit) + 1)});
        std::size_t rows = std::size_t(r.rows());
        if (!m_skipped.empty() && rows <= limit) {
            QByteArray firsts = "{", lasts = "{";
            for (const auto& [first, s] : m_skipped) {
                if (firsts.size() > 1) firsts += ',', lasts += ',';
                firsts += QByteArray::number(first);
                lasts += QByteArray::number(s.last);
            }
            const pg::Result late = m_conn->run(
                QStringLiteral("SELECT h.\"ChangeId\", h.\"Kod\" FROM unnest($1::bigint[], "
                               "$2::bigint[]) AS s(first, last) JOIN %1 h ON h.\"ChangeId\" "
                               "BETWEEN s.first AND s.last LIMIT $3")
                    .arg(history()),
                {firsts + '}', lasts + '}', pg::param(qint64(limit) + 1)});
            rows += std::size_t(late.rows());
            if (rows > limit) return std::nullopt;
            for (int i = 0; i < late.rows(); ++i) {
                m_filled.push_back(late.number(i, 0));
                kod(late, i);
            }
        }
        if (rows > limit) return std::nullopt;
        qint64 next = mark + 1;  // the number expected next
        for (int i = 0; i < r.rows(); ++i) {
            const qint64 change = r.number(i, 0);
            if (change > next) skip(next, change - 1, now);
            next = change + 1;
            kod(r, i);
        }
        mark = next - 1;
        m_filledAt = mark;
        sortRowIds(ids);
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }

private:
    QString history() const { return pg::quoted(history::tableName(m_layout.table)); }
    bool connected() const { return PQstatus(m_conn->handle()) == CONNECTION_OK; }

    // Keeps the numbers first to last as skipped over; the oldest go beyond kMostSkipped runs.
    void skip(qint64 first, qint64 last, qint64 now) {
        m_skipped[first] = {last, now};
        while (m_skipped.size() > kMostSkipped)
            m_skipped.erase(std::min_element(
                m_skipped.begin(), m_skipped.end(),
                [](const auto& a, const auto& b) { return a.second.since < b.second.since; }));
    }

    // A number skipped over has come: it is asked for no more.
    void fill(qint64 change) {
        auto it = m_skipped.upper_bound(change);
        if (it == m_skipped.begin() || change > std::prev(it)->second.last) return;
        --it;
        const qint64 first = it->first;
        const Skipped s = it->second;
        m_skipped.erase(it);
        if (first < change) m_skipped[first] = {change - 1, s.since};
        if (change < s.last) m_skipped[change + 1] = {s.last, s.since};
    }

    // Whether the table keeps a history whose Kod is the row id.
    bool historyByRowId() {
        if (!m_historyByRowId) {
            m_historyByRowId =
                m_layout.rowId.compare(QLatin1String("Kod"), Qt::CaseInsensitive) == 0 &&
                !m_conn->run(QStringLiteral("SELECT to_regclass($1)"), {history().toUtf8()})
                     .isNull(0, 0);
        }
        return *m_historyByRowId;
    }

    // Picks, at the first ask, how others' changes are learnt: the table's notices, else
    // polling its history, else not at all.
    void watch() {
        if (m_watch != Watch::Unknown) return;
        if (pg::ensureNotices(*m_conn, m_layout.table)) {
            listen();
            m_watch = Watch::Notices;
        } else {
            m_watch = historyByRowId() ? Watch::Polled : Watch::None;
        }
    }

    void listen() {
        m_conn->exec(
            QStringLiteral("LISTEN %1").arg(pg::quoted(pg::changeChannel(m_layout.table))));
        m_listener = PQbackendPID(m_conn->handle());
    }

    std::optional<bool> m_historyByRowId;  // known at the first ask
    enum class Watch { Unknown, Notices, Polled, None };
    Watch m_watch = Watch::Unknown;
    int m_listener = 0;  // the server process that listens for the notices
    QElapsedTimer m_polled;
    qint64 m_lastPolled = -1;
    bool m_readWhole = false;  // a TRUNCATE came, which the history does not tell of
    // Change numbers skipped over: by the first of a run, its last and when it was skipped.
    struct Skipped {
        qint64 last;
        qint64 since;
    };
    std::map<qint64, Skipped> m_skipped;
    std::vector<qint64> m_filled;  // late numbers handed out by the last changedSince()
    qint64 m_filledAt = -1;        // the mark it gave

    // Whether two records have the same values, but for their numbers.
    bool sameRecord(const Row& a, const Row& b) const {
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].kind != FieldKind::AutoInc && !sameValue(a[i], b[i])) return false;
        return true;
    }

    // A record whose save lost its connection while being committed.
    struct UnsureInsert {
        QByteArray transaction;
        qint64 id;
        Row row;  // as stored, numbered
    };
    std::optional<UnsureInsert> m_unsureInsert;
    // An edit whose connection was lost while it was being committed.
    struct UnsureUpdate {
        QByteArray transaction;
        qint64 id;
        Row original, changed;
    };
    std::optional<UnsureUpdate> m_unsureUpdate;

    QString table() const { return pg::quoted(m_layout.table); }
    QString rowId() const { return pg::quoted(m_layout.rowId); }
    QString column(std::size_t field) const { return pg::quoted(m_layout.columns[field]); }
    QString keyOf(int field) const {
        return pg::keyExpression(m_layout.columns[std::size_t(field)]);
    }

    // The row id, then the fields.
    QString selectList(std::span<const int> fields) const {
        // The row id must stay first: Cursor and scan() read it from column 0.
        QStringList names{rowId()};
        for (int f : fields) names << column(std::size_t(f));
        return names.join(QLatin1String(", "));
    }

    // Hands out the rows of r; false when the sink stopped.
    bool handOut(const pg::Result& r, std::span<const int> fields, const RecordSink& sink) const {
        // One cursor is moved from row to row, so a sink must copy what it needs before it
        // returns.
        Cursor cursor(r, fields, m_fields);
        for (int i = 0; i < r.rows(); ++i) {
            cursor.setRow(i);
            if (!sink(cursor)) return false;
        }
        return true;
    }

    // The condition on the field's folded key that findFolded() means; params get its values.
    QString keyRange(int field, const QString& folded, bool prefix, pg::Params& params) const {
        const QString key = keyOf(field);
        const QString end = prefix ? prefixEnd(folded) : QString();
        QString where =
            prefix ? QStringLiteral("%1 >= $1").arg(key) : QStringLiteral("%1 = $1").arg(key);
        params.push_back(folded.toUtf8());
        if (!end.isEmpty()) {
            where += QStringLiteral(" AND %1 < $2").arg(key);
            params.push_back(end.toUtf8());
        }
        return where;
    }

    // Ends readFolded()'s cursor; a connection lost meanwhile has ended it already.
    void closeFolded() noexcept {
        try {
            m_conn->run(QStringLiteral("CLOSE tovek_folded"));
        } catch (...) {
        }
    }

    std::unique_ptr<pg::Connection> m_conn;
    FieldDefs m_fields;
    pg::Layout m_layout;
    bool m_heldSnapshot = false;  // made by snapshot(): every statement in its one transaction
};

}  // namespace

// The layout is read once, before the store exists, and kept for its lifetime; later changes to
// the table's columns or indexes are not noticed until it is opened again. If inspect() throws,
// the connection is released with its pointer.
std::unique_ptr<Store> open(const QString& conninfo, const QString& table, const FieldDefs& fields,
                            const QString& component) {
    auto c = std::make_unique<pg::Connection>(conninfo, component, table);
    const pg::Layout layout = pg::inspect(*c, table, fields);
    return std::make_unique<PgStore>(std::move(c), fields, layout);
}

// The snapshot's connection reads the table's columns too: one connection where open() and
// snapshot() make two.
std::unique_ptr<Store> openSnapshot(const QString& conninfo, const QString& table,
                                    const FieldDefs& fields, const QString& component) {
    auto c = std::make_unique<pg::Connection>(conninfo, component, table);
    c->holdSnapshot();
    return openSnapshot(std::move(c), table, fields);
}

std::unique_ptr<Store> openSnapshot(std::unique_ptr<pg::Connection> held, const QString& table,
                                    const FieldDefs& fields) {
    const pg::Layout layout = pg::inspect(*held, table, fields);
    return std::make_unique<PgStore>(std::move(held), fields, layout, true);
}

}  // namespace pgstore
