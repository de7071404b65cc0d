#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class BackgroundWrite;
class ComposedDocument;
class PageView;
class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class Report;
class ReportComposer;

// The preview of a report: its composed pages one at a time, with first, previous, next and
// last page, zoom, printer set-up, print, save as PDF and close (also Esc). Opens maximised.
// Composing goes on in slices on the user-interface thread, between the window's events, so
// that pages show as they are composed and the window answers meanwhile; closing the window
// stops it. Printer set-up, print and save as PDF are enabled once composing has finished.
// Lives on the user-interface thread.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the preview of report maximised and modal, composing page by page while it shows,
    // and returns when it is closed. Does nothing while report is being previewed.
    static void openModal(Report& report);
    // Shows the preview of report maximised without disabling other windows, composes the whole
    // report, then waits in a local event loop until the preview is closed or the program
    // quits. Does nothing while report is being previewed.
    static void openModeless(Report& report);
    // The open preview of report, or nullptr.
    static PreviewWindow* of(const Report& report);

    // report must outlive the window.
    explicit PreviewWindow(Report& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Starts composing the report from its data as they are now, in slices run by the event
    // loop. An error of the data ends composing: the pages so far stay and the message shows.
    void startComposing();
    // The same, all at once, before returning.
    void composeAll();
    bool composing() const { return m_composer != nullptr; }
    bool printing() const { return m_writing == Writing::Print; }
    bool saving() const { return m_writing == Writing::Pdf; }
    bool writing() const { return m_writing != Writing::None; }

    // The pages composed so far; nullptr before composing starts.
    const ComposedDocument* document() const { return m_document.get(); }
    int pageCount() const;
    // The page shown, from 0; -1 while there is none.
    int currentPage() const { return m_current; }
    void showPage(int index);
    // The message of the error that ended composing or printing, or empty.
    QString errorText() const { return m_error; }

    enum class Zoom {
        WholePage,
        PageWidth,
        Percent50,
        Percent75,
        Percent100,
        Percent150,
        Percent200
    };
    void setZoom(Zoom zoom);
    // The page's scale in pixels per mm.
    double pageScale() const;

    // The printer set-up dialog; the set-up is kept in the report's printer. True when accepted.
    bool setUpPrinter();
    // Composes the report again, straight to the report's printer, from the data as they now
    // are, in slices like the preview, drawn in the background; copies are the print system's. Does
    // nothing, and says nothing, when there is no printer to print on. A printer chosen before and
    // gone since is chosen again in the set-up. The status tells how many pages went where; a print
    // that fails says why in the default error display.
    void print();
    // Starts writing the composed pages to a PDF file in the background; the file is there,
    // whole, once writingFinished() comes, and a write that fails says why in a message box.
    void saveAsPdf(const QString& path);
    // Stops the print or the PDF file being written: nothing is printed, no file is written.
    void cancelWriting();

signals:
    // More pages were composed: count in all.
    void pagesComposed(int count);
    void composingFinished();
    // A print or a PDF file has been written, has failed or was cancelled.
    void writingFinished();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createActions();
    void runSlice();
    void finishComposing();
    void startWriting(std::unique_ptr<BackgroundWrite> write, int pages);
    void showProgress(int drawn);
    void finishWriting();
    void finishPrinting(int pages);
    void failPrinting(const QString& reason);
    QString printFailure(const QString& reason) const;
    void fail(const QString& message);
    void updateControls();
    void applyZoom();
    void savePdfAs();

    Report& m_report;
    std::unique_ptr<ComposedDocument> m_document;
    std::unique_ptr<ReportComposer> m_composer;
    enum class Writing { None, Print, Pdf };
    Writing m_writing = Writing::None;
    std::unique_ptr<BackgroundWrite> m_write;
    int m_writeTotal = 0;  // the pages the write is to draw, as far as known
    QString m_pdfPath;
    QTimer m_slice;
    int m_current = -1;
    Zoom m_zoom = Zoom::Percent100;
    QString m_error;

    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    QAction* m_setUp = nullptr;
    QAction* m_print = nullptr;
    QAction* m_savePdf = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
};
