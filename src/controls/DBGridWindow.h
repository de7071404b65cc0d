#pragma once

#include "DBGridModel.h"

#include <QAbstractTableModel>

// The rows of a data grid in sight: a window over the grid's model of every record, from the
// record at its top. The view lays out and keeps state per row for these rows only, so a view
// of ten million records costs no more than one of a screenful. Every notice of the records
// reaches the window's rows that show them; a reset of the records resets the window, with its
// top kept in range.
class DBGridWindow : public QAbstractTableModel {
    Q_OBJECT
public:
    DBGridWindow(DBGridModel* records, QObject* parent = nullptr);

    DBGridModel* records() const { return m_records; }
    int top() const { return m_top; }
    int size() const { return m_wanted; }
    // Shows `size` records from the record `top`: fewer at the end of the records, and the top
    // moved back so that at least size - 1 are shown where there are that many.
    void setWindow(int top, int size);
    // The window's row of a record, or -1 when it is not in sight.
    int rowOf(int record) const;
    // The largest top a window of size rows takes: at least size - 1 records shown at the end.
    int maxTop(int size) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QModelIndex recordIndex(const QModelIndex& index) const;
    void recordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                        const QList<int>& roles);
    void recordHeadersChanged(Qt::Orientation orientation, int first, int last);
    void recordsReset();

    DBGridModel* m_records;
    int m_top = 0;
    int m_rows = 0;    // the rows shown
    int m_wanted = 1;  // the rows asked for
};
