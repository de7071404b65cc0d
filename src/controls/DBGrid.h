#pragma once

#include "DBGridModel.h"
#include "DBGridWindow.h"

#include <QPointer>
#include <QTableView>

class QLineEdit;
class DBGridCellEditor;
class DBGridDelegate;

// A data grid over a table: one row per record of the view, the current record highlighted
// and marked, and the table's cursor following the grid's current row and back. The view holds
// only the rows in sight (DBGridWindow); its vertical scroll bar counts records. The keys move
// the table and scroll its record into sight; the wheel and the scroll bar scroll without
// moving it, and the current record shows neither highlight nor mark while out of sight, the
// next key moving on from it. The table moving brings its record into sight. A new record
// that was never typed into is dropped when the focus moves to another control of the window.
// Ctrl+Delete deletes the current record, after the question "Delete record?" unless that is
// switched off.
//
// Read-only by default: typing changes nothing and whole rows are selected. In the editable
// mode (setEditable(true)) the current cell is selected, and typing into it opens a line editor
// on it and starts editing the row (on an empty table the table starts a new record). The keys
// then work on the table:
//   Insert         a new record before the current one
//   Down           the next row; on the last row a new record is appended
//   Up             the previous row
//   Tab, Shift+Tab the next or previous cell, past the row's end as Down or Up
//   Escape         first undoes the typing in the cell, then drops the row's change
// Up drops a new record that was not typed into, and so does Down, except on the appended last
// row, where Down does nothing. Moving to another row posts a changed row. The editor keeps
// its typed text until the table asks for it (DataSource::updateRecord(), which every move and
// post does), the focus leaves the grid for another control of its window, or a scroll takes
// its record out of sight; a scroll that keeps the record in sight moves the editor with it.
// Failures of the engine are shown with the default error display; a refused text stays in the
// editor, and a scroll that would take its record away does not happen.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // The source whose table the grid shows; the grid does not own it.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_model->dataSource(); }
    void setColumns(const QList<GridColumn>& columns);
    // Every record of the view, one row each; model() holds the rows in sight.
    DBGridModel* gridModel() const { return m_model; }
    // The record shown in the top row.
    int topRecord() const { return m_window->top(); }
    // The view's index of a record's cell, invalid while the record is out of sight.
    QModelIndex viewIndex(int record, int column = 0) const;
    // Scrolls the record into sight as scrollTo() does a row, without moving the table.
    void scrollToRecord(int record, ScrollHint hint = EnsureVisible);

    // The editable mode described above; off by default.
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }
    // Whether Ctrl+Delete asks "Delete record?" first (the default) or deletes at once.
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool confirmDelete() const { return m_confirmDelete; }

    // The open cell editor, or nullptr; owned by the grid.
    QLineEdit* cellEditor() const;
    // Hands the text typed into the cell editor to its field; nothing when nothing was typed.
    // Throws the field's EDatabaseError, and the editor keeps its text.
    void updateRecord();

signals:
    // A key was released while the grid had the focus, and its press had come to the grid too:
    // the release of a key that closed a dialog over the grid is not one.
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The right button opens the popup menu only: it leaves the current record where it is.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The keys that change the row move by records, from the table's current one.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The window takes as many rows as the viewport shows, and the scroll bar counts records.
    void updateGeometries() override;
    // A vertical scroll moves the window; Qt's own vertical offset stays at 0.
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class DBGridCellEditor;
    friend class DBGridDelegate;

    Table* activeTable() const;
    void followTable(int row);
    // The grid's current cell and selection on the record, or none when it is out of sight.
    void markCurrent(int record);
    // The rows the viewport shows whole.
    int rowsInSight() const;
    // Shows the records from `top`, as many as are in sight; when the cell editor's text is
    // refused (shown), the window stays.
    void moveWindow(int top);
    // The vertical scroll bar set by records: the window's top, the rows in sight.
    void showScrollBar();
    void deleteCurrent();
    // The keys of the editable mode, from the grid or its editor; true when the key was one.
    bool editKey(QKeyEvent* event);
    void moveToCell(int step);
    void moveUp();
    void moveDown();
    void escape();
    // Puts the table into edit state for typing; false when the engine refused (shown).
    bool startEditing();
    bool untouchedNewRecord() const;
    bool leavesGrid(const QFocusEvent* event) const;
    void leaveGrid();
    void showCellText();
    void closeCellEditor();

    DBGridModel* m_model;
    DBGridWindow* m_window;
    DBGridDelegate* m_delegate = nullptr;
    QPointer<QLineEdit> m_editor;  // the open cell editor
    int m_editorColumn = -1;
    int m_column = 0;           // the current column, kept while the current record is out of sight
    bool m_settingBar = false;  // the scroll bar's moves are the grid's own, not the user's
    bool m_scrollHeld = false;  // Qt's scroll to the current row waits for the table to move
    bool m_following = false;
    bool m_editable = false;
    bool m_confirmDelete = true;
    QList<int> m_pressedKeys;  // the keys pressed in the grid and not yet released
};
