/*
 * Turns the store's ordered stream of folded keys and row ids into flat arrays, and answers exact
 * and prefix lookups from them. Loading appends a key's text when it first appears and each id to
 * the run of the current key; two offset arrays mark where texts and runs begin. A lookup finds a
 * range of keys by binary search and copies the ids between their offsets, which works only
 * because the keys arrive sorted.
 */
#include "FoldedKeys.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kStepsPerTurn = 4096;  // keys read between calls of between

}  // namespace

FoldedKeys FoldedKeys::load(Store& store, int field, qint64 records,
                            const std::function<void()>& between) {
    FoldedKeys k;
    // Room for every record at once, so that the ids are not copied while they grow.
    k.m_ids.reserve(std::size_t(std::max<qint64>(records, 0)));
    k.m_start.push_back(0);
    k.m_first.push_back(0);
    std::size_t read = 0;
    store.scanFoldedKeys(field, [&](std::string_view key, qint64 id) {
        // With one entry in m_start no key is stored yet; otherwise the last one is at size - 2,
        // because of the extra end entry.
        if (between && ++read % kStepsPerTurn == 0) between();
        // The keys come in order, so equal ones come together.
        if (k.m_start.size() == 1 || k.key(k.m_start.size() - 2) != key) {
            k.m_keys.append(key);
            k.m_start.push_back(std::uint32_t(k.m_keys.size()));
            // The new run starts empty where the last one ended. Keys ali (ids 5, 9) and can (id
            // 2) give m_start 0, 3, 6 and m_first 0, 2, 3.
            k.m_first.push_back(k.m_first.back());
        }
        k.add(id);
        ++k.m_first.back();
    });
    k.m_keys.shrink_to_fit();
    k.m_start.shrink_to_fit();
    k.m_first.shrink_to_fit();
    k.m_ids.shrink_to_fit();
    return k;
}

// The first id outside 32 bits moves the ids so far into m_wideIds, and later ones follow there,
// so one vector holds them all in order.
void FoldedKeys::add(qint64 id) {
    if (m_wideIds.empty() && id >= 0 && id <= qint64(UINT32_MAX)) {
        m_ids.push_back(std::uint32_t(id));
        return;
    }
    if (m_wideIds.empty()) {
        m_wideIds.assign(m_ids.begin(), m_ids.end());
        m_ids = std::vector<std::uint32_t>();
    }
    m_wideIds.push_back(id);
}

std::string_view FoldedKeys::key(std::size_t i) const {
    return std::string_view(m_keys).substr(m_start[i], m_start[i + 1] - m_start[i]);
}

std::vector<qint64> FoldedKeys::find(const std::string& folded, bool prefix) const {
    const std::size_t n = m_start.size() - 1;  // distinct keys
    std::size_t low = 0, high = n;
    while (low < high) {  // the first key not below folded
        const std::size_t mid = (low + high) / 2;
        if (key(mid) < folded)
            low = mid + 1;
        else
            high = mid;
    }
    // Keys that begin with folded stand together from low on, so the second search can start
    // there.
    std::size_t end = low;
    if (prefix) {
        high = n;
        while (end < high) {  // the first key that does not begin with folded
            const std::size_t mid = (end + high) / 2;
            if (key(mid).substr(0, folded.size()) == folded)
                end = mid + 1;
            else
                high = mid;
        }
    } else if (end < n && key(end) == folded) {
        ++end;
    }
    const std::size_t from = m_first[low], to = m_first[end];
    if (!m_wideIds.empty())
        return std::vector<qint64>(m_wideIds.begin() + std::ptrdiff_t(from),
                                   m_wideIds.begin() + std::ptrdiff_t(to));
    return std::vector<qint64>(m_ids.begin() + std::ptrdiff_t(from),
                               m_ids.begin() + std::ptrdiff_t(to));
}
