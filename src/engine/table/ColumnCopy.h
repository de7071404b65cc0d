#pragma once

#include "Store.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// A compact copy of one text field of every record, by row id: what a long walk over the
// register (a search pass, a report) reads instead of whole records. Each distinct text is kept
// once (surnames, provinces and crime names repeat a great deal) and handed out as a shared
// QString, so reading a value allocates nothing. Where the row ids are dense (every other one
// or more of their range in use) a value is found by its id's place in the range: 4 bytes a row
// id of the range; otherwise 12 bytes a record; and the distinct texts.
class ColumnCopy {
public:
    // Reads the field (a text field) of every record from the store.
    void load(Store& store, int field);

    // The stored value of the field in the record id; false when the copy does not hold it
    // (a record added by another program since).
    bool find(qint64 id, QVariant* value) const;
    // The same as text: a null value gives an empty text.
    bool findText(qint64 id, QString* text) const;

    // Keeps the copy in step with a record this table wrote.
    void set(qint64 id, const QVariant& value);

private:
    static constexpr std::uint32_t kNull = 0xFFFFFFFF;
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFE;  // no record with that id, when dense

    std::size_t position(qint64 id) const;  // of id's value in m_value, or m_value.size()
    std::uint32_t add(const QVariant& value);

    bool m_dense = true;
    qint64 m_base = 0;                   // when dense: the row id of m_value[0]
    std::vector<qint64> m_ids;           // when not: the row ids, ascending
    std::vector<std::uint32_t> m_value;  // by id: index into m_texts, kNull or kAbsent
    std::vector<QString> m_texts;
    mutable std::size_t m_hint = 0;  // where the last lookup ended: walks go forward
};
