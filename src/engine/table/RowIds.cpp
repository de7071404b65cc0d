/*
 * Sorts row ids in place by marking each in a bitmap and reading the bits back in order, or with
 * std::sort when the set is small or sparse.
 */
#include "RowIds.h"

#include <algorithm>
#include <bit>
#include <cstdint>

void sortRowIds(std::vector<qint64>& ids) {
    if (ids.size() < 2 || std::is_sorted(ids.begin(), ids.end())) return;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const qint64 low = *lowest;
    const quint64 range = quint64(*highest - low) + 1;
    // For 10,000 ids the bitmap may cover at most 1,208,576 values, about 151 KB.
    if (ids.size() < 4096 || range > 16 * quint64(ids.size()) + (1u << 20)) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    std::vector<std::uint64_t> bits((range + 63) / 64);
    for (qint64 id : ids) {
        const quint64 at = quint64(id - low);
        bits[at / 64] |= std::uint64_t(1) << (at % 64);
    }
    std::size_t n = 0;
    for (std::size_t w = 0; w < bits.size(); ++w) {
        // Each round clears the lowest set bit, so ids come out ascending: with low 100, bit 3 of
        // word 1 gives 167.
        for (std::uint64_t word = bits[w]; word; word &= word - 1)
            ids[n++] = low + qint64(w * 64 + std::size_t(std::countr_zero(word)));
    }
    ids.resize(n);  // row ids are unique, so nothing is lost
}
