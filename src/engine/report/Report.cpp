#include "Report.h"

#include "PreviewWindow.h"
#include "ReportLayout.h"
#include "ReportPdf.h"

#include <QApplication>
#include <QEventLoop>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

std::shared_ptr<const ReportLayout> Report::prepare() const {
    return std::make_shared<const ReportLayout>(m_definition);
}

void Report::openPreviewModal() {
    if (m_preview) return;
    // Owned here, but a child of the active window, which deletes it should it go first.
    const QPointer<PreviewWindow> preview = new PreviewWindow(*this, QApplication::activeWindow());
    m_preview = preview;
    const auto done = qScopeGuard([&] {
        m_preview = nullptr;
        delete preview;
    });
    preview->setWindowModality(Qt::ApplicationModal);
    preview->startComposing();
    preview->exec();
}

void Report::openPreviewModeless() {
    if (m_preview) return;
    PreviewWindow preview(*this, nullptr);
    m_preview = &preview;
    const auto done = qScopeGuard([this] { m_preview = nullptr; });
    preview.setWindowModality(Qt::NonModal);
    preview.showMaximized();
    preview.composeAll();
    QEventLoop loop;
    connect(&preview, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (preview.isVisible() && !QCoreApplication::closingDown()) loop.exec();
}

QPrinter& Report::printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        keepPaper();
        m_printer->setFullPage(true);
        m_printer->setDocName(m_definition.title);
    }
    return *m_printer;
}

bool Report::keepPaper() {
    QPrinter& printer = this->printer();
    const PageSetup& page = m_definition.page;
    const QPageSize paper(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter,
                          QString(), QPageSize::FuzzyMatch);
    const QPageLayout layout = printer.pageLayout();
    if (layout.pageSize().isEquivalentTo(paper) && layout.orientation() == QPageLayout::Portrait)
        return false;
    printer.setPageSize(paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    return true;
}

int Report::exportPdf(const QString& path, const std::function<void(int records)>& progress) const {
    return reportpdf::compose(prepare(), path, progress);
}
