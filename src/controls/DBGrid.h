#pragma once

#include "DBGridModel.h"

#include <QPointer>
#include <QTableView>

class QLineEdit;
class DBGridCellEditor;
class DBGridDelegate;

// A data grid over a table: one row per record of the view, the current record highlighted
// and marked, and the table's cursor following the grid's current row and back. A new record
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
// post does) or the focus leaves the grid for another control of its window. Failures of the
// engine are shown with the default error display; a refused text stays in the editor.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    // The source whose table the grid shows; the grid does not own it.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_model->dataSource(); }
    void setColumns(const QList<GridColumn>& columns);
    DBGridModel* gridModel() const { return m_model; }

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

private:
    friend class DBGridCellEditor;
    friend class DBGridDelegate;

    Table* activeTable() const;
    void followTable(int row);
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
    DBGridDelegate* m_delegate = nullptr;
    QPointer<QLineEdit> m_editor;  // the open cell editor
    int m_editorColumn = -1;
    bool m_following = false;
    bool m_editable = false;
    bool m_confirmDelete = true;
    QList<int> m_pressedKeys;  // the keys pressed in the grid and not yet released
};
