#pragma once

#include "DataSource.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>

// One column of a data grid: the field it shows, its title and the title's font, its width.
struct GridColumn {
    QString field;
    QString title;
    QFont titleFont;
    int width = 64;
};

// The rows of a data grid: the table's view, read by row without moving the cursor (a record
// being inserted shows at its row); the grid's view shows those in sight through DBGridWindow.
// The vertical header marks the current row. Follows every notice of the table. Cells are
// read-only unless the model is made editable; the grid's cell editor then writes the fields
// itself, so setData() is not used. A cell that cannot be read (a damaged file) shows empty, and
// the failure is shown with the default error display after the paint.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DBGridModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    Table* table() const { return m_source ? m_source->dataSet() : nullptr; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    Field* fieldOf(int column) const;
    // Editable cells: every cell whose field typing may change (not an auto-increment field).
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The table's current row changed (or the rows were read anew).
    void currentRowChanged(int row);

private:
    void reset();
    void rowChanged();

    QPointer<DataSource> m_source;
    QList<GridColumn> m_columns;
    std::vector<int> m_fieldIndex;  // per column, into the table's fields; -1 when not found
    int m_rows = 0;
    int m_markedRow = -1;
    bool m_editable = false;
    // A read failed and was shown. The failures after it are the same one (a server that is
    // away), not shown again at every paint, until a read goes through a while after the last
    // failure, or the view is made anew.
    mutable bool m_failing = false;
    mutable QElapsedTimer m_lastFailure;
};
