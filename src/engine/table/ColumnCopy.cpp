#include "ColumnCopy.h"

#include <algorithm>
#include <numeric>

void ColumnCopy::load(Store& store, int field) {
    struct Entry {
        qint64 id;
        std::uint32_t offset;
        std::uint16_t length;
    };
    std::vector<Entry> entries;
    std::u16string text;
    store.readField(field, [&](qint64 id, const char* utf8, int size, bool isNull) {
        Entry e{id, std::uint32_t(text.size()), kNull};
        if (!isNull) {
            const QString s = QString::fromUtf8(utf8, size);
            if (s.size() < kNotHeld && text.size() + std::size_t(s.size()) < 0xFFFFFFFFu) {
                text.append(reinterpret_cast<const char16_t*>(s.constData()),
                            std::size_t(s.size()));
                e.length = std::uint16_t(s.size());
            } else {
                e.length = kNotHeld;
            }
        }
        entries.push_back(e);
    });
    if (!std::is_sorted(entries.begin(), entries.end(),
                        [](const Entry& a, const Entry& b) { return a.id < b.id; }))
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.id < b.id; });
    m_ids.resize(entries.size());
    m_offset.resize(entries.size());
    m_length.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        m_ids[i] = entries[i].id;
        m_offset[i] = entries[i].offset;
        m_length[i] = entries[i].length;
    }
    m_text = std::move(text);
    m_hint = 0;
}

std::size_t ColumnCopy::position(qint64 id) const {
    const std::size_t n = m_ids.size();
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
    if (at == m_ids.size() || m_length[at] == kNotHeld) return false;
    *value = m_length[at] == kNull
                 ? QVariant()
                 : QVariant(QString(reinterpret_cast<const QChar*>(m_text.data() + m_offset[at]),
                                    m_length[at]));
    return true;
}

void ColumnCopy::store(std::size_t at, const QVariant& value) {
    m_length[at] = kNull;
    if (value.isNull()) return;
    const QString s = value.toString();
    if (value.typeId() != QMetaType::QString || s.size() >= kNotHeld ||
        m_text.size() + std::size_t(s.size()) >= 0xFFFFFFFFu) {
        m_length[at] = kNotHeld;
        return;
    }
    m_offset[at] = std::uint32_t(m_text.size());
    m_length[at] = std::uint16_t(s.size());
    m_text.append(reinterpret_cast<const char16_t*>(s.constData()), std::size_t(s.size()));
}

void ColumnCopy::set(qint64 id, const QVariant& value) {
    std::size_t at = position(id);
    if (at == m_ids.size()) {
        const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        at = std::size_t(it - m_ids.begin());
        m_ids.insert(it, id);
        m_offset.insert(m_offset.begin() + std::ptrdiff_t(at), 0);
        m_length.insert(m_length.begin() + std::ptrdiff_t(at), kNull);
        m_hint = at;
    }
    store(at, value);
}
