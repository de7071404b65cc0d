// A table on the database server. Every write is its own committed transaction (the server's
// synchronous commit makes it durable before the call returns). Scans read in batches of row
// ids, growing from a small first one, so that a scan stopped early has read little more than
// it handed out. An update locks and reads the record again in its transaction and compares it
// with the record as it was read, so a record that another workstation changed or deleted
// since is never overwritten.
#include "PgStore.h"

#include "PgConnection.h"
#include "PgSchema.h"
#include "RowIds.h"

#include <QStringList>

#include <algorithm>

namespace pgstore {
namespace {

// The first batch of a scan, and the largest.
constexpr int kFirstBatch = 128;
constexpr int kLargestBatch = 16384;
// The most row ids one read asks for at once.
constexpr std::size_t kReadBatch = 2048;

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
    if (isNumber(now) && isNumber(before)) return now.toDouble() == before.toDouble();
    return sameValue(now, before);
}

// Row ids in the server's array notation.
QByteArray idArray(std::span<const qint64> ids) {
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
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint& last = points.last();
        if (last < 0x10FFFF) {
            last = last + 1 == 0xD800 ? 0xE000 : last + 1;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                     points.size());
        }
        points.removeLast();
    }
    return {};
}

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
    PgStore(std::unique_ptr<pg::Connection> c, const FieldDefs& fields, const pg::Layout& layout)
        : m_conn(std::move(c)), m_fields(fields), m_layout(layout) {}

    QString fileName() const override {
        return QStringLiteral("%1 in %2").arg(m_layout.table, m_conn->place());
    }

    void read(std::span<const qint64> ids, std::span<const int> fields,
              const RecordSink& sink) override {
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ANY($1::bigint[]) ORDER BY %3")
                .arg(selectList(fields), table(), rowId());
        for (std::size_t at = 0; at < ids.size(); at += kReadBatch) {
            const auto batch = ids.subspan(at, std::min(kReadBatch, ids.size() - at));
            if (!handOut(m_conn->run(sql, {idArray(batch)}), fields, sink)) return;
        }
    }

    void scan(qint64 from, std::span<const int> fields, Order, const RecordSink& sink) override {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= $1 ORDER BY %3 LIMIT $2")
                                .arg(selectList(fields), table(), rowId());
        for (int batch = kFirstBatch;; batch = std::min(batch * 2, kLargestBatch)) {
            const pg::Result r = m_conn->run(sql, {pg::param(from), pg::param(qint64(batch))});
            if (!handOut(r, fields, sink) || r.rows() < batch) return;
            from = r.number(r.rows() - 1, 0) + 1;
        }
    }

    bool hasFoldedKey(int field) const override { return m_layout.hasKey[std::size_t(field)]; }

    std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) override {
        const QString key = keyOf(field);
        const QString end = prefix ? prefixEnd(folded) : QString();
        QString where =
            prefix ? QStringLiteral("%1 >= $1").arg(key) : QStringLiteral("%1 = $1").arg(key);
        pg::Params params{folded.toUtf8()};
        if (!end.isEmpty()) {
            where += QStringLiteral(" AND %1 < $2").arg(key);
            params.push_back(end.toUtf8());
        }
        const pg::Result r = m_conn->run(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(rowId(), table(), where), params);
        std::vector<qint64> ids;
        ids.reserve(std::size_t(r.rows()));
        for (int i = 0; i < r.rows(); ++i) ids.push_back(r.number(i, 0));
        sortRowIds(ids);
        return ids;
    }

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
        return std::make_unique<PgStore>(std::move(c), m_fields, m_layout);
    }

    qint64 count() override {
        return m_conn->run(QStringLiteral("SELECT count(*) FROM %1").arg(table())).number(0, 0);
    }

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
        const pg::Result r =
            m_conn->run(QStringLiteral("INSERT INTO %1 %2 RETURNING %3")
                            .arg(table(), into, returned.join(QLatin1String(", "))),
                        params);
        for (std::size_t n = 0; n < numbered.size(); ++n)
            row[numbered[n]] = r.number(0, int(n) + 1);
        return r.number(0, 0);
    }

    void updateRow(qint64 id, const Row& original, const Row& changed) override {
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
    }

    void deleteRow(qint64 id) override {
        m_conn->run(QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(table(), rowId()),
                    {pg::param(id)});
    }

private:
    QString table() const { return pg::quoted(m_layout.table); }
    QString rowId() const { return pg::quoted(m_layout.rowId); }
    QString column(std::size_t field) const { return pg::quoted(m_layout.columns[field]); }
    QString keyOf(int field) const {
        return pg::keyExpression(m_layout.columns[std::size_t(field)]);
    }

    // The row id, then the fields.
    QString selectList(std::span<const int> fields) const {
        QStringList names{rowId()};
        for (int f : fields) names << column(std::size_t(f));
        return names.join(QLatin1String(", "));
    }

    // Hands out the rows of r; false when the sink stopped.
    bool handOut(const pg::Result& r, std::span<const int> fields, const RecordSink& sink) const {
        Cursor cursor(r, fields, m_fields);
        for (int i = 0; i < r.rows(); ++i) {
            cursor.setRow(i);
            if (!sink(cursor)) return false;
        }
        return true;
    }

    std::unique_ptr<pg::Connection> m_conn;
    FieldDefs m_fields;
    pg::Layout m_layout;
};

}  // namespace

std::unique_ptr<Store> open(const QString& conninfo, const QString& table, const FieldDefs& fields,
                            const QString& component) {
    auto c = std::make_unique<pg::Connection>(conninfo, component, table);
    const pg::Layout layout = pg::inspect(*c, table, fields);
    return std::make_unique<PgStore>(std::move(c), fields, layout);
}

std::unique_ptr<Store> openSnapshot(std::unique_ptr<pg::Connection> held, const QString& table,
                                    const FieldDefs& fields) {
    const pg::Layout layout = pg::inspect(*held, table, fields);
    return std::make_unique<PgStore>(std::move(held), fields, layout);
}

}  // namespace pgstore
