/*
 * Serves a table's rows to a view from one cached block of texts. The constructor counts the rows
 * and prepares a single select, which data reruns through readBlock whenever the wanted row lies
 * outside the cache.
 */
#include "SqliteTableModel.h"

#include <sqlite3.h>

namespace {

constexpr int kBlock = 64;

}  // namespace

SqliteTableModel::SqliteTableModel(const QString& path, const QString& table,
                                   const QStringList& columns)
    : m_columns(int(columns.size())) {
    sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(m_db, QStringLiteral("SELECT count(*) FROM %1").arg(table).toUtf8(), -1,
                       &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW) m_rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    // Starting at a row id lets SQLite seek there, where an OFFSET would step over every earlier
    // row.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2")
            .arg(columns.join(QLatin1String(", ")), table);
    sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_select, nullptr);
}

SqliteTableModel::~SqliteTableModel() {
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(m_select);
    sqlite3_close(m_db);
}

int SqliteTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int SqliteTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

void SqliteTableModel::readBlock(int first) const {
    m_first = first;
    m_count = 0;
    m_cells.clear();
    // A statement that has been stepped must be reset before it takes new bindings.
    sqlite3_reset(m_select);
    // Rows count from 0 and row ids from 1.
    sqlite3_bind_int64(m_select, 1, first + 1);
    sqlite3_bind_int(m_select, 2, kBlock);
    while (sqlite3_step(m_select) == SQLITE_ROW) {
        for (int c = 0; c < m_columns; ++c)
            m_cells.push_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_select, c)),
                                  sqlite3_column_bytes(m_select, c)));
        ++m_count;
    }
}

QVariant SqliteTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const int row = index.row();
    // Blocks start at multiples of kBlock: row 130 loads from 128, so rows 128 to 191. The initial
    // m_first of -1 with no rows makes the first call read.
    if (row < m_first || row >= m_first + m_count) readBlock(row - row % kBlock);
    const int at = row - m_first;
    // Still outside after the read means the select gave no such row.
    if (at < 0 || at >= m_count) return {};
    return m_cells[std::size_t(at * m_columns + index.column())];
}
