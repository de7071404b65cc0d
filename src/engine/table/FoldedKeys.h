#pragma once

#include "Store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The folded keys of one search field held in memory, in key order: a prefix filter is two
// binary searches and a copy of row ids, a few milliseconds at a million records, where
// stepping through the file's index takes some ten times longer. Built from the file's own
// folded-key index. Each distinct key is kept once, with the run of row ids that have it
// (surnames, names and provinces repeat a great deal): about 4 bytes a record, 8 where a row id
// does not fit in 32 bits, plus the distinct keys.
class FoldedKeys {
public:
    // Reads the keys of the field from the store's folded-key index, making room at once for
    // as many keys as records, the records the table counted; every few thousand keys it calls
    // between (when set), which may wait.
    static FoldedKeys load(Store& store, int field, qint64 records,
                           const std::function<void()>& between = {});

    // The row ids, in no particular order, whose folded value equals folded, or begins with it
    // when prefix is set.
    std::vector<qint64> find(const std::string& folded, bool prefix) const;

private:
    std::string_view key(std::size_t i) const;  // the i-th distinct key
    void add(qint64 id);

    std::string m_keys;                  // every distinct key, one after another
    std::vector<std::uint32_t> m_start;  // where distinct key i starts; one more at the end
    std::vector<std::uint32_t> m_first;  // its first row id's place; one more at the end
    std::vector<std::uint32_t> m_ids;    // the row ids, by key, while they all fit
    std::vector<qint64> m_wideIds;       // the row ids, when one does not
};
