#include "DBGridModel.h"

#include "Ui.h"

#include <utility>

namespace {

// How long after the last failed read a read that goes through ends the failure, in ms: more
// than the paints of one scroll take, so that the rows read before do not end it meanwhile.
constexpr qint64 kFailureEnds = 1000;

}  // namespace

DBGridModel::DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DBGridModel::setDataSource(DataSource* source) {
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DBGridModel::reset);
        connect(source, &DataSource::viewChanged, this, &DBGridModel::reset);
        connect(source, &DataSource::recordMoved, this, &DBGridModel::rowChanged);
        connect(source, &DataSource::stateChanged, this, &DBGridModel::rowChanged);
        connect(source, &DataSource::recordChanged, this, &DBGridModel::rowChanged);
        // Only the rows on screen are painted again.
        connect(source, &DataSource::recordsChanged, this, [this] {
            if (m_rows > 0 && !m_columns.isEmpty())
                emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        });
    }
    reset();
}

void DBGridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_fieldIndex.clear();
    endResetModel();
    // Until this call m_fieldIndex is empty, so data() answers a view that asks in between with
    // empty cells. reset() looks up the fields of the new columns.
    reset();
}

Field* DBGridModel::fieldOf(int column) const {
    Table* t = table();
    if (!t || column < 0 || column >= m_columns.size()) return nullptr;
    return t->findField(m_columns[column].field);
}

void DBGridModel::setEditable(bool on) {
    if (m_editable == on) return;
    m_editable = on;
    // With no rows or no columns index() would give invalid corners, and there is nothing to
    // redraw.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void DBGridModel::reset() {
    beginResetModel();
    Table* t = table();
    m_rows = t ? t->rowCount() : 0;
    m_fieldIndex.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        Field* f = fieldOf(c);
        m_fieldIndex.push_back(f ? f->index() : -1);
    }
    m_markedRow = t ? t->currentRow() : -1;
    m_failing = false;  // a view just made
    endResetModel();
    emit currentRowChanged(m_markedRow);
}

// The current row moved, or the current record changed: redraw the rows involved.
void DBGridModel::rowChanged() {
    Table* t = table();
    if (!t) return;
    // A row came or went, as when 5 rows become 6: redrawing single rows can't express that, so
    // everything is read anew.
    if (t->rowCount() != m_rows) {
        reset();
        return;
    }
    const int row = t->currentRow();
    const int before = m_markedRow;
    m_markedRow = row;
    // After a move from row 2 to row 5 both are redrawn, row 2 to lose its mark and row 5 to get
    // it. When the row stayed the same, the second block alone redraws it.
    if (before >= 0 && before < m_rows && before != row) {
        emit dataChanged(index(before, 0), index(before, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, before, before);
    }
    if (row >= 0 && row < m_rows) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentRowChanged(row);
}

int DBGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    Table* t = table();
    if (!t || !index.isValid() || index.column() >= int(m_fieldIndex.size())) return {};
    const int field = m_fieldIndex[index.column()];
    if (field < 0) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            // Qt asks while it paints the grid, where no message box may open: a read that fails
            // (a damaged file, a lost server) leaves the cell empty and is shown after the paint.
            QString text;
            const auto read = [&] { text = t->displayText(index.row(), field); };
            const std::optional<QString> failure = ui::failureOf(read);
            if (failure) {
                if (!std::exchange(m_failing, true)) ui::showErrorLater(*failure);
                m_lastFailure.start();
            } else if (m_failing && m_lastFailure.elapsed() > kFailureEnds) {
                m_failing = false;
            }
            return text;
        }
        case Qt::TextAlignmentRole: {
            const bool number = t->fields()[field]->isNumeric();
            return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size()) return {};
        if (role == Qt::DisplayRole) return m_columns[section].title;
        if (role == Qt::FontRole) return m_columns[section].titleFont;
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    Table* t = table();
    // The mark is taken from the table itself; m_markedRow only remembers which row has to be
    // redrawn when the mark leaves it.
    if (!t || section != t->currentRow()) return QString();
    // The indicator: the current record, the one being edited, a new one.
    switch (t->state()) {
        case Table::State::Insert:
            return QStringLiteral("*");
        case Table::State::Edit:
            return QStringLiteral("I");
        default:
            return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    Table* t = table();
    if (!m_editable || !t || !index.isValid() || index.column() >= int(m_fieldIndex.size()))
        return f;
    const int field = m_fieldIndex[index.column()];
    // A column without a field (-1) stays read-only, and the test for it must come first because
    // the index is used on the field list.
    if (field >= 0 && !t->fields()[field]->readOnly()) f |= Qt::ItemIsEditable;
    return f;
}
