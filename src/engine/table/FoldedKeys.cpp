#include "FoldedKeys.h"

#include <algorithm>

FoldedKeys FoldedKeys::load(Store& store, int field) {
    FoldedKeys k;
    store.scanFoldedKeys(field, [&k](std::string_view key, qint64 id) {
        k.m_start.push_back(std::uint32_t(k.m_keys.size()));
        k.m_keys.append(key);
        k.m_ids.push_back(id);
    });
    k.m_start.push_back(std::uint32_t(k.m_keys.size()));
    return k;
}

std::string_view FoldedKeys::key(std::size_t i) const {
    return std::string_view(m_keys).substr(m_start[i], m_start[i + 1] - m_start[i]);
}

std::vector<qint64> FoldedKeys::find(const std::string& folded, bool prefix) const {
    const std::size_t n = m_ids.size();
    std::size_t low = 0, high = n;
    while (low < high) {  // the first key not below folded
        const std::size_t mid = (low + high) / 2;
        if (key(mid) < folded)
            low = mid + 1;
        else
            high = mid;
    }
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
    } else {
        while (end < n && key(end) == folded) ++end;
    }
    return std::vector<qint64>(m_ids.begin() + std::ptrdiff_t(low),
                               m_ids.begin() + std::ptrdiff_t(end));
}
