#pragma once

#include "Store.h"

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The records a lookup through a key's index finds, held in memory to be handed out in row-id
// order. The index gives them in key order; sorting their row ids here costs a fraction of what
// the statement's own sort of whole result rows costs. Each record holds its row id and at most
// one stored value, the one the index holds.
class HeldRows {
public:
    enum class Kind : char { Null, Integer, Float, Text, Blob };

    // A record and its value: its kind, its text as the file gives it (empty for null) and, for
    // a float, its number, which the text does not give back exactly.
    void add(qint64 id, Kind kind, std::string_view text, double real = 0);
    // About the memory the records take once they are sorted.
    std::size_t bytes() const;
    // Makes room for about that many records taking that much memory.
    void reserve(std::size_t records, std::size_t bytes);

    // Hands out every record in ascending row-id order; false when the sink stopped it.
    // columns: per field asked for, 0 for the row id and 1 for the value held.
    bool handOut(const std::vector<int>& columns, const RecordSink& sink);

private:
    std::vector<qint64> m_ids;        // in the order added
    std::vector<std::uint32_t> m_at;  // per record, where its value starts in m_values
    std::string m_values;             // per record: kind, length, text, and a float's number
};
