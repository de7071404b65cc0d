/*
 * Produces PDF files by two routes that both write through a QSaveFile, so the file at the path is
 * replaced only on commit. write() paints an already composed document with a QPainter on a
 * QPdfWriter. compose() runs a ReportComposer on the calling thread and hands each page to a
 * PageDrawing, which draws it on its own thread into a FileTarget built on PdfFile. A failure of
 * the drawing comes back as text, which compose() throws after waiting for it.
 */
#include "ReportPdf.h"

#include "ComposedDocument.h"
#include "Error.h"
#include "PagePainter.h"
#include "PdfFile.h"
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
    explicit FileTarget(const QString& path) : m_path(path) {}

    void open(const ReportLayout& layout) override {
        m_file = std::make_unique<QSaveFile>(m_path);
        reportpdf::open(*m_file);
        m_pdf = std::make_unique<PdfFile>(*m_file, layout);
    }

    void drawPage(const std::vector<Primitive>& page) override {
        try {
            m_pdf->addPage(page);
        } catch (const Error& e) {
            throw cannotWrite(m_path, e.message());
        }
    }

    // Returns a failure as text instead of throwing it; an empty string means none. finish() has
    // to precede commit(), since the PDF must be complete in the file before that file takes its
    // place at the path.
    QString close(bool complete) override {
        if (!m_file) return {};
        if (!complete) {
            m_file->cancelWriting();
            m_file.reset();  // the file beside is removed, nothing is put in place
            return {};
        }
        try {
            m_pdf->finish();
        } catch (const Error& e) {
            m_file->cancelWriting();
            return cannotWrite(m_path, e.message()).message();
        }
        if (!m_file->commit()) return cannotWrite(m_path, m_file->errorString()).message();
        return {};
    }

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<PdfFile> m_pdf;
};

}  // namespace

void setUp(QPdfWriter& writer, const ReportLayout& layout) {
    setUp(writer, layout.page(), layout.title());
}

std::unique_ptr<PageDrawing::Target> fileTarget(const QString& path) {
    return std::make_unique<FileTarget>(path);
}

void write(const ComposedDocument& document, const QString& path) {
    QSaveFile file(path);
    open(file);
    {
        // The inner scope destroys the painter and the writer before commit() closes the file they
        // write to.
        QPdfWriter writer(&file);
        setUp(writer, document.layout());
        QPainter painter;
        if (!painter.begin(&writer)) throw cannotWrite(path, QStringLiteral("no painter"));
        PagePainter pages(painter, document.layout());
        for (int i = 0; i < document.pageCount(); ++i) {
            // begin() has already started the first page, so three pages need two newPage() calls.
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
    PageDrawing drawing(layout->twin(), fileTarget(path));
    // The callback refers to drawing, so the composer is declared after it and destroyed first.
    ReportComposer composer(layout, [&](ComposedPage&& page) { drawing.add(std::move(page)); });
    try {
        for (int done = 0; !drawing.done();) {
            drawing.waitForRoom();
            // A step that returns false ends the loop without a progress call. Otherwise progress
            // gets 256, 512 and so on, which counts the records asked for.
            if (!composer.step(kRecordsPerStep)) break;
            if (progress) progress(done += kRecordsPerStep);
        }
    } catch (...) {
        // The cancelled drawing is waited for before rethrowing, so its work has ended when the
        // caller sees the exception.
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
