#include "RowIds.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

constexpr quint64 kBitsPerId = 256;  // bitmap bits per id at most: 4 words scanned per id

}  // namespace

void sortRowIds(std::vector<qint64>& ids) {
    if (ids.size() < 2 || std::is_sorted(ids.begin(), ids.end())) return;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const qint64 low = *lowest;
    const quint64 range = quint64(*highest - low) + 1;
    // The bitmap costs a bit per id of the range and a step per 64 of them; a comparison sort
    // log2(n) steps per id. The bitmap is taken while it scans at most a few words per id, so
    // that a few ids spread over a large register still sort by comparison, and a large set
    // sorts in time linear in its size however large the register is.
    if (ids.size() < 4096 || range > kBitsPerId * quint64(ids.size()) + (1u << 20)) {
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
        for (std::uint64_t word = bits[w]; word; word &= word - 1)
            ids[n++] = low + qint64(w * 64 + std::size_t(std::countr_zero(word)));
    }
    ids.resize(n);  // row ids are unique, so nothing is lost
}
