#include "RowIds.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

constexpr quint64 kBitsPerId = 256;  // bitmap bits per id at most: 4 words scanned per id

// A bit per id of the ids' range, from the lowest.
struct IdBitmap {
    qint64 low = 0;
    std::vector<std::uint64_t> words;

    std::size_t wordOf(qint64 id) const { return std::size_t(quint64(id) - quint64(low)) / 64; }
    std::uint64_t bitOf(qint64 id) const {
        return std::uint64_t(1) << ((quint64(id) - quint64(low)) % 64);
    }
};

// The bitmap costs a bit per id of the range and a step per 64 of them; a comparison sort
// log2(n) steps per id. The bitmap is taken while it scans at most a few words per id, so
// that a few ids spread over a large register still sort by comparison, and a large set
// sorts in time linear in its size however large the register is.
std::optional<IdBitmap> bitmapOf(const std::vector<qint64>& ids) {
    if (ids.size() < 4096) return std::nullopt;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const quint64 range = quint64(*highest) - quint64(*lowest) + 1;
    if (range > kBitsPerId * quint64(ids.size()) + (1u << 20)) return std::nullopt;
    IdBitmap map{*lowest, std::vector<std::uint64_t>((range + 63) / 64)};
    for (qint64 id : ids) map.words[map.wordOf(id)] |= map.bitOf(id);
    return map;
}

}  // namespace

void sortRowIds(std::vector<qint64>& ids) {
    if (ids.size() < 2 || std::is_sorted(ids.begin(), ids.end())) return;
    const std::optional<IdBitmap> map = bitmapOf(ids);
    if (!map) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    std::size_t n = 0;
    for (std::size_t w = 0; w < map->words.size(); ++w) {
        for (std::uint64_t word = map->words[w]; word; word &= word - 1)
            ids[n++] = map->low + qint64(w * 64 + std::size_t(std::countr_zero(word)));
    }
    ids.resize(n);  // row ids are unique, so nothing is lost
}

std::vector<std::uint32_t> rowIdOrder(const std::vector<qint64>& ids) {
    std::vector<std::uint32_t> order(ids.size());
    const std::optional<IdBitmap> map = bitmapOf(ids);
    if (!map) {
        for (std::size_t r = 0; r < order.size(); ++r) order[r] = std::uint32_t(r);
        std::sort(order.begin(), order.end(),
                  [&ids](std::uint32_t a, std::uint32_t b) { return ids[a] < ids[b]; });
        return order;
    }
    // An id's place is the count of ids below it: those of the words before its own, and the
    // bits below its own in its word.
    std::vector<std::uint32_t> below(map->words.size());
    std::uint32_t count = 0;
    for (std::size_t w = 0; w < map->words.size(); ++w) {
        below[w] = count;
        count += std::uint32_t(std::popcount(map->words[w]));
    }
    for (std::size_t r = 0; r < ids.size(); ++r) {
        const std::size_t w = map->wordOf(ids[r]);
        order[below[w] + std::uint32_t(std::popcount(map->words[w] & (map->bitOf(ids[r]) - 1)))] =
            std::uint32_t(r);
    }
    return order;
}
