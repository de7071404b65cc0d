#include "Table.h"

#include "Alias.h"
#include "DateFormat.h"
#include "FieldValue.h"
#include "RowIds.h"
#include "TableFile.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kReadAhead = 64;        // records read from the file at once
constexpr int kCacheLimit = 1 << 14;  // records kept before the cache starts again
constexpr int kWalkBlock = 1024;      // records a long walk reads at once

// The display text of a stored date in the short date format; false when it is no valid date
// (it then shows as it is).
bool dateDisplayText(const char* text, std::size_t size, std::string& out) {
    char shown[10];
    if (!dateformat::isoToShort(text, size, shown)) return false;
    out.assign(shown, 10);
    return true;
}

void eraseId(std::vector<qint64>& ids, qint64 id) {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it != ids.end() && *it == id) ids.erase(it);
}

}  // namespace

// Reads the folded keys of every search field on a thread of its own, from a second connection
// that sees the file as it was when the table opened.
class Table::KeyLoader {
public:
    KeyLoader(std::unique_ptr<Store> snapshot, const FieldDefs& fields)
        : m_slots(fields.size()), m_store(std::move(snapshot)) {
        std::vector<int> wanted;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].searchKey && m_store->hasFoldedKey(int(i))) wanted.push_back(int(i));
        m_worker = std::thread([this, wanted] {
            try {
                for (int field : wanted) {
                    if (m_stop) return;
                    auto keys = std::make_unique<FoldedKeys>(FoldedKeys::load(*m_store, field));
                    m_slots[std::size_t(field)].store(keys.release(), std::memory_order_release);
                }
            } catch (const std::exception&) {
                // The filters go on using the file's own index.
            }
            m_store.reset();
        });
    }
    ~KeyLoader() {
        m_stop = true;
        wait();
        for (auto& slot : m_slots) delete slot.load();
    }
    const FoldedKeys* ready(int field) const {
        return m_slots[std::size_t(field)].load(std::memory_order_acquire);
    }
    void wait() {
        if (m_worker.joinable()) m_worker.join();
    }

private:
    std::vector<std::atomic<FoldedKeys*>> m_slots;
    std::unique_ptr<Store> m_store;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

Table::Table(const FieldDefs& fields, QObject* parent) : QObject(parent), m_defs(fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, int(i), fields[i]));
}

Table::~Table() = default;

EDatabaseError Table::error(const QString& message) const {
    return EDatabaseError::about(objectName(), message);
}

