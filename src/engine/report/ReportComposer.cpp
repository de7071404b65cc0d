// Page breaking. Bands stack down the page from the top margin without gaps; the page footer's
// top is fixed at the paper's height less the bottom margin and the footer's height. Before a
// detail band prints, it must end no lower than the footer's top (fits()); when it would not,
// the page is closed with its footer and a new one starts with the column header at the top
// margin. A page holding no detail band yet takes the next one even when it does not fit, so
// that a band taller than the page cannot break pages forever.
#include "ReportComposer.h"

#include "ReportDataSource.h"

namespace {

constexpr double kTolerance = 1e-6;  // mm; a band ending exactly on the footer's top fits

}  // namespace

ReportComposer::ReportComposer(std::shared_ptr<const ReportLayout> layout, PageSink sink)
    : m_layout(std::move(layout)),
      m_sink(std::move(sink)),
      m_dataset(m_layout->dataset()),
      m_title(m_layout->band(BandKind::Title)),
      m_header(m_layout->band(BandKind::ColumnHeader)),
      m_detail(m_layout->band(BandKind::Detail)),
      m_footer(m_layout->band(BandKind::PageFooter)) {
    const PageSetup& page = m_layout->page();
    m_footerTop = page.paperHeight - page.bottomMargin -
                  (m_footer >= 0 ? m_layout->bandHeight(m_footer) : 0.0);
}

ReportComposer::~ReportComposer() {
    endWalk();
}

bool ReportComposer::fits(double height) const {
    return m_y + height <= m_footerTop + kTolerance;
}

bool ReportComposer::step(int records) {
    if (m_state == State::Finished) return false;
    try {
        if (m_state == State::NotStarted) begin();
        for (int i = 0; i < records && m_state == State::Walking; ++i) {
            if (m_dataset->eof()) {
                end();
                break;
            }
            printDetail(false);
            m_dataset->next();
        }
    } catch (...) {
        try {
            stop();
        } catch (...) {
        }
        endWalk();
        m_state = State::Finished;
        throw;
    }
    return m_state != State::Finished;
}

void ReportComposer::run() {
    while (step(1 << 20)) {
    }
}

void ReportComposer::stop() {
    if (m_state == State::Walking) end();
    m_state = State::Finished;
}

void ReportComposer::begin() {
    m_state = State::Walking;
    openPage();
    if (m_dataset) {
        m_walking = true;
        m_dataset->beginWalk();
        m_dataset->first();
    }
    const bool empty = m_dataset && m_dataset->eof();
    if (m_title >= 0) printBand(m_title);
    if (m_header >= 0 && !empty) printBand(m_header);
    if (!m_dataset || empty) {
        printDetail(empty);
        end();
    }
}

void ReportComposer::end() {
    closePage();
    endWalk();
    m_state = State::Finished;
}

void ReportComposer::endWalk() {
    if (!m_walking) return;
    m_walking = false;
    m_dataset->endWalk();
}

void ReportComposer::printDetail(bool blank) {
    if (m_detail < 0) return;
    if (m_detailsOnPage > 0 && !fits(m_layout->bandHeight(m_detail))) {
        closePage();
        openPage();
        if (m_header >= 0) printBand(m_header);
    }
    if (!blank) ++m_count;
    ++m_detailsOnPage;
    printBand(m_detail, blank);
}

void ReportComposer::printBand(int band, bool blank) {
    m_layout->evaluate(band, m_count, m_pageNumber, blank, m_texts);
    m_page.addBand(band, m_y, m_texts.data(), int(m_texts.size()));
    m_y += m_layout->bandHeight(band);
}

void ReportComposer::openPage() {
    m_page = ComposedPage(++m_pageNumber);
    m_y = m_layout->page().topMargin;
    m_detailsOnPage = 0;
}

void ReportComposer::closePage() {
    if (m_footer >= 0) {
        m_y = m_footerTop;
        printBand(m_footer);
    }
    m_page.squeeze();
    ++m_pagesDone;
    m_sink(std::move(m_page));
    m_page = ComposedPage(m_pageNumber + 1);
}
