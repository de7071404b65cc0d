#pragma once

#include "ComposedPage.h"
#include "Primitive.h"
#include "ReportLayout.h"

#include <memory>
#include <vector>

// The pages of one composition of a report, with the layout they are drawn from. What the
// preview shows and what is saved as PDF.
class ComposedDocument {
public:
    explicit ComposedDocument(std::shared_ptr<const ReportLayout> layout)
        : m_layout(std::move(layout)) {}

    const ReportLayout& layout() const { return *m_layout; }
    const std::shared_ptr<const ReportLayout>& sharedLayout() const { return m_layout; }

    int pageCount() const { return int(m_pages.size()); }
    // index from 0 to pageCount() - 1.
    const ComposedPage& page(int index) const { return m_pages[std::size_t(index)]; }
    void addPage(ComposedPage&& page) { m_pages.push_back(std::move(page)); }

    // What page index draws, in mm, in drawing order.
    std::vector<Primitive> primitives(int index) const { return m_layout->draw(page(index)); }

    // The bytes the pages hold on the heap.
    std::size_t heapBytes() const;

private:
    std::shared_ptr<const ReportLayout> m_layout;
    std::vector<ComposedPage> m_pages;
};
