/*
 * Packs the bands of one printed page into two flat stores and turns them into bytes and back.
 * addBand() appends a band's texts to one shared UTF-8 string and notes in its placement where
 * they begin; texts() later walks the zero bytes from that point. The number of texts is not
 * stored, so reader and writer must agree on it. appendTo() and readFrom() mirror each other field
 * by field, and a change to one needs the same change in the other.
 */
#include "ComposedPage.h"

#include <cstring>

namespace {

// Appends text as UTF-8 and a zero byte; a zero character in text becomes a space.
void appendUtf8(std::string& out, const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p + 1 < end && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // U+1F600 is D83D DE00 here: 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600, which
            // leaves as the four bytes F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        // The zero byte is what ends a text, so one inside it would shift every later text of the
        // band.
        if (c == 0) {
            out += ' ';
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    // An empty text still leaves its zero byte and so keeps its place in the order.
    out += '\0';
}

}  // namespace

void ComposedPage::addBand(int band, double top, const QString* texts, int count) {
    // The offset is taken before the texts go in: after a first band with "AB" and "", the store
    // holds four bytes and the next band starts at 4.
    m_placements.push_back(
        Placement{std::uint16_t(band), float(top), std::uint32_t(m_texts.size())});
    for (int i = 0; i < count; ++i) appendUtf8(m_texts, texts[i]);
}

// count must be what addBand() got for this band; a larger one runs on into the texts of the next
// band.
void ComposedPage::texts(const Placement& placement, int count, std::vector<QString>& out) const {
    out.clear();
    std::size_t at = placement.firstText;
    for (int i = 0; i < count && at < m_texts.size(); ++i) {
        const std::size_t end = m_texts.find('\0', at);
        out.push_back(QString::fromUtf8(m_texts.data() + at, qsizetype(end - at)));
        at = end + 1;
    }
    // Where the store ends early the rest become null strings, so out has count entries.
    out.resize(std::size_t(count));
}

// The bytes: the page's number, the count of placements and the texts' length, each a 32-bit
// number of this machine; each placement's band, top and first text as they are in memory; the
// texts.
namespace {

// The sum of the fields, 10 bytes, not sizeof(Placement), which alignment rounds up to 12.
constexpr std::size_t kPlacementBytes =
    sizeof(std::uint16_t) + sizeof(float) + sizeof(std::uint32_t);

template <typename T>
void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T take(const char*& at) {
    T value;
    // Copied rather than read through a cast pointer, since the packed fields are not aligned.
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

}  // namespace

void ComposedPage::appendTo(std::string& out) const {
    put(out, std::uint32_t(m_number));
    put(out, std::uint32_t(m_placements.size()));
    put(out, std::uint32_t(m_texts.size()));
    for (const Placement& p : m_placements) {
        put(out, p.band);
        put(out, p.top);
        put(out, p.firstText);
    }
    out += m_texts;
}

bool ComposedPage::readFrom(const std::string& bytes, ComposedPage& page) {
    constexpr std::size_t kHead = 3 * sizeof(std::uint32_t);
    if (bytes.size() < kHead) return false;
    const char* at = bytes.data();
    const auto number = take<std::uint32_t>(at);
    const auto placements = take<std::uint32_t>(at);
    const auto texts = take<std::uint32_t>(at);
    // Two placements and 30 bytes of texts must make exactly 12 + 20 + 30 = 62 bytes. This check
    // comes before page is touched and covers every take() below.
    if (bytes.size() != kHead + placements * kPlacementBytes + texts) return false;
    page = ComposedPage(int(number));
    page.m_placements.resize(placements);
    for (Placement& p : page.m_placements) {
        p.band = take<std::uint16_t>(at);
        p.top = take<float>(at);
        p.firstText = take<std::uint32_t>(at);
    }
    // The length is given because the texts contain zero bytes.
    page.m_texts.assign(at, texts);
    return true;
}

void ComposedPage::squeeze() {
    m_placements.shrink_to_fit();
    m_texts.shrink_to_fit();
}

std::size_t ComposedPage::heapBytes() const {
    return m_placements.capacity() * sizeof(Placement) + m_texts.capacity();
}
