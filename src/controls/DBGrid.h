#pragma once

#include "DBGridModel.h"

#include <QTableView>

// A data grid over a table: one row per record of the view, the current record highlighted
// and marked, and the table's cursor following the grid's current row and back. Read-only:
// typing changes nothing. Ctrl+Delete asks "Delete record?" and deletes the current record; a
// new record that was never typed into is dropped when the focus moves to another control of
// the window.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_model->dataSource(); }
    void setColumns(const QList<GridColumn>& columns);
    DBGridModel* gridModel() const { return m_model; }

signals:
    // A key was released while the grid had the focus.
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followTable(int row);
    void deleteWithQuestion();

    DBGridModel* m_model;
    bool m_following = false;
};
