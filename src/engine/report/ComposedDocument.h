#pragma once

#include "ComposedPage.h"
#include "Primitive.h"
#include "ReportLayout.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The pages of one composition of a report, with the layout they are drawn from. What the
// preview shows and what is saved as PDF.
//
// The first pages are held in memory up to a budget; the pages after them are written to a
// file in the user's cache folder ("tovek2002" in it), readable by the user alone and removed
// with the document, so that a preview of millions of records holds a few megabytes while it
// is open.
// Where that file cannot be made or written (a full disk), the pages stay in memory: a page
// is never lost. Used on one thread.
class ComposedDocument {
public:
    static constexpr std::size_t kMemoryBudget = std::size_t(16) << 20;

    explicit ComposedDocument(std::shared_ptr<const ReportLayout> layout,
                              std::size_t memoryBudget = kMemoryBudget);
    ~ComposedDocument();
    ComposedDocument(const ComposedDocument&) = delete;
    ComposedDocument& operator=(const ComposedDocument&) = delete;

    const ReportLayout& layout() const { return *m_layout; }
    const std::shared_ptr<const ReportLayout>& sharedLayout() const { return m_layout; }

    int pageCount() const { return int(m_where.size()); }
    // index from 0 to pageCount() - 1. Throws Error when a page kept in the file cannot be
    // read back.
    ComposedPage page(int index) const;
    void addPage(ComposedPage&& page);

    // What page index draws, in mm, in drawing order. Throws as page() does.
    std::vector<Primitive> primitives(int index) const { return m_layout->draw(page(index)); }

    // The bytes the pages hold on the heap.
    std::size_t heapBytes() const;
    // The bytes of the pages in the file.
    std::size_t fileBytes() const { return std::size_t(m_fileEnd); }

private:
    // Where a page is: at offset in the file, bytes long; or held, at index -offset - 1.
    struct Where {
        std::int64_t offset;
        std::uint32_t bytes;
    };

    bool writeToFile(const ComposedPage& page);

    std::shared_ptr<const ReportLayout> m_layout;
    std::size_t m_budget;
    std::vector<Where> m_where;
    std::vector<ComposedPage> m_held;
    std::size_t m_heldBytes = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    std::int64_t m_fileEnd = 0;
    bool m_fileFailed = false;
    mutable std::string m_bytes;  // a page's bytes on their way to or from the file
};
