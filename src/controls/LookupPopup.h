#pragma once

#include <QFrame>

class QAbstractItemModel;
class QListView;

// The drop-down list of a DBLookupComboBox: a popup window with a list view over the box's
// model. It lays out only the rows it shows, so a list of any length opens at once. Enter or a
// click chooses the current row; Escape closes; typed characters go to the box's search.
class LookupPopup : public QFrame {
    Q_OBJECT
public:
    // model is the box's; the popup does not own it. owner is the box, which owns the popup.
    LookupPopup(QAbstractItemModel* model, QWidget* owner);

    QListView* view() const { return m_view; }

    // Shows the list under the owner (above it where the screen ends), as wide as the owner,
    // with at most visibleRows rows, row current and in sight (-1: none).
    void popUp(int row, int visibleRows);
    // Makes row current and brings it into sight.
    void setCurrentRow(int row);

signals:
    void chosen(int row);
    void typed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_owner;
    QListView* m_view;
};
