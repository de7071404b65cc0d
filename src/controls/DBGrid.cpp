// The editable mode keeps typed text in a line editor over the current cell, apart from the
// field, until the table asks for it: the grid listens to its source's updatingRecord(), which
// the table sends before every post and every settling move. Every notice of the table shows
// the field's text in the editor anew, so whoever moves or posts the record asks for the text
// first. Qt's own commit paths (the delegate's setModelData) are left empty: the text reaches
// the field only when the table asks for it, on Enter, and when the focus leaves the grid.
#include "DBGrid.h"

#include "TextKeys.h"

#include "FieldLink.h"
#include "Ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

namespace {

constexpr int kQtDefaultMaxLength = 32767;

}  // namespace

// The line editor over the current cell of an editable grid. Before the first change to its
// text it puts the table into edit state; a refusal drops the key. A number field takes only
// the characters of a number, as an edit box does.
class DBGridCellEditor : public QLineEdit {
public:
    DBGridCellEditor(QWidget* parent, DBGrid* grid, const QString& fieldName)
        : QLineEdit(parent), m_grid(grid), m_link(new FieldLink(this)) {
        setFrame(false);
        m_link->setDataSource(grid->dataSource());
        m_link->setFieldName(fieldName);
        connect(this, &QLineEdit::textEdited, this, [this] { onTextEdited(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (textkeys::isTypedText(event) && !acceptsText(event->text())) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (!isReadOnly() && textkeys::changesText(event) && !m_grid->startEditing()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!event->commitString().isEmpty() && !acceptsText(event->commitString())) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (!isReadOnly() && !event->commitString().isEmpty() && !m_grid->startEditing()) {
            event->accept();
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }

private:
    bool acceptsText(const QString& text) const {
        return std::all_of(text.begin(), text.end(),
                           [this](QChar c) { return m_link->acceptsChar(c); });
    }

    // Text that changed without a key (the context menu's paste, a drop): the table goes into
    // edit state now, and the text stays.
    void onTextEdited() {
        const Table* t = m_grid->activeTable();
        if (!t || t->editing()) return;
        const QString typed = text();
        const int cursor = cursorPosition();
        if (!m_grid->startEditing()) {
            m_grid->showCellText();
            return;
        }
        if (text() != typed) {
            setText(typed);
            setCursorPosition(cursor);
        }
        setModified(true);
    }

    DBGrid* m_grid;
    FieldLink* m_link;
};

// The delegate of an editable grid: makes the cell editor and sends the editor's keys and its
// losing the focus to the grid, in place of Qt's commit-and-close on Tab, Enter, Escape and
// focus out.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const QList<GridColumn>& columns = m_grid->gridModel()->columns();
        const QString field =
            index.column() < columns.size() ? columns[index.column()].field : QString();
        auto* editor = new DBGridCellEditor(parent, m_grid, field);
        m_grid->m_editor = editor;
        m_grid->m_editorColumn = index.column();
        return editor;
    }

    void setEditorData(QWidget*, const QModelIndex&) const override { m_grid->showCellText(); }

    // The grid hands the text over itself, when the table asks for it.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (m_grid->m_editor == editor) {
            m_grid->m_editor = nullptr;
            m_grid->m_editorColumn = -1;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                // Escape belongs to the cell, not to a shortcut of the window.
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    event->accept();
                    return true;
                }
                return false;
            case QEvent::KeyPress:
                return m_grid->editKey(static_cast<QKeyEvent*>(event));
            case QEvent::FocusOut:
                if (m_grid->leavesGrid(static_cast<QFocusEvent*>(event))) m_grid->leaveGrid();
                return false;
            default:
                return false;
        }
    }

private:
    DBGrid* m_grid;
};

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent),
      m_model(new DBGridModel(this)),
      m_window(new DBGridWindow(m_model, this)) {
    setModel(m_window);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Uniform rows keep a million records as light as a hundred.
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    connect(m_model, &DBGridModel::currentRowChanged, this, &DBGrid::followTable);
    // A reset takes the cell editor away; the focus stays with the grid rather than moving on
    // to the next control of the window.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_editor && m_editor->hasFocus()) setFocus(Qt::OtherFocusReason);
    });
}

void DBGrid::setDataSource(DataSource* source) {
    if (DataSource* old = m_model->dataSource()) disconnect(old, nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source) connect(source, &DataSource::updatingRecord, this, &DBGrid::updateRecord);
}

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) setColumnWidth(c, columns[c].width);
}

void DBGrid::setEditable(bool on) {
    if (m_editable == on) return;
    if (!on) closeCellEditor();
    m_editable = on;
    m_model->setEditable(on);
    if (on && !m_delegate) {
        m_delegate = new DBGridDelegate(this);
        setItemDelegate(m_delegate);
    }
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
    followTable(m_model->table() ? m_model->table()->currentRow() : -1);
}

