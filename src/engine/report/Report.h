#pragma once

#include "ReportDefinition.h"

#include <QObject>
#include <QPageRanges>

#include <functional>
#include <memory>

class QPrinter;
class ReportLayout;

// A report of the program: its definition, its printer and the ways of putting it out. Each
// print or PDF composes the report anew from its data as they are at that moment. The printer
// set-up made once (in a preview, say) is kept for the report's later prints. Lives on the
// thread that made it, the user-interface thread in the program.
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

    // The printer and its set-up, made at first use for the report's paper, full page.
    QPrinter& printer();
    // Sets the printer back to the report's paper, portrait, as the forms are laid out for it;
    // true when the set-up held another paper or orientation.
    bool keepPaper();

    // Composes the report straight into a PDF file; returns the number of pages. Throws Error.
    // progress, when given, hears about how many records are composed as it goes.
    int exportPdf(const QString& path, const std::function<void(int records)>& progress = {}) const;

    // What a print handed to the print system: the pages sent, of the pages composed.
    struct Printed {
        int sent = 0;
        int composed = 0;
    };
    // Composes the report straight to the printer as it is set up (a queue, or a file), on the
    // report's paper, and hands it over: the pages in pages (from 1), or when it is empty those
    // the printer's set-up chose (all when it chose none), each once, in the copies the printer
    // holds; the print system is told of no page list. Nothing is sent when none of the pages
    // is in the report. Throws Error with the reason, in Turkish, when the queue is not one of
    // the system's, refuses jobs or the job fails, and what the data throw.
    Printed print(const QPageRanges& pages = {});

private:
    ReportDefinition m_definition;
    std::unique_ptr<QPrinter> m_printer;
};
