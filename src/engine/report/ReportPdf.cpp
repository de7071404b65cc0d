#include "ReportPdf.h"

#include "ComposedDocument.h"
#include "Error.h"
#include "PagePainter.h"
#include "PrintJob.h"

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

}  // namespace

void setUp(QPdfWriter& writer, const ReportLayout& layout) {
    const PageSetup& page = layout.page();
    const QPageSize size(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(kResolution);
    writer.setTitle(layout.title());
    writer.setCreator(QStringLiteral("Tovek2002"));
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
    QSaveFile file(path);
    open(file);
    int pages = 0;
    {
        QPdfWriter writer(&file);
        setUp(writer, *layout);
        PrintJob job(layout, writer);
        if (progress) {
            for (int done = 0; job.step(kRecordsPerStep);) progress(done += kRecordsPerStep);
        } else {
            job.run();
        }
        if (!job.finish()) throw cannotWrite(path, QStringLiteral("painting failed"));
        pages = job.pagesDrawn();
    }
    commit(file);
    return pages;
}

}  // namespace reportpdf
