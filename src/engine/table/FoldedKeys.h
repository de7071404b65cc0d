#pragma once

#include "Store.h"

#include <cstdint>
#include <string>
#include <vector>

// The folded keys of one search field held in memory, in key order: a prefix filter is two
// binary searches and a copy of row ids, a few milliseconds at a million records, where
// stepping through the file's index takes some ten times longer. Built from the file's own
// folded-key index; about 22 bytes a record.
class FoldedKeys {
public:
    // Reads the keys of the field from the store's folded-key index.
    static FoldedKeys load(Store& store, int field);

    // The row ids, in no particular order, whose folded value equals folded, or begins with it
    // when prefix is set.
    std::vector<qint64> find(const std::string& folded, bool prefix) const;

private:
    std::string_view key(std::size_t i) const;

    std::string m_keys;                  // every key, one after another
    std::vector<std::uint32_t> m_start;  // where key i starts; one more entry at the end
    std::vector<qint64> m_ids;
};
