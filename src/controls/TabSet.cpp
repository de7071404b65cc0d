/*
 * Draws a row of slanted tabs hanging from the top edge and lets the mouse select one. Painting
 * and hit testing both work from tabRects(), so what is seen is what is clicked. When the tabs are
 * wider than the widget, two arrows cover the right end and move m_first, the first tab laid out.
 * A click passes through clickTab(), where the handler may refuse it; setTabIndex() selects
 * without asking.
 */
#include "TabSet.h"

#include "Ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kMargin = 5;   // at both ends
constexpr int kSlant = 6;    // how far a tab's sides lean
constexpr int kArrows = 30;  // width of the two scroll arrows
}  // namespace

TabSet::TabSet(QWidget* parent) : QWidget(parent) {
    QFont f(ui::fontFamily(QStringLiteral("Tahoma")));
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TabSet::setTabs(const QStringList& tabs) {
    m_tabs = tabs;
    m_index = std::clamp(m_index, 0, int(tabs.size()) - 1);
    m_first = 0;
    update();
}

void TabSet::setTabIndex(int index) {
    m_index = index;
    update();
}

QSize TabSet::sizeHint() const {
    return {363, fontMetrics().height() + 8};
}

QList<QRect> TabSet::tabRects() const {
    QList<QRect> rects;
    int x = kMargin - kSlant;
    for (int i = 0; i < m_tabs.size(); ++i) {
        const int w = fontMetrics().horizontalAdvance(m_tabs[i]) + 2 * kSlant + 6;
        // Tabs scrolled off get an empty rectangle and take no room, so the list's indexes still
        // match m_tabs.
        if (i < m_first) {
            rects << QRect();
            continue;
        }
        rects << QRect(x, 0, w, height() - 1);
        x += w - kSlant;
    }
    return rects;
}

bool TabSet::arrowsShown() const {
    int total = 2 * kMargin;
    // Adds what tabRects() advances for each tab: three texts of 40 pixels give 10 + 3 * 52 = 166.
    // All tabs count, whatever m_first is, so scrolling does not make the arrows vanish.
    for (const QString& t : m_tabs) total += fontMetrics().horizontalAdvance(t) + kSlant + 6;
    return total > width();
}

QRect TabSet::arrowRect(int which) const {
    const int w = kArrows / 2;
    return QRect(width() - kArrows + which * w, 0, w, height());
}

int TabSet::tabAt(const QPoint& point) const {
    const QList<QRect> rects = tabRects();
    const int limit = arrowsShown() ? width() - kArrows : width();
    if (point.x() >= limit) return -1;
    for (int i = int(rects.size()) - 1; i >= 0; --i)  // later tabs lie under earlier ones' slants
        if (rects[i].isValid() && rects[i].adjusted(kSlant / 2, 0, -kSlant / 2, 0).contains(point))
            return i;
    return -1;
}

void TabSet::clickTab(int index) {
    if (index < 0 || index >= m_tabs.size() || index == m_index) return;
    bool allow = true;
    // The handler can clear allow to keep the old tab. If it throws, the selection also stays, as
    // setTabIndex() is not reached.
    if (m_handler) m_handler(index, allow);
    if (allow) setTabIndex(index);
}

void TabSet::mousePressEvent(QMouseEvent* event) {
    if (arrowsShown() && event->position().x() >= width() - kArrows) {
        const bool left = arrowRect(0).contains(event->position().toPoint());
        m_first = std::clamp(m_first + (left ? -1 : 1), 0, int(m_tabs.size()) - 1);
        update();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    ui::run([&] { clickTab(index); });
}

void TabSet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without arrows the user could not scroll back to hidden tabs, so the row returns to its
    // start.
    if (!arrowsShown()) m_first = 0;
}

void TabSet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QList<QRect> rects = tabRects();
    const int limit = arrowsShown() ? width() - kArrows : width();
    p.setClipRect(0, 0, limit, height());
    const auto drawTab = [&](int i) {
        const QRect r = rects[i];
        QPainterPath path;
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right() - kSlant, r.bottom());
        path.lineTo(r.left() + kSlant, r.bottom());
        path.closeSubpath();
        const bool selected = i == m_index;
        p.fillPath(path, selected ? palette().color(QPalette::Button).darker(115)
                                  : palette().color(QPalette::ToolTipBase));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawPath(path);
        p.drawText(r, Qt::AlignCenter, m_tabs[i]);
    };
    // Drawn from last to first, so each tab covers the slant of the one after it. The selected tab
    // comes last to lie over both neighbours, and is left out while scrolled off.
    for (int i = int(rects.size()) - 1; i >= m_first; --i)
        if (i != m_index) drawTab(i);
    if (m_index >= m_first && m_index < rects.size()) drawTab(m_index);
    p.setClipping(false);
    if (limit < width()) {
        for (int which = 0; which < 2; ++which) {
            const QRect a = arrowRect(which).adjusted(1, 2, -1, -2);
            p.fillRect(a, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(a);
            QPolygon tri;
            const QPoint c = a.center();
            tri << (which == 0 ? QPoint(c.x() - 3, c.y()) : QPoint(c.x() + 3, c.y()))
                << (which == 0 ? QPoint(c.x() + 2, c.y() - 4) : QPoint(c.x() - 2, c.y() - 4))
                << (which == 0 ? QPoint(c.x() + 2, c.y() + 4) : QPoint(c.x() - 2, c.y() + 4));
            p.setBrush(palette().color(QPalette::WindowText));
            p.drawPolygon(tri);
            // Otherwise the second arrow's drawRect() would fill its button with the triangle's
            // colour.
            p.setBrush(Qt::NoBrush);
        }
    }
}