void Table::checkActive() const {
    if (!active()) throw error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Table::setDatabaseName(const QString& name) {
    if (active()) throw error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_databaseName = name;
}

void Table::setTableName(const QString& name) {
    if (active()) throw error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_tableName = name;
}

QString Table::fileName() const {
    return m_store ? m_store->fileName() : QString();
}

Field* Table::findField(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field* Table::fieldByName(const QString& name) const {
    if (Field* f = findField(name)) return f;
    throw error(QStringLiteral("Field '%1' not found").arg(name));
}

int Table::currentRow() const {
    return m_state == State::Insert ? m_insertRow : m_cursor;
}

// ---- open and close

void Table::open() {
    if (active()) return;
    if (m_tableName.isEmpty()) throw error(QStringLiteral("Missing table name"));
    const QString directory = alias::resolve(m_databaseName, objectName());
    const QString path = tablefile::findFile(directory, m_tableName);
    std::unique_ptr<Store> store = tablefile::open(path, m_defs, objectName());
    std::vector<qint64> all = store->rowIds();
    m_store = std::move(store);
    m_all = std::move(all);
    m_copies.clear();
    m_copies.resize(m_defs.size());
    m_state = State::Browse;
    try {
        rebuildView();
    } catch (...) {
        m_store.reset();
        m_all.clear();
        m_state = State::Inactive;
        throw;
    }
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    startKeyLoader(path);
    emitAll();
}

void Table::startKeyLoader(const QString& path) {
    m_keys.reset();
    m_written.clear();
    if (!m_ignoreCase) return;  // the keys serve filters that ignore case
    bool anyKey = false;
    for (std::size_t i = 0; i < m_defs.size(); ++i)
        anyKey |= m_defs[i].searchKey && m_store->hasFoldedKey(int(i));
    if (!anyKey) return;
    try {
        std::unique_ptr<Store> snapshot = tablefile::open(path, m_defs, objectName());
        snapshot->holdSnapshot();
        m_keys = std::make_unique<KeyLoader>(std::move(snapshot), m_defs);
    } catch (const EDatabaseError&) {
        // Without the keys in memory the filters use the file's index.
    }
}

void Table::waitForKeys() {
    if (m_keys) m_keys->wait();
}

void Table::noteWritten(qint64 id, const Row* row) {
    if (!m_keys) return;
    if (row)
        m_written[id] = *row;
    else
        m_written[id] = std::nullopt;
}

void Table::close() {
    if (!active()) return;
    m_keys.reset();
    m_written.clear();
    m_store.reset();
    m_state = State::Inactive;
    m_all.clear();
    m_view.clear();
    m_cache.clear();
    m_walk = WalkBlock();
    m_copies.clear();
    m_buffer.clear();
    m_original.clear();
    m_cursor = m_insertRow = -1;
    m_modified = false;
    m_bof = m_eof = true;
    emitAll();
}

void Table::refresh() {
    checkActive();
    settle();
    const qint64 current = m_cursor >= 0 ? m_view[m_cursor] : 0;
    m_all = m_store->rowIds();
    m_cache.clear();
    m_copies.clear();
    m_copies.resize(m_defs.size());
    startKeyLoader(m_store->fileName());
    rebuildView();
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), current);
    m_cursor =
        m_view.empty() ? -1 : int(std::min<std::ptrdiff_t>(it - m_view.begin(), m_view.size() - 1));
    emitAll();
}

// ---- editing

void Table::startInsert(int row) {
    m_buffer.assign(m_defs.size(), QVariant());
    m_original.clear();
    m_modified = false;
    m_insertRow = row;
    m_state = State::Insert;
    m_bof = m_eof = false;
    emitAll();
}

void Table::append() {
    checkActive();
    settle();
    startInsert(recordCount());
}

void Table::insert() {
    checkActive();
    settle();
    startInsert(std::max(m_cursor, 0));
}

void Table::edit() {
    checkActive();
    if (editing()) return;
    if (m_view.empty()) {
        startInsert(0);
        return;
    }
    const Row* row = rowAt(m_cursor);
    if (!row)
        throw error(
            QStringLiteral("Couldn't perform the edit because another user deleted the record"));
    m_original = *row;
    m_buffer = m_original;
    m_modified = false;
    m_state = State::Edit;
    if (!controlsDisabled()) emit stateChanged();
}