QLineEdit* DBGrid::cellEditor() const {
    return m_editor;
}

Table* DBGrid::activeTable() const {
    Table* t = m_model->table();
    return t && t->active() ? t : nullptr;
}

// The table moved: the grid's current row follows, in sight, without moving the table again.
void DBGrid::followTable(int row) {
    const QScopedValueRollback<bool> following(m_following, true);
    if (row >= 0)
        scrollToRecord(row);
    else
        showScrollBar();
    markCurrent(row);
}

void DBGrid::markCurrent(int record) {
    if (!selectionModel()) return;  // while the view takes its model
    const QScopedValueRollback<bool> following(m_following, true);
    const int row = m_window->rowOf(record);
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
        return;
    }
    const int column = std::clamp(m_column, 0, std::max(m_window->columnCount() - 1, 0));
    const QItemSelectionModel::SelectionFlags how =
        m_editable ? QItemSelectionModel::ClearAndSelect
                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(m_window->index(row, column), how);
}

// The user moved the grid's current row: the table follows. A move the table refuses (a
// pending record it cannot post) is shown, and the grid goes back to the table's row.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    Table* t = m_model->table();
    const int record = current.isValid() ? m_window->top() + current.row() : -1;
    if (current.isValid()) m_column = current.column();
    const bool userMove =
        !m_following && record >= 0 && t && t->active() && record != t->currentRow();
    // The editor closes with the move: its text goes to the field first. A refused text keeps
    // the editor, its cell and the row.
    if (m_editable && !m_following && m_editor && previous.isValid() &&
        !ui::run([this] { updateRecord(); })) {
        m_following = true;
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        m_following = false;
        if (m_editor) m_editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    {
        // Qt's scroll to the row is left out: the grid scrolls by record once the table moved.
        const QScopedValueRollback<bool> held(m_scrollHeld, true);
        QTableView::currentChanged(current, previous);
    }
    if (m_following || record < 0) return;
    if (userMove) ui::run([&] { t->moveToRow(record); });
    if (userMove && t->currentRow() != record)
        followTable(t->currentRow());
    else
        scrollToRecord(record);
}

QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const Table* t = activeTable();
    const int records = m_model->rowCount();
    const int columns = m_window->columnCount();
    if (!t || records == 0 || columns == 0) return QTableView::moveCursor(action, modifiers);
    int record = std::clamp(t->currentRow(), 0, records - 1);
    int column = std::clamp(m_column, 0, columns - 1);
    const int page = std::max(rowsInSight(), 1);
    const bool control = modifiers & Qt::ControlModifier;
    switch (action) {
        case MoveUp:
            --record;
            break;
        case MoveDown:
            ++record;
            break;
        case MovePageUp:
            record -= page;
            break;
        case MovePageDown:
            record += page;
            break;
        case MoveLeft:
            column = std::max(column - 1, 0);
            break;
        case MoveRight:
            column = std::min(column + 1, columns - 1);
            break;
        case MoveHome:
            column = 0;
            if (control) record = 0;
            break;
        case MoveEnd:
            column = columns - 1;
            if (control) record = records - 1;
            break;
        // Tab and Shift+Tab go on past the row's end, and past the last record to the first.
        case MoveNext:
            if (++column == columns) {
                column = 0;
                record = record + 1 == records ? 0 : record + 1;
            }
            break;
        case MovePrevious:
            if (--column < 0) {
                column = columns - 1;
                record = record == 0 ? records - 1 : record - 1;
            }
            break;
    }
    record = std::clamp(record, 0, records - 1);
    scrollToRecord(record);
    return m_window->index(m_window->rowOf(record), column);
}

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int record = m_window->top() + index.row();
    {
        // Qt's scroll, for the column; its rows are the window's, so its vertical part is lost.
        const QScopedValueRollback<bool> setting(m_settingBar, true);
        QTableView::scrollTo(index, hint);
    }
    if (m_following || m_scrollHeld)
        showScrollBar();
    else
        scrollToRecord(record, hint);
}

void DBGrid::scrollToRecord(int record, ScrollHint hint) {
    const int page = std::max(rowsInSight(), 1);
    int top = m_window->top();
    switch (hint) {
        case PositionAtTop:
            top = record;
            break;
        case PositionAtBottom:
            top = record - page + 1;
            break;
        case PositionAtCenter:
            top = record - page / 2;
            break;
        case EnsureVisible:
            if (record < top)
                top = record;
            else if (record >= top + page)
                top = record - page + 1;
            break;
    }
    moveWindow(top);
}

