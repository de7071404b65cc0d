#include "ComposedDocument.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// The folder of the pages' files, made for the user alone: the user's cache rather than the
// temporary folder, which some systems keep in memory (Debian from version 13). Empty when it
// cannot be made.
QString pagesFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return {};
    const QString folder = cache + QStringLiteral("/tovek2002");
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return folder;
}

}  // namespace

ComposedDocument::ComposedDocument(std::shared_ptr<const ReportLayout> layout,
                                   std::size_t memoryBudget)
    : m_layout(std::move(layout)), m_budget(memoryBudget) {}

ComposedDocument::~ComposedDocument() = default;

void ComposedDocument::addPage(ComposedPage&& page) {
    if (m_heldBytes >= m_budget && !m_fileFailed && writeToFile(page)) return;
    m_heldBytes += page.heapBytes() + sizeof(ComposedPage);
    m_where.push_back(Where{-std::int64_t(m_held.size()) - 1, 0});
    m_held.push_back(std::move(page));
}

// Writes page at the file's end and notes where; false, and the file is given up, when it
// cannot be made or written. Each page is flushed so that a failure shows at its own write.
bool ComposedDocument::writeToFile(const ComposedPage& page) {
    if (!m_file) {
        // Where the system has them, the file has no name: nothing of it stays behind, even
        // when the program is killed.
        const QString folder = pagesFolder();
        m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/pages-XXXXXX"));
        if (folder.isEmpty() || !m_file->open()) {
            m_file.reset();
            m_fileFailed = true;
            return false;
        }
    }
    m_bytes.clear();
    page.appendTo(m_bytes);
    if (!m_file->seek(m_fileEnd) ||
        m_file->write(m_bytes.data(), qint64(m_bytes.size())) != qint64(m_bytes.size()) ||
        !m_file->flush()) {
        m_fileFailed = true;
        return false;
    }
    m_where.push_back(Where{m_fileEnd, std::uint32_t(m_bytes.size())});
    m_fileEnd += qint64(m_bytes.size());
    return true;
}

ComposedPage ComposedDocument::page(int index) const {
    const Where& where = m_where[std::size_t(index)];
    if (where.offset < 0) return m_held[std::size_t(-where.offset - 1)];
    std::string& bytes = m_bytes;
    bytes.resize(where.bytes);
    if (!m_file->seek(where.offset) ||
        m_file->read(bytes.data(), where.bytes) != qint64(where.bytes))
        throw Error(QStringLiteral("Önizlemenin %1. sayfası geçici dosyadan okunamadı: %2")
                        .arg(index + 1)
                        .arg(m_file->errorString()));
    ComposedPage read;
    if (!ComposedPage::readFrom(bytes, read))
        throw Error(
            QStringLiteral("Önizlemenin %1. sayfası geçici dosyada bozulmuş").arg(index + 1));
    return read;
}

std::size_t ComposedDocument::heapBytes() const {
    std::size_t bytes = m_where.capacity() * sizeof(Where) +
                        m_held.capacity() * sizeof(ComposedPage) + m_bytes.capacity();
    for (const ComposedPage& p : m_held) bytes += p.heapBytes();
    return bytes;
}