void Table::post() {
    checkActive();
    if (!editing()) throw error(QStringLiteral("Dataset not in edit or insert mode"));
    updateRecord();
    if (m_state == State::Edit) {
        const qint64 id = m_view[m_cursor];
        try {
            m_store->updateRow(id, m_original, m_buffer);
        } catch (const EDatabaseError&) {
            // Another program changed or deleted the record: what was read of it is stale. From
            // the next read on the record shows as stored, and a new edit starts from that.
            m_cache.remove(id);
            m_walk = WalkBlock();
            throw;
        }
        remember(id, m_buffer);
        noteWritten(id, &m_buffer);
    } else {
        Row row = m_buffer;
        const qint64 id = m_store->insertRow(row);
        remember(id, row);
        noteWritten(id, &row);
        m_view.insert(m_view.begin() + m_insertRow, id);
        m_walk = WalkBlock();  // the rows after it moved
        if (m_all.empty() || id > m_all.back())
            m_all.push_back(id);
        else
            m_all.insert(std::lower_bound(m_all.begin(), m_all.end(), id), id);
        m_cursor = m_insertRow;
        m_insertRow = -1;
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    if (!controlsDisabled()) {
        emit stateChanged();
        emit recordChanged(-1);
    }
}

void Table::cancel() {
    if (!editing()) return;
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_insertRow = -1;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    if (wasInsert) {
        emitAll();
    } else if (!controlsDisabled()) {
        emit stateChanged();
        emit recordChanged(-1);
    }
}

void Table::deleteRecord() {
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const qint64 id = m_view[m_cursor];
    m_store->deleteRow(id);
    noteWritten(id, nullptr);
    m_view.erase(m_view.begin() + m_cursor);
    m_walk = WalkBlock();
    eraseId(m_all, id);
    m_cache.remove(id);
    remember(id, Row(m_defs.size()));
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    m_cursor = std::min(m_cursor, recordCount() - 1);
    m_bof = m_eof = m_view.empty();
    emitAll();
}

void Table::addPendingTextHandler(const QObject* owner, std::function<void()> handler) {
    m_pendingText.emplace_back(owner, std::move(handler));
}

void Table::removePendingTextHandlers(const QObject* owner) {
    std::erase_if(m_pendingText, [owner](const auto& h) { return h.first == owner; });
}

void Table::updateRecord() {
    const auto handlers = m_pendingText;  // a handler may unregister
    for (const auto& h : handlers) h.second();
}

void Table::settle() {
    if (!editing()) return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

QVariant Table::currentValue(int field) const {
    if (editing()) return m_buffer[field];
    if (m_cursor < 0) return {};
    if (const ColumnCopy* copy = walkCopy(field)) {
        QVariant value;
        if (copy->find(m_view[m_cursor], &value)) return value;
    }
    if (controlsDisabled()) return walkValue(m_cursor, field);
    const Row* row = rowAt(m_cursor);
    return row ? (*row)[field] : QVariant();
}

QString Table::currentDisplayText(int field) const {
    // The quick way of long walks: a search field's text straight from its compact copy.
    if (!editing() && m_cursor >= 0)
        if (const ColumnCopy* copy = walkCopy(field)) {
            QString text;
            if (copy->findText(m_view[m_cursor], &text)) return text;
        }
    return fieldvalue::displayText(m_defs[field], currentValue(field));
}

// The compact copy a long walk reads the field from, made at its first use; nullptr when the
// field is read from whole records.
const ColumnCopy* Table::walkCopy(int field) const {
    if (!controlsDisabled() || !m_defs[field].searchKey) return nullptr;
    std::unique_ptr<ColumnCopy>& copy = m_copies[field];
    if (!copy) {
        copy = std::make_unique<ColumnCopy>();
        copy->load(*m_store, field);
    }
    return copy.get();
}

void Table::setCurrentValue(int field, const QVariant& value) {
    if (!active()) checkActive();
    if (!editing()) throw error(QStringLiteral("Dataset not in edit or insert mode"));
    if (m_defs[field].kind == FieldKind::AutoInc)
        throw error(QStringLiteral("Field '%1' cannot be modified").arg(m_defs[field].name));
    m_buffer[field] = value;
    m_modified = true;
    if (!controlsDisabled()) emit recordChanged(field);
}

// ---- moving

void Table::first() {
    checkActive();
    settle();
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    emitMoved();
}

void Table::last() {
    checkActive();
    settle();
    m_cursor = recordCount() - 1;
    m_eof = true;
    m_bof = m_view.empty();
    emitMoved();
}

void Table::next() {
    checkActive();
    settle();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_cursor >= recordCount() - 1) {
        const bool changed = m_bof || !m_eof;
        m_bof = false;
        m_eof = true;
        if (changed) emitMoved();  // the flags changed: bound bars follow
        return;
    }
    m_bof = false;
    ++m_cursor;
    m_eof = false;
    emitMoved();
}

void Table::prior() {
    checkActive();
    settle();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_cursor <= 0) {
        const bool changed = m_eof || !m_bof;
        m_eof = false;
        m_bof = true;
        if (changed) emitMoved();
        return;
    }
    m_eof = false;
    --m_cursor;
    m_bof = false;
    emitMoved();
}

