#include "HeldRows.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace {

constexpr std::uint8_t kLongText = 255;  // a length byte that says four bytes of length follow

// One held record seen through the cursor of a read.
class HeldCursor final : public RecordCursor {
public:
    HeldCursor(const std::vector<int>& columns, const std::string& values)
        : m_columns(columns), m_values(values) {}

    void moveTo(qint64 id, std::uint32_t at) {
        m_id = id;
        const char* p = m_values.data() + at;
        m_kind = HeldRows::Kind(*p++);
        std::uint32_t size = std::uint8_t(*p++);
        if (size == kLongText) {
            std::memcpy(&size, p, sizeof size);
            p += sizeof size;
        }
        m_text = std::string_view(p, size);
        m_real = 0;
        if (m_kind == HeldRows::Kind::Float)
            std::memcpy(&m_real, m_text.data() + m_text.size(), sizeof m_real);
    }

    qint64 id() const override { return m_id; }
    QVariant value(int i) const override {
        if (isRowId(i)) return QVariant(m_id);
        switch (m_kind) {
            case HeldRows::Kind::Integer: {
                qint64 n = 0;
                std::from_chars(m_text.data(), m_text.data() + m_text.size(), n);
                return QVariant(n);
            }
            case HeldRows::Kind::Float:
                return QVariant(m_real);
            case HeldRows::Kind::Text:
                return QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
            case HeldRows::Kind::Blob:
                return QByteArray(m_text.data(), qsizetype(m_text.size()));
            case HeldRows::Kind::Null:
                break;
        }
        return {};
    }
    bool isNull(int i) const override { return !isRowId(i) && m_kind == HeldRows::Kind::Null; }
    bool isText(int i) const override { return !isRowId(i) && m_kind == HeldRows::Kind::Text; }
    std::string_view text(int i) const override {
        if (!isRowId(i)) return m_text;
        m_idText = std::to_string(m_id);
        return m_idText;
    }

private:
    bool isRowId(int i) const { return m_columns[std::size_t(i)] == 0; }

    const std::vector<int>& m_columns;
    const std::string& m_values;
    qint64 m_id = 0;
    HeldRows::Kind m_kind = HeldRows::Kind::Null;
    std::string_view m_text;
    double m_real = 0;
    mutable std::string m_idText;
};

}  // namespace

void HeldRows::add(qint64 id, Kind kind, std::string_view text, double real) {
    m_ids.push_back(id);
    m_at.push_back(std::uint32_t(m_values.size()));
    m_values += char(kind);
    // Most values are short: their length takes a byte, a longer one five.
    if (text.size() < kLongText) {
        m_values += char(text.size());
    } else {
        const auto size = std::uint32_t(text.size());
        m_values += char(kLongText);
        m_values.append(reinterpret_cast<const char*>(&size), sizeof size);
    }
    m_values.append(text);
    if (kind == Kind::Float) m_values.append(reinterpret_cast<const char*>(&real), sizeof real);
}

std::size_t HeldRows::bytes() const {
    // The ids and the places, and for the sort the order.
    return m_values.size() + m_ids.size() * (sizeof(qint64) + 2 * sizeof(std::uint32_t));
}

void HeldRows::reserve(std::size_t records, std::size_t bytes) {
    m_ids.reserve(records);
    m_at.reserve(records);
    m_values.reserve(bytes -
                     std::min(bytes, records * (sizeof(qint64) + 2 * sizeof(std::uint32_t))));
}

bool HeldRows::handOut(const std::vector<int>& columns, const RecordSink& sink) {
    HeldCursor cursor(columns, m_values);
    if (m_ids.empty()) return true;
    const auto [lowest, highest] = std::minmax_element(m_ids.begin(), m_ids.end());
    const qint64 low = *lowest;
    const quint64 range = quint64(*highest) - quint64(low) + 1;
    if (range > 256 * quint64(m_ids.size()) + (1u << 20)) {
        // Ids spread thinly over a large range: sorted by comparison.
        std::vector<std::uint32_t> order(m_ids.size());
        for (std::size_t r = 0; r < order.size(); ++r) order[r] = std::uint32_t(r);
        std::sort(order.begin(), order.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return m_ids[a] < m_ids[b]; });
        for (std::uint32_t r : order) {
            cursor.moveTo(m_ids[r], m_at[r]);
            if (!sink(cursor)) return false;
        }
        return true;
    }
    // Over a dense range (ids gathered from a register are) a record's place in the order is
    // the count of ids below its own, read from a bitmap with a running count per word; the
    // bitmap then gives the ids in order.
    std::vector<std::uint64_t> bits((range + 63) / 64);
    for (qint64 id : m_ids) {
        const quint64 at = quint64(id) - quint64(low);
        bits[at / 64] |= std::uint64_t(1) << (at % 64);
    }
    std::vector<std::uint32_t> below(bits.size());  // ids in the words before
    std::uint32_t count = 0;
    for (std::size_t w = 0; w < bits.size(); ++w) {
        below[w] = count;
        count += std::uint32_t(std::popcount(bits[w]));
    }
    std::vector<std::uint32_t> order(m_ids.size());  // per place, the record
    for (std::size_t r = 0; r < m_ids.size(); ++r) {
        const quint64 at = quint64(m_ids[r]) - quint64(low);
        const std::uint64_t before = bits[at / 64] & ((std::uint64_t(1) << (at % 64)) - 1);
        order[below[at / 64] + std::uint32_t(std::popcount(before))] = std::uint32_t(r);
    }
    below = {};
    m_ids = {};
    std::size_t k = 0;
    for (std::size_t w = 0; w < bits.size(); ++w) {
        for (std::uint64_t word = bits[w]; word; word &= word - 1) {
            cursor.moveTo(low + qint64(w * 64 + std::size_t(std::countr_zero(word))),
                          m_at[order[k++]]);
            if (!sink(cursor)) return false;
        }
    }
    return true;
}
