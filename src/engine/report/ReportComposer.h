#pragma once

#include "ComposedPage.h"
#include "ReportLayout.h"

#include <functional>
#include <memory>
#include <vector>

// Composes a report into pages by the band rules: the title once at the top of the first page;
// the column header at the top of every page (under the title on the first), except when the
// dataset holds no record; the detail band once per record from first to last (once when the
// report has no dataset; once with empty texts when the dataset holds no record); the page
// footer at the bottom of every page, ending on the bottom margin. A detail band that would
// reach into the page footer starts a new page.
//
// Composing goes in steps of a given number of records, so that a caller can interleave it
// with other work on the same thread; every page is handed to the sink as soon as it is
// complete. The dataset is walked between beginWalk() and endWalk() and its cursor is left on
// the last record. A composer is used once.
class ReportComposer {
public:
    using PageSink = std::function<void(ComposedPage&&)>;

    ReportComposer(std::shared_ptr<const ReportLayout> layout, PageSink sink);
    // Ends a walk still going, without handing over the page being composed.
    ~ReportComposer();
    ReportComposer(const ReportComposer&) = delete;
    ReportComposer& operator=(const ReportComposer&) = delete;

    // Composes up to records more detail bands; the first step also starts the composition.
    // Returns whether there is more to do. When the dataset throws, the page being composed is
    // closed and handed over, the walk ends, the composer is finished and the error passes on.
    bool step(int records);
    // Composes everything that is left.
    void run();
    // Closes the page being composed, hands it over and finishes; nothing more is composed.
    void stop();

    bool finished() const { return m_state == State::Finished; }
    // The pages handed to the sink so far.
    int pagesDone() const { return m_pagesDone; }
    // The detail bands printed so far (the COUNT of the last one).
    int count() const { return m_count; }

private:
    enum class State { NotStarted, Walking, Finished };

    void begin();
    void end();
    void printBand(int band, bool blank = false);
    void printDetail(bool blank);
    bool fits(double height) const;
    void openPage();
    void closePage();
    void endWalk();

    std::shared_ptr<const ReportLayout> m_layout;
    PageSink m_sink;
    ReportDataSource* m_dataset;
    int m_title, m_header, m_detail, m_footer;  // band indexes, -1 when missing
    double m_footerTop;                         // mm from the paper's top edge

    State m_state = State::NotStarted;
    bool m_walking = false;
    ComposedPage m_page;
    int m_pageNumber = 0;
    double m_y = 0;  // where the next band goes, mm from the paper's top edge
    int m_detailsOnPage = 0;
    int m_count = 0;
    int m_pagesDone = 0;
    std::vector<QString> m_texts;
};
