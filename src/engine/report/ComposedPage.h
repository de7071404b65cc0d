#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One composed page, kept compact: where each band was printed and the texts its fields and
// expressions gave, nothing else. Fixed texts and lines come from the report's layout when the
// page is drawn (ReportLayout::draw). About 12 bytes per band plus its texts in UTF-8.
class ComposedPage {
public:
    struct Placement {
        std::uint16_t band = 0;       // index into the layout's bands
        float top = 0;                // mm from the paper's top edge
        std::uint32_t firstText = 0;  // offset of its first text in the page's text store
    };

    explicit ComposedPage(int number = 1) : m_number(number) {}

    int number() const { return m_number; }  // 1 on the first page

    // Records a band printed at top with the texts of its dynamic elements, in their order.
    void addBand(int band, double top, const QString* texts, int count);

    const std::vector<Placement>& placements() const { return m_placements; }
    // The count texts of a placement, in the order addBand() got them.
    void texts(const Placement& placement, int count, std::vector<QString>& out) const;

    // Appends the page as bytes to out, for keeping it outside memory in this program.
    void appendTo(std::string& out) const;
    // Reads a page appendTo() wrote; false when bytes do not hold one.
    static bool readFrom(const std::string& bytes, ComposedPage& page);

    // Gives back spare capacity; called when the page is complete.
    void squeeze();
    // The bytes the page holds on the heap.
    std::size_t heapBytes() const;

private:
    int m_number;
    std::vector<Placement> m_placements;
    std::string m_texts;  // UTF-8, each text ended by a zero byte
};
