#pragma once

#include "ReportDefinition.h"

#include <QObject>

#include <functional>
#include <memory>

class PreviewWindow;
class QPrinter;
class ReportLayout;

// A report of the program: its definition, and the two ways of previewing it. Each preview
// composes the report anew from its data as they are at that moment; printing from the preview
// composes it again. The printer set-up made in a preview is kept for the report's later
// prints. Lives on the user-interface thread.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    ReportDefinition& definition() { return m_definition; }
    const ReportDefinition& definition() const { return m_definition; }

    // The definition made ready for one composition. Throws Error for an unknown field or an
    // invalid expression.
    std::shared_ptr<const ReportLayout> prepare() const;

    // Shows the preview maximised and modal, composing page by page while it shows, and
    // returns when it is closed. Does nothing while this report is being previewed.
    void openPreviewModal();
    // Shows the preview maximised without disabling other windows, composes the whole report,
    // then waits in a local event loop until the preview is closed or the program quits. Does
    // nothing while this report is being previewed.
    void openPreviewModeless();

    // The open preview, or nullptr.
    PreviewWindow* preview() const { return m_preview; }
    bool busy() const { return m_preview != nullptr; }

    // The printer and its set-up, made at first use for the report's paper, full page.
    QPrinter& printer();
    // Sets the printer back to the report's paper, portrait, as the forms are laid out for it;
    // true when the set-up held another paper or orientation.
    bool keepPaper();

    // Composes the report straight into a PDF file; returns the number of pages. Throws Error.
    // progress, when given, hears about how many records are composed as it goes.
    int exportPdf(const QString& path, const std::function<void(int records)>& progress = {}) const;

private:
    ReportDefinition m_definition;
    PreviewWindow* m_preview = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
