/*
 * Keeps a table's rows in an ordered map shared through a pointer, so stores built on the same
 * records see each other's writes at once. Reads hand the caller's sink a short-lived cursor over
 * the row in place, without copying it. Writes first convert each value to the type its field kind
 * is kept in, and an update compares the caller's earlier copy with the row before touching it.
 * Folded keys are not kept but computed from the rows on each search.
 */
#include "MemoryStore.h"

#include "EDatabaseError.h"
#include "TurkishFold.h"

#include <algorithm>

namespace {

// The fields of one row handed out by a read.
class RowCursor final : public RecordCursor {
public:
    RowCursor(qint64 id, const Row& row, std::span<const int> fields)
        : m_id(id), m_row(row), m_fields(fields) {}
    qint64 id() const override { return m_id; }
    // The index counts within the requested fields, not the table's: with fields {4, 1}, value(0)
    // reads column 4.
    QVariant value(int i) const override { return m_row[std::size_t(m_fields[std::size_t(i)])]; }
    bool isNull(int i) const override { return value(i).isNull(); }
    std::string_view text(int i) const override {
        // The view returned points into this buffer, so the next text() call on the cursor
        // invalidates it.
        m_text = value(i).toString().toUtf8();
        return std::string_view(m_text.constData(), std::size_t(m_text.size()));
    }

private:
    qint64 m_id;
    // Refers to the row in the map, so a cursor is good only during the sink call it is passed to.
    const Row& m_row;
    std::span<const int> m_fields;
    mutable QByteArray m_text;
};

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    // Types must match too: a double 5 and a qint64 5 count as different.
    return a.typeId() == b.typeId() && a == b;
}

}  // namespace

MemoryStore::MemoryStore(std::shared_ptr<MemoryRecords> records, const FieldDefs& fields,
                         const QString& component)
    : m_records(std::move(records)), m_fields(fields), m_component(component) {}

void MemoryStore::read(std::span<const qint64> ids, std::span<const int> fields,
                       const RecordSink& sink) {
    for (qint64 id : ids) {
        const auto it = m_records->rows.find(id);
        // Ids without a row are skipped, and rows come in the order of ids; a sink returning false
        // ends the read.
        if (it != m_records->rows.end() && !sink(RowCursor(id, it->second, fields))) return;
    }
}

// Any order is the stored order here.
void MemoryStore::scan(qint64 from, std::span<const int> fields, Order, const RecordSink& sink) {
    for (auto it = m_records->rows.lower_bound(from); it != m_records->rows.end(); ++it)
        if (!sink(RowCursor(it->first, it->second, fields))) return;
}

bool MemoryStore::hasFoldedKey(int field) const {
    const FieldDef& f = m_fields[std::size_t(field)];
    return f.searchKey && f.kind == FieldKind::String;
}

QString MemoryStore::foldedKey(const Row& row, int field) const {
    const QVariant& v = row[std::size_t(field)];
    return v.isNull() ? QString() : turkish::fold(v.toString());
}

std::vector<qint64> MemoryStore::findFolded(int field, const QString& folded, bool prefix) {
    std::vector<qint64> ids;
    for (const auto& [id, row] : m_records->rows) {
        // A null would fold to an empty key, which an empty prefix matches, so nulls are left out
        // first.
        if (row[std::size_t(field)].isNull()) continue;
        const QString key = foldedKey(row, field);
        if (prefix ? key.startsWith(folded) : key == folded) ids.push_back(id);
    }
    return ids;
}

void MemoryStore::scanFoldedKeys(int field,
                                 const std::function<void(std::string_view, qint64)>& sink) {
    std::vector<std::pair<QByteArray, qint64>> keys;
    for (const auto& [id, row] : m_records->rows)
        if (!row[std::size_t(field)].isNull())
            keys.emplace_back(foldedKey(row, field).toUtf8(), id);
    // Orders by the keys' UTF-8 bytes, and equal keys by id.
    std::sort(keys.begin(), keys.end());
    for (const auto& [key, id] : keys)
        sink(std::string_view(key.constData(), std::size_t(key.size())), id);
}

std::unique_ptr<Store> MemoryStore::snapshot() {
    // Copies the rows and lastId, so later writes on either side don't reach the other.
    return std::make_unique<MemoryStore>(std::make_shared<MemoryRecords>(*m_records), m_fields,
                                         m_component);
}

// A value as a table file gives it back: text and dates as text, floats as double, numbers as
// qint64.
QVariant MemoryStore::stored(int field, const QVariant& value) const {
    if (value.isNull()) return {};
    switch (m_fields[std::size_t(field)].kind) {
        case FieldKind::Float:
            return value.toDouble();
        case FieldKind::AutoInc:
            return value.toLongLong();
        default:
            return value.toString();
    }
}

qint64 MemoryStore::insertRow(Row& row) {
    const qint64 id = ++m_records->lastId;
    Row stored(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // The new id also goes into the caller's row: with lastId 7, the row gets 8.
        if (m_fields[i].kind == FieldKind::AutoInc) row[i] = id;
        stored[i] = this->stored(int(i), row[i]);
    }
    m_records->rows[id] = std::move(stored);
    return id;
}

void MemoryStore::updateRow(qint64 id, const Row& original, const Row& changed) {
    const auto it = m_records->rows.find(id);
    if (it == m_records->rows.end())
        throw EDatabaseError::about(
            m_component,
            QStringLiteral("Couldn't perform the edit because another user deleted the record"));
    // Compares every field, so original must hold values in their stored types; a differing length
    // also refuses the write.
    if (!std::equal(it->second.begin(), it->second.end(), original.begin(), original.end(),
                    sameValue))
        throw EDatabaseError::about(
            m_component,
            QStringLiteral("Couldn't perform the edit because another user changed the record"));
    // Reached only after both checks, so a refused update leaves the row unchanged. The
    // auto-increment value stays whatever changed holds.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].kind != FieldKind::AutoInc) it->second[i] = stored(int(i), changed[i]);
}

void MemoryStore::deleteRow(qint64 id) {
    // An id without a row is ignored, unlike in updateRow, which throws.
    m_records->rows.erase(id);
}