QModelIndex DBGrid::viewIndex(int record, int column) const {
    const int row = m_window->rowOf(record);
    return row < 0 ? QModelIndex() : m_window->index(row, column);
}

int DBGrid::rowsInSight() const {
    return viewport()->height() / std::max(verticalHeader()->defaultSectionSize(), 1);
}

void DBGrid::moveWindow(int top) {
    const int size = rowsInSight() + 1;
    const int records = m_model->rowCount();
    top = std::clamp(top, 0, m_window->maxTop(size));
    if (top != m_window->top() || size != m_window->size()) {
        const Table* t = m_model->table();
        const int current = t ? t->currentRow() : -1;
        const bool leaves = current < top || current >= std::min(top + size, records);
        // The editor is over the current record: its text reaches the field before the record
        // leaves sight.
        if (m_editor && leaves) {
            if (!ui::run([this] { updateRecord(); })) {
                showScrollBar();
                return;
            }
            closeCellEditor();
        }
        const QScopedValueRollback<bool> following(m_following, true);
        m_window->setWindow(top, size);
        markCurrent(t ? t->currentRow() : -1);
        updateEditorGeometries();
    }
    showScrollBar();
}

void DBGrid::showScrollBar() {
    const QScopedValueRollback<bool> setting(m_settingBar, true);
    const int page = std::max(rowsInSight(), 1);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(m_model->rowCount() - page, 0));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setValue(m_window->top());
}

// Qt sets the vertical scroll bar and the header's offset by the rows it holds: the bar is given
// back as it was, quietly, before the grid sets it by records.
void DBGrid::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    const int minimum = bar->minimum();
    const int maximum = bar->maximum();
    const int page = bar->pageStep();
    const int value = bar->value();
    {
        const QSignalBlocker quiet(bar);
        // At its top, so that Qt leaves the header's offset (and the editor's place) at 0.
        bar->setValue(0);
        QTableView::updateGeometries();
        if (verticalHeader()->offset() != 0) {  // kept from a larger window, say
            verticalHeader()->setOffset(0);
            updateEditorGeometries();
        }
        bar->setRange(minimum, maximum);
        bar->setPageStep(page);
        bar->setValue(value);
    }
    moveWindow(m_window->top());
}

void DBGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, 0);
    if (dy != 0 && !m_settingBar) moveWindow(verticalScrollBar()->value());
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    if (!m_pressedKeys.contains(event->key())) m_pressedKeys.append(event->key());
    if (editKey(event)) return;
    if (m_editable && textkeys::changesText(event)) {
        if (m_editor) {
            // The editor is open but the grid has the focus: the key goes into the cell.
            if (!m_editor->hasFocus()) {
                m_editor->setFocus(Qt::OtherFocusReason);
                QCoreApplication::sendEvent(m_editor, event);
            }
            event->accept();
            return;
        }
        // On an empty table typing starts a new record, whose cell then takes the key.
        const Table* t = activeTable();
        if (textkeys::isTypedText(event) && t && t->isEmpty() && !startEditing()) {
            event->accept();
            return;
        }
    }
    // Typing, or F2, opens the current record's cell, brought back into sight first.
    const bool opensCell = textkeys::changesText(event) || event->key() == Qt::Key_F2;
    if (const Table* t = activeTable(); m_editable && opensCell && t && !currentIndex().isValid())
        followTable(t->currentRow());
    QTableView::keyPressEvent(event);
}

bool DBGrid::editKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Delete && (mods & Qt::ControlModifier)) {
        ui::run([this] { deleteCurrent(); });
        event->accept();
        return true;
    }
    if (!m_editable) return false;
    std::function<void()> action;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
        action = [this] { moveToCell(-1); };
    } else if (mods != Qt::NoModifier) {
        return false;
    } else if (key == Qt::Key_Tab) {
        action = [this] { moveToCell(1); };
    } else if (key == Qt::Key_Up) {
        action = [this] { moveUp(); };
    } else if (key == Qt::Key_Down) {
        action = [this] { moveDown(); };
    } else if (key == Qt::Key_Insert) {
        action = [this] {
            if (Table* t = activeTable()) t->insert();
        };
    } else if (key == Qt::Key_Escape) {
        action = [this] { escape(); };
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_editor) {
        // Enter in the cell hands the text to the field and closes the editor.
        action = [this] {
            updateRecord();
            closeCellEditor();
        };
    } else {
        return false;
    }
    ui::run(action);
    event->accept();
    return true;
}

