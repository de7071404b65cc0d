#include "DBGrid.h"

#include "Ui.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DBGridModel(this)) {
    setModel(m_model);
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
}

void DBGrid::setDataSource(DataSource* source) { m_model->setDataSource(source); }

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) setColumnWidth(c, columns[c].width);
}

// The table moved: the grid's current row follows without moving the table again.
void DBGrid::followTable(int row) {
    m_following = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex at = m_model->index(row, column);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(at);
    }
    m_following = false;
}

// The user moved the grid's current row: the table follows. A move the table refuses (a
// pending record it cannot post) is shown, and the grid goes back to the table's row.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid()) return;
    Table* t = m_model->table();
    if (!t || !t->active() || current.row() == t->currentRow()) return;
    ui::run([&] { t->moveToRow(current.row()); });
    if (t->currentRow() != current.row()) followTable(t->currentRow());
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        ui::run([this] { deleteWithQuestion(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    emit keyReleased(event->key(), event->modifiers());
}

void DBGrid::deleteWithQuestion() {
    Table* t = m_model->table();
    if (!t || !t->active() || t->isEmpty()) return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    if (box.exec() == QMessageBox::Ok) t->deleteRecord();
}

void DBGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Leaving for another control of this window drops a new record nobody typed into.
    const bool sameWindow = event->reason() != Qt::ActiveWindowFocusReason &&
                            event->reason() != Qt::PopupFocusReason;
    Table* t = m_model->table();
    if (sameWindow && t && t->state() == Table::State::Insert && !t->modified())
        ui::run([t] { t->cancel(); });
}

void DBGrid::keyboardSearch(const QString&) {}  // typing into the grid changes nothing
