#pragma once

#include "Store.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

// A compact copy of one text field of every record, by row id: what a long walk over the
// register (a search pass, a report) reads instead of whole records. About 14 bytes a record
// plus the text in UTF-16 (which becomes a QString without decoding), so a million surnames
// take some 30 MB.
class ColumnCopy {
public:
    // Reads the field of every record from the store.
    void load(Store& store, int field);

    // The stored value of the field in the record id; false when the copy does not hold it
    // (a record added by another program since, or a value too long to keep here).
    bool find(qint64 id, QVariant* value) const;

    // Keeps the copy in step with a record this table wrote.
    void set(qint64 id, const QVariant& value);

private:
    static constexpr std::uint16_t kNull = 0xFFFF;
    static constexpr std::uint16_t kNotHeld = 0xFFFE;

    std::size_t position(qint64 id) const;  // of id in m_ids, or m_ids.size()
    void store(std::size_t at, const QVariant& value);

    std::vector<qint64> m_ids;  // ascending
    std::vector<std::uint32_t> m_offset;
    std::vector<std::uint16_t> m_length;  // characters, or kNull / kNotHeld
    std::u16string m_text;
    mutable std::size_t m_hint = 0;  // where the last lookup ended: walks go forward
};
