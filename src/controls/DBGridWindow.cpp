/*
 * Translates between record numbers and window rows by one offset, the top record. Calls from a
 * view go up to the record model with the offset added, and its notices come down with it
 * subtracted, cut to the rows shown. Moving or resizing is told to the view as removals, a layout
 * change and insertions. A reset takes two slots: the first opens it while the old numbers stand,
 * and recordsReset() takes up the new count and closes it.
 */
#include "DBGridWindow.h"

#include <algorithm>

DBGridWindow::DBGridWindow(DBGridModel* records, QObject* parent)
    : QAbstractTableModel(parent), m_records(records) {
    connect(records, &QAbstractItemModel::modelAboutToBeReset, this,
            &DBGridWindow::beginResetModel);
    connect(records, &QAbstractItemModel::modelReset, this, &DBGridWindow::recordsReset);
    connect(records, &QAbstractItemModel::dataChanged, this, &DBGridWindow::recordsChanged);
    connect(records, &QAbstractItemModel::headerDataChanged, this,
            &DBGridWindow::recordHeadersChanged);
    recordsReset();
}

// With 100 records and size 10 the result is 91, so the last window shows records 91 to 99 in 9
// rows. A size of 1 still keeps one record in sight, and no records give 0.
int DBGridWindow::maxTop(int size) const {
    return std::max(m_records->rowCount() - std::max(size - 1, 1), 0);
}

void DBGridWindow::setWindow(int top, int size) {
    m_wanted = std::max(size, 1);
    top = std::clamp(top, 0, maxTop(m_wanted));
    const int rows = std::clamp(m_records->rowCount() - top, 0, m_wanted);
    // Every row shows a record at every step: the window shrinks before it moves, and grows
    // after.
    if (rows < m_rows) {
        // Going from top 85 to 91 of 100 records at size 10, row 9 must leave first, as it would
        // stand for record 100, which does not exist.
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (top != m_top) {
        // The current cell, the selection and the open editor go with their records, out of
        // sight with them.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Taken after the signal, since its receivers may create persistent indexes of their own
        // while handling it.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& at : before) {
            // With the top going from 10 to 13, row 5 becomes row 2, while row 1 gives -2 and its
            // index turns invalid.
            const int row = at.row() + m_top - top;
            after << (row >= 0 && row < m_rows ? index(row, at.column()) : QModelIndex());
        }
        m_top = top;
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        if (m_rows > 0) emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

int DBGridWindow::rowOf(int record) const {
    return record >= m_top && record < m_top + m_rows ? record - m_top : -1;
}

void DBGridWindow::recordsReset() {
    // The top is settled first because the row count depends on it.
    m_top = std::clamp(m_top, 0, maxTop(m_wanted));
    m_rows = std::clamp(m_records->rowCount() - m_top, 0, m_wanted);
    endResetModel();
}

void DBGridWindow::recordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    // With top 10 and 5 rows, a change of records 8 to 12 becomes rows 0 to 2. One wholly outside,
    // or an empty window, gives from > to and sends nothing.
    const int from = std::max(topLeft.row(), m_top) - m_top;
    const int to = std::min(bottomRight.row(), m_top + m_rows - 1) - m_top;
    if (from <= to)
        emit dataChanged(index(from, topLeft.column()), index(to, bottomRight.column()), roles);
}

void DBGridWindow::recordHeadersChanged(Qt::Orientation orientation, int first, int last) {
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    const int from = std::max(first, m_top) - m_top;
    const int to = std::min(last, m_top + m_rows - 1) - m_top;
    if (from <= to) emit headerDataChanged(orientation, from, to);
}

QModelIndex DBGridWindow::recordIndex(const QModelIndex& index) const {
    return index.isValid() ? m_records->index(m_top + index.row(), index.column()) : QModelIndex();
}

int DBGridWindow::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DBGridWindow::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_records->columnCount();
}

QVariant DBGridWindow::data(const QModelIndex& index, int role) const {
    return m_records->data(recordIndex(index), role);
}

QVariant DBGridWindow::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) section += m_top;
    return m_records->headerData(section, orientation, role);
}

Qt::ItemFlags DBGridWindow::flags(const QModelIndex& index) const {
    return m_records->flags(recordIndex(index));
}
