#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

// A row of tabs drawn like worksheet tabs: the selected one grey, the others in the tooltip
// colour, scroll arrows at the right end when they do not fit.
class TabSet : public QWidget {
    Q_OBJECT
public:
    explicit TabSet(QWidget* parent = nullptr);

    void setTabs(const QStringList& tabs);
    const QStringList& tabs() const { return m_tabs; }
    int tabIndex() const { return m_index; }
    void setTabIndex(int index);  // selects without asking the handler

    // Called before a click selects another tab, with the new index; clearing allow keeps the
    // old selection.
    void setChangeHandler(std::function<void(int index, bool& allow)> handler) {
        m_handler = std::move(handler);
    }

    // Selects a tab as a click on it does.
    void clickTab(int index);
    // The tab under a point, or -1.
    int tabAt(const QPoint& point) const;
    bool arrowsShown() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QRect> tabRects() const;
    QRect arrowRect(int which) const;  // 0 left, 1 right

    QStringList m_tabs;
    int m_index = 0;
    int m_first = 0;  // the first tab shown
    std::function<void(int, bool&)> m_handler;
};
