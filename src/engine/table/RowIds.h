#pragma once

#include <QtGlobal>

#include <vector>

// Puts row ids into ascending order. Ids gathered from an index come in key order; as row ids
// are dense, a bitmap over their range sorts a large set several times faster than a
// comparison sort.
void sortRowIds(std::vector<qint64>& ids);
