/*
 * Sums the pages' own heap bytes and the vector's storage, spare capacity included.
 */
#include "ComposedDocument.h"

std::size_t ComposedDocument::heapBytes() const {
    std::size_t bytes = m_pages.capacity() * sizeof(ComposedPage);
    for (const ComposedPage& p : m_pages) bytes += p.heapBytes();
    return bytes;
}