// Tab and Shift+Tab: the next or previous cell of the row, and past the row's end the first
// cell of the next row (as Down) or the last cell of the previous one (as Up).
void DBGrid::moveToCell(int step) {
    if (const Table* t = activeTable(); t && !currentIndex().isValid())
        followTable(t->currentRow());
    const QModelIndex at = currentIndex();
    const int column = at.column() + step;
    if (at.isValid() && column >= 0 && column < m_model->columnCount()) {
        setCurrentIndex(at.sibling(at.row(), column));
        return;
    }
    step > 0 ? moveDown() : moveUp();
    const QModelIndex now = currentIndex();
    if (now.isValid() && m_model->columnCount() > 1)
        setCurrentIndex(now.sibling(now.row(), step > 0 ? 0 : m_model->columnCount() - 1));
}

void DBGrid::moveUp() {
    Table* t = activeTable();
    if (!t) return;
    if (untouchedNewRecord())
        t->moveToRow(t->currentRow() - 1);  // the new record vanishes on the move
    else
        t->prior();
}

void DBGrid::moveDown() {
    Table* t = activeTable();
    if (!t) return;
    const int row = t->currentRow();
    const bool lastRow = row >= t->rowCount() - 1;
    if (untouchedNewRecord()) {
        // The appended last row stays; one inserted above others vanishes on the move.
        if (!lastRow) t->moveToRow(row + 1);
        return;
    }
    if (lastRow)
        t->append();
    else
        t->next();
}

void DBGrid::escape() {
    if (m_editor) {
        const bool typed = m_editor->isModified();
        closeCellEditor();  // the cell shows the field's text again
        if (typed) return;
    }
    if (Table* t = activeTable()) t->cancel();
}

bool DBGrid::startEditing() {
    DataSource* source = dataSource();
    if (!source || !activeTable()) return false;
    return ui::run([source] { source->edit(); });
}

bool DBGrid::untouchedNewRecord() const {
    const Table* t = activeTable();
    return t && t->state() == Table::State::Insert && !t->modified() &&
           !(m_editor && m_editor->isModified());
}

void DBGrid::updateRecord() {
    if (!m_editor || !m_editor->isModified()) return;
    Table* t = activeTable();
    Field* f = m_model->fieldOf(m_editorColumn);
    if (!t || !f) return;
    const QString typed = m_editor->text();
    if (!t->editing()) dataSource()->edit();
    if (!m_editor) return;  // the edit took the editor away with its rows
    f->setText(typed);
    if (m_editor) {
        m_editor->setModified(false);
        showCellText();
    }
}

// The editor shows the field's text of the current record, dropping typing not handed over.
void DBGrid::showCellText() {
    if (!m_editor) return;
    const Field* f = m_model->fieldOf(m_editorColumn);
    const QString text = f ? f->text() : QString();
    const int limit = f && f->kind() == FieldKind::String && f->size() > 0
                          ? std::max(f->size(), int(text.size()))
                          : kQtDefaultMaxLength;
    if (m_editor->maxLength() != limit) m_editor->setMaxLength(limit);
    if (m_editor->isModified() || m_editor->text() != text) m_editor->setText(text);
}

void DBGrid::closeCellEditor() {
    if (m_editor) closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::deleteCurrent() {
    Table* t = activeTable();
    if (!t || t->isEmpty()) return;
    if (m_confirmDelete) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                        QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
                        this);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
        if (box.exec() != QMessageBox::Ok) return;
    }
    t->deleteRecord();
}

void DBGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    if (m_pressedKeys.removeAll(event->key()) > 0)
        emit keyReleased(event->key(), event->modifiers());
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// Whether the focus went from the grid (or its editor) to another control of the window.
bool DBGrid::leavesGrid(const QFocusEvent* event) const {
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return false;
    const QWidget* to = QApplication::focusWidget();
    return !(to && (to == this || isAncestorOf(to)));
}

// Leaving drops a new record nobody typed into, and otherwise hands the cell's text to the
// field. A refused text takes the focus back into the cell.
void DBGrid::leaveGrid() {
    Table* t = activeTable();
    if (!t) return;
    if (untouchedNewRecord()) {
        closeCellEditor();
        ui::run([t] { t->cancel(); });
        return;
    }
    if (!ui::run([this] { updateRecord(); })) {
        if (m_editor) m_editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    closeCellEditor();
}

void DBGrid::focusOutEvent(QFocusEvent* event) {
    m_pressedKeys.clear();  // their releases go elsewhere
    QTableView::focusOutEvent(event);
    if (m_editable) {
        if (leavesGrid(event)) leaveGrid();
        return;
    }
    // Leaving for another control of this window drops a new record nobody typed into.
    const bool sameWindow =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    Table* t = m_model->table();
    if (sameWindow && t && t->state() == Table::State::Insert && !t->modified())
        ui::run([t] { t->cancel(); });
}

void DBGrid::keyboardSearch(const QString&) {}  // typing into the grid changes nothing