void Table::moveToRow(int row) {
    checkActive();
    if (row == currentRow()) return;
    // A new record that was never typed into vanishes on the move, and the rows after it close up.
    if (m_state == State::Insert && !m_modified && row > m_insertRow) --row;
    settle();
    if (m_view.empty()) return;
    row = std::clamp(row, 0, recordCount() - 1);
    if (row == m_cursor) return;
    m_cursor = row;
    m_bof = m_eof = false;
    emitMoved();
}

// ---- filter

void Table::setFilter(const QString& text) {
    std::optional<Filter> parsed = Filter::parse(text, m_defs, objectName());
    if (active()) settle();
    if (!active() || !m_filtered) {
        m_filterText = text;
        m_filter = std::move(parsed);
        return;
    }
    std::optional<Filter> previous = std::exchange(m_filter, std::move(parsed));
    try {
        rebuildView();
    } catch (...) {
        m_filter = std::move(previous);
        throw;
    }
    m_filterText = text;
    first();
    if (!controlsDisabled()) emit viewChanged();
}

void Table::setFiltered(bool on) {
    if (!active()) {
        m_filtered = on;
        return;
    }
    settle();
    const bool was = std::exchange(m_filtered, on);
    try {
        rebuildView();  // also when it was on: the filter applies anew
    } catch (...) {
        m_filtered = was;
        throw;
    }
    first();
    if (!controlsDisabled()) emit viewChanged();
}

void Table::rebuildView() {
    m_cache.clear();
    m_walk = WalkBlock();
    if (!m_filtered || !m_filter) {
        m_view = m_all;
        return;
    }
    const Filter& f = *m_filter;
    if (m_ignoreCase && !f.constant.isEmpty() && m_store->hasFoldedKey(f.field)) {
        const FoldedKeys* keys = m_keys ? m_keys->ready(f.field) : nullptr;
        if (!keys) {
            m_view = m_store->findFolded(f.field, f.foldedConstant, f.prefix);
            return;
        }
        std::vector<qint64> ids = keys->find(f.foldedUtf8, f.prefix);
        if (!m_written.empty()) {
            // What this table wrote since the keys were read counts as it is now.
            std::erase_if(ids, [this](qint64 id) { return m_written.count(id) != 0; });
            std::string scratch;
            for (const auto& [id, row] : m_written) {
                if (!row || (*row)[f.field].isNull()) continue;
                const QByteArray text =
                    fieldvalue::displayText(m_defs[f.field], (*row)[f.field]).toUtf8();
                if (f.matchesUtf8(text.constData(), std::size_t(text.size()), true, scratch))
                    ids.push_back(id);
            }
        }
        sortRowIds(ids);
        m_view = std::move(ids);
        return;
    }
    const FieldDef& def = m_defs[f.field];
    std::vector<qint64> view;
    if (def.kind == FieldKind::String || def.kind == FieldKind::Date) {
        // Compared on the UTF-8 text as the file gives it, without a QString per record.
        std::string scratch;
        std::string dateText;
        m_store->readField(f.field, [&](qint64 id, const char* text, int size, bool) {
            if (def.kind == FieldKind::Date && dateDisplayText(text, std::size_t(size), dateText)) {
                text = dateText.data();
                size = int(dateText.size());
            }
            if (f.matchesUtf8(text, std::size_t(size), m_ignoreCase, scratch)) view.push_back(id);
        });
        sortRowIds(view);
    } else {
        m_store->scanField(f.field, [&](qint64 id, const QVariant& value) {
            if (f.matches(fieldvalue::displayText(def, value), m_ignoreCase)) view.push_back(id);
        });
    }
    m_view = std::move(view);
}

// ---- reading rows

