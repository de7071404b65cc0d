/*
 * Packs each added record's value into one string of bytes and later replays the records through a
 * single cursor in row-id order. The add step appends the id, the place of the value and its
 * bytes, so the three members grow together; handing out sorts only positions and decodes each
 * value where it lies. Writer and cursor must agree on the byte layout.
 */
#include "HeldRows.h"

#include "RowIds.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr std::uint8_t kLongText = 255;  // a length byte that says four bytes of length follow

// One held record seen through the cursor of a read.
class HeldCursor final : public RecordCursor {
public:
    HeldCursor(const std::vector<int>& columns, const std::string& values)
        : m_columns(columns), m_values(values) {}

    // Decodes the value starting at byte at. The text stays a view into the packed string, so
    // nothing may be added while a cursor is in use.
    void moveTo(qint64 id, std::uint32_t at) {
        m_id = id;
        const char* p = m_values.data() + at;
        m_kind = HeldRows::Kind(*p++);
        // Through an unsigned byte, since a length such as 200 would turn negative where char is
        // signed.
        std::uint32_t size = std::uint8_t(*p++);
        if (size == kLongText) {
            std::memcpy(&size, p, sizeof size);
            p += sizeof size;
        }
        m_text = std::string_view(p, size);
        m_real = 0;
        // The number follows the text at any alignment, hence the copy by bytes.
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
    // The text of a row id lasts only until the next such call, which overwrites it.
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

// A text of 254 bytes takes 1 + 1 + 254 bytes; one of 255 takes 1 + 5 + 255, because 255 itself is
// the marker.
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

// Takes bytes as bytes() counts them, 16 a record besides the values: 1000 records in 50000 bytes
// leave 34000 for the values. The min keeps the unsigned subtraction from wrapping below zero.
void HeldRows::reserve(std::size_t records, std::size_t bytes) {
    m_ids.reserve(records);
    m_at.reserve(records);
    m_values.reserve(bytes -
                     std::min(bytes, records * (sizeof(qint64) + 2 * sizeof(std::uint32_t))));
}

bool HeldRows::handOut(const std::vector<int>& columns, const RecordSink& sink) {
    HeldCursor cursor(columns, m_values);
    // Each r is a position in both m_ids and m_at, which themselves stay in the order added.
    for (std::uint32_t r : rowIdOrder(m_ids)) {
        cursor.moveTo(m_ids[r], m_at[r]);
        if (!sink(cursor)) return false;
    }
    return true;
}
