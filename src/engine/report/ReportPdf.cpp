#include "ReportPdf.h"

#include "ComposedDocument.h"
#include "Error.h"
#include "PagePainter.h"
#include "ReportComposer.h"
#include "ReportLayout.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace reportpdf {
namespace {

constexpr int kResolution = 1200;

Error cannotWrite(const QString& path, const QString& why) {
    return Error(QStringLiteral("Cannot write the PDF file %1: %2").arg(path, why));
}

void open(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly)) throw cannotWrite(file.fileName(), file.errorString());
}

void commit(QSaveFile& file) {
    if (!file.commit()) throw cannotWrite(file.fileName(), file.errorString());
}

void setUp(QPdfWriter& writer, const PageSetup& page, const QString& title) {
    const QPageSize size(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(kResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tovek2002"));
}

class FileTarget : public PageDrawing::Target {
public:
    FileTarget(const ReportLayout& layout, const QString& path)
        : m_page(layout.page()), m_title(layout.title()), m_path(path) {}

    QPagedPaintDevice& open() override {
        m_file = std::make_unique<QSaveFile>(m_path);
        reportpdf::open(*m_file);
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        setUp(*m_writer, m_page, m_title);
        return *m_writer;
    }

    QString close(QPainter& painter, bool complete) override {
        const bool painted = !painter.isActive() || painter.end();
        m_writer.reset();
        if (!m_file) return {};
        if (!complete) {
            m_file->cancelWriting();
            m_file.reset();  // the file beside is removed, nothing is put in place
            return {};
        }
        if (!painted) return cannotWrite(m_path, QStringLiteral("painting failed")).message();
        if (!m_file->commit()) return cannotWrite(m_path, m_file->errorString()).message();
        return {};
    }

private:
    PageSetup m_page;
    QString m_title;
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
};

}  // namespace

void setUp(QPdfWriter& writer, const ReportLayout& layout) {
    setUp(writer, layout.page(), layout.title());
}

std::unique_ptr<PageDrawing::Target> fileTarget(const ReportLayout& layout, const QString& path) {
    return std::make_unique<FileTarget>(layout, path);
}

void write(const ComposedDocument& document, const QString& path) {
    QSaveFile file(path);
    open(file);
    {
        QPdfWriter writer(&file);
        setUp(writer, document.layout());
        QPainter painter;
        if (!painter.begin(&writer)) throw cannotWrite(path, QStringLiteral("no painter"));
        PagePainter pages(painter, document.layout());
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0) writer.newPage();
            pages.paint(document.primitives(i));
        }
        if (!painter.end()) throw cannotWrite(path, QStringLiteral("painting failed"));
    }
    commit(file);
}

int compose(const std::shared_ptr<const ReportLayout>& layout, const QString& path,
            const std::function<void(int records)>& progress) {
    constexpr int kRecordsPerStep = 256;
    // Composing here and drawing on the drawing's thread go on side by side.
    PageDrawing drawing(layout->twin(), fileTarget(*layout, path));
    ReportComposer composer(layout, [&](ComposedPage&& page) { drawing.add(std::move(page)); });
    try {
        for (int done = 0; !drawing.done();) {
            drawing.waitForRoom();
            if (!composer.step(kRecordsPerStep)) break;
            if (progress) progress(done += kRecordsPerStep);
        }
    } catch (...) {
        drawing.cancel();
        drawing.wait();
        throw;
    }
    drawing.finishAdding();
    drawing.wait();
    if (const QString failure = drawing.failure(); !failure.isEmpty()) throw Error(failure);
    return drawing.pagesDrawn();
}

}  // namespace reportpdf
