/*
 * Packs a page's texts one after another into a single UTF-8 string and unpacks them for drawing.
 * addBand() notes where a band's first text starts; texts() walks from that offset from one zero
 * byte to the next. The number of texts is not stored, so both calls must be given the same count
 * for a band.
 */
#include "ComposedPage.h"

namespace {

// Appends text as UTF-8 and a zero byte; a zero character in text becomes a space.
void appendUtf8(std::string& out, const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p + 1 < end && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        // A zero byte inside a text would end it early and shift every text after it.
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
    out += '\0';
}

}  // namespace

void ComposedPage::addBand(int band, double top, const QString* texts, int count) {
    m_placements.push_back(
        Placement{std::uint16_t(band), float(top), std::uint32_t(m_texts.size())});
    for (int i = 0; i < count; ++i) appendUtf8(m_texts, texts[i]);
}

void ComposedPage::texts(const Placement& placement, int count, std::vector<QString>& out) const {
    out.clear();
    std::size_t at = placement.firstText;
    for (int i = 0; i < count && at < m_texts.size(); ++i) {
        const std::size_t end = m_texts.find('\0', at);
        out.push_back(QString::fromUtf8(m_texts.data() + at, qsizetype(end - at)));
        at = end + 1;
    }
    // Texts missing at the end of the store come out as empty strings.
    out.resize(std::size_t(count));
}

void ComposedPage::squeeze() {
    m_placements.shrink_to_fit();
    m_texts.shrink_to_fit();
}

std::size_t ComposedPage::heapBytes() const {
    return m_placements.capacity() * sizeof(Placement) + m_texts.capacity();
}
