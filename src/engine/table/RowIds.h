#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// Puts row ids into ascending order. Ids gathered from an index come in key order; as row ids
// are dense, a bitmap over their range sorts a large set several times faster than a
// comparison sort.
void sortRowIds(std::vector<qint64>& ids);

// The places of unique row ids in ascending order of the ids: ids[order[0]] is the smallest.
// The same bitmap serves where the ids are dense.
std::vector<std::uint32_t> rowIdOrder(const std::vector<qint64>& ids);
