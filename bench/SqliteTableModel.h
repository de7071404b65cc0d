#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The grid benchmarks' anchor: the least a table model over SQLite's C API needs to show a
// table file's records in a bare QTableView. The count comes from count(*) when it is made;
// a cell is read with the rows around it, a block at a time, by row id (the benchmark's
// register has no gaps in its row ids).
class SqliteTableModel : public QAbstractTableModel {
public:
    SqliteTableModel(const QString& path, const QString& table, const QStringList& columns);
    ~SqliteTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void readBlock(int first) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    mutable int m_first = -1;  // the first row of the block read
    mutable int m_count = 0;
    mutable std::vector<QString> m_cells;  // m_count rows of m_columns texts
};