const Row* Table::rowAt(int viewIndex) const {
    const qint64 id = m_view[viewIndex];
    auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd()) return &it.value();
    if (m_cache.size() > kCacheLimit) m_cache.clear();
    // Read ahead in the direction of a walk: the records that follow are likely next.
    const int end = std::min<int>(viewIndex + kReadAhead, recordCount());
    std::vector<qint64> ids;
    ids.reserve(end - viewIndex);
    for (int i = viewIndex; i < end; ++i)
        if (i == viewIndex || !m_cache.contains(m_view[i])) ids.push_back(m_view[i]);
    std::sort(ids.begin(), ids.end());
    m_store->readRows(ids, [this](qint64 rowId, Row&& row) { cacheRow(rowId, std::move(row)); });
    it = m_cache.constFind(id);
    return it != m_cache.constEnd() ? &it.value() : nullptr;
}

void Table::cacheRow(qint64 id, Row&& row) const {
    m_cache.insert(id, std::move(row));
}

void Table::remember(qint64 id, const Row& row) {
    m_cache.insert(id, row);
    for (std::size_t i = 0; i < m_copies.size(); ++i)
        if (m_copies[i]) m_copies[i]->set(id, row[i]);
}

QString Table::displayText(int row, int field) const {
    if (!active() || row < 0 || row >= rowCount()) return {};
    const FieldDef& def = m_defs[field];
    if (m_state == State::Insert) {
        if (row == m_insertRow) return fieldvalue::displayText(def, m_buffer[field]);
        if (row > m_insertRow) --row;
    } else if (m_state == State::Edit && row == m_cursor) {
        return fieldvalue::displayText(def, m_buffer[field]);
    }
    if (controlsDisabled()) return fieldvalue::displayText(def, walkValue(row, field));
    const Row* r = rowAt(row);
    return r ? fieldvalue::displayText(def, (*r)[field]) : QString();
}

// The field of a record of the view during a long walk. The block holding the record is read
// with every field the walk has asked for so far; a field not yet among them reads the block
// again with it.
QVariant Table::walkValue(int viewIndex, int field) const {
    WalkBlock& w = m_walk;
    if (w.column.size() != m_defs.size()) w.column.assign(m_defs.size(), -1);
    const bool inBlock = viewIndex >= w.first && viewIndex < w.first + w.count;
    if (!inBlock || w.column[field] < 0) {
        if (w.column[field] < 0) {
            w.column[field] = int(w.fields.size());
            w.fields.push_back(field);
        }
        if (!inBlock) w.first = viewIndex - viewIndex % kWalkBlock;
        w.count = std::min(kWalkBlock, recordCount() - w.first);
        std::vector<qint64> ids(m_view.begin() + w.first, m_view.begin() + w.first + w.count);
        std::vector<int> order(ids.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        if (!std::is_sorted(ids.begin(), ids.end()))  // a record inserted mid-view
            std::sort(order.begin(), order.end(), [&](int a, int b) { return ids[a] < ids[b]; });
        std::vector<qint64> sorted(ids.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = ids[order[i]];
        const std::size_t n = w.fields.size();
        w.values.resize(std::size_t(w.count) * n);
        w.present.assign(std::size_t(w.count), false);
        std::size_t at = 0;
        m_store->readFields(sorted, w.fields, [&](qint64 id, QVariant* values) {
            while (at < sorted.size() && sorted[at] < id) ++at;
            if (at == sorted.size()) return;
            const std::size_t record = std::size_t(order[at]);
            w.present[record] = true;
            std::move(values, values + n, w.values.begin() + std::ptrdiff_t(record * n));
        });
    }
    const std::size_t record = std::size_t(viewIndex - w.first);
    // A record this table wrote since the block was read comes from the cache of written rows.
    const auto cached = m_cache.constFind(m_view[viewIndex]);
    if (cached != m_cache.constEnd()) return cached.value()[field];
    return w.present[record] ? w.values[record * w.fields.size() + std::size_t(w.column[field])]
                             : QVariant();
}

// ---- notices

void Table::emitMoved() {
    if (!controlsDisabled()) emit recordMoved();
}

void Table::emitAll() {
    if (controlsDisabled()) return;
    emit stateChanged();
    emit viewChanged();
    emit recordMoved();
}

void Table::enableControls() {
    if (m_disabled > 0 && --m_disabled == 0) {
        m_walk = WalkBlock();  // the walk is over
        emit viewChanged();
    }
}
