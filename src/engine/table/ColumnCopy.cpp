/*
 * Fills, searches and updates an in-memory column of texts keyed by row id. load() scans the store
 * once and picks one of two layouts; position() hides that choice from find() and findText(), and
 * tells set() whether a record is already held. Rows hold an index into m_texts, and several rows
 * may share one, so set() appends a new text and leaves the old one in place.
 */
#include "ColumnCopy.h"

#include <algorithm>
#include <string>

void ColumnCopy::load(Store& store, int field) {
    struct Entry {
        qint64 id;
        std::uint32_t value;
    };
    std::vector<Entry> entries;
    std::vector<QString> texts;
    std::string previous;  // the store hands out equal texts one after another when it can
    const int fields[] = {field};
    store.scan(0, fields, Store::Order::Any, [&](const RecordCursor& r) {
        if (r.isNull(0)) {
            entries.push_back({r.id(), kNull});
            return true;
        }
        const std::string_view text = r.text(0);
        // Only neighbouring repeats are merged: A, A, B, A gives three texts and the indexes 0, 0,
        // 1, 2. The empty() test gives a first text that is itself empty its entry, since previous
        // starts out empty too.
        if (texts.empty() || previous != text) {
            previous.assign(text);
            texts.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        entries.push_back({r.id(), std::uint32_t(texts.size() - 1)});
        return true;
    });
    m_texts = std::move(texts);
    m_ids.clear();
    m_value.clear();
    m_hint = 0;
    if (entries.empty()) return;
    const auto [lowest, highest] = std::minmax_element(
        entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    const quint64 range = quint64(highest->id - lowest->id) + 1;
    // Ids 5, 7 and 8 span 4 places, within 2 * 3, so they are stored dense with one kAbsent gap;
    // ids 1 and 100 span 100, over 2 * 2, and go to the sorted arrays.
    m_dense = range <= 2 * quint64(entries.size());
    if (m_dense) {
        m_base = lowest->id;
        m_value.assign(std::size_t(range), kAbsent);
        for (const Entry& e : entries) m_value[std::size_t(e.id - m_base)] = e.value;
        return;
    }
    const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    if (!std::is_sorted(entries.begin(), entries.end(), byId))
        std::sort(entries.begin(), entries.end(), byId);
    m_ids.resize(entries.size());
    m_value.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        m_ids[i] = entries[i].id;
        m_value[i] = entries[i].value;
    }
}

std::size_t ColumnCopy::position(qint64 id) const {
    const std::size_t n = m_value.size();
    if (m_dense) {
        if (id < m_base || quint64(id - m_base) >= n) return n;
        const std::size_t at = std::size_t(id - m_base);
        return m_value[at] == kAbsent ? n : at;
    }
    // A hit within four entries of the last one saves the binary search. The ids ascend, so the
    // first one not below id settles it; a larger one only ends the loop, as id may lie before the
    // hint.
    for (std::size_t i = m_hint; i < n && i < m_hint + 4; ++i)
        if (m_ids[i] >= id) {
            if (m_ids[i] != id) break;
            m_hint = i;
            return i;
        }
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end() || *it != id) return n;
    m_hint = std::size_t(it - m_ids.begin());
    return m_hint;
}

bool ColumnCopy::find(qint64 id, QVariant* value) const {
    const std::size_t at = position(id);
    if (at == m_value.size()) return false;
    *value = m_value[at] == kNull ? QVariant() : QVariant(m_texts[m_value[at]]);
    return true;
}

bool ColumnCopy::findText(qint64 id, QString* text) const {
    const std::size_t at = position(id);
    if (at == m_value.size()) return false;
    *text = m_value[at] == kNull ? QString() : m_texts[m_value[at]];
    return true;
}

std::uint32_t ColumnCopy::add(const QVariant& value) {
    if (value.isNull()) return kNull;
    m_texts.push_back(value.toString());
    return std::uint32_t(m_texts.size() - 1);
}

void ColumnCopy::set(qint64 id, const QVariant& value) {
    const std::size_t at = position(id);
    if (at < m_value.size()) {
        m_value[at] = add(value);
        return;
    }
    if (m_dense) {
        if (m_value.empty()) m_base = id;
        if (id < m_base) {  // before every record held: the range grows at its front
            // With m_base 10 and id 7, three kAbsent places go in front and the new value lands in
            // place 0.
            m_value.insert(m_value.begin(), std::size_t(m_base - id), kAbsent);
            m_base = id;
        }
        const std::size_t i = std::size_t(id - m_base);
        if (i >= m_value.size()) m_value.resize(i + 1, kAbsent);
        m_value[i] = add(value);
        return;
    }
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    const std::ptrdiff_t i = it - m_ids.begin();
    // This insert invalidates the iterator, so the offset i is taken beforehand; m_ids and m_value
    // must grow at the same place to stay parallel.
    m_ids.insert(it, id);
    m_value.insert(m_value.begin() + i, add(value));
    m_hint = std::size_t(i);
}
