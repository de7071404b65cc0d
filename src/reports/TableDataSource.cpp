#include "TableDataSource.h"

#include "Table.h"

void TableDataSource::beginWalk() {
    m_table.first();
    m_table.disableControls();
    m_walking = true;
}

void TableDataSource::endWalk() {
    if (!m_walking) return;
    m_walking = false;
    m_table.enableControls();
}

void TableDataSource::first() {
    m_table.first();
}

void TableDataSource::next() {
    m_table.next();
}

bool TableDataSource::eof() const {
    return m_table.eof();
}

int TableDataSource::fieldIndex(const QString& name) const {
    const Field* f = m_table.findField(name);
    return f ? f->index() : -1;
}

bool TableDataSource::isNumberOrDate(int index) const {
    const FieldKind kind = m_table.fields()[std::size_t(index)]->kind();
    return kind != FieldKind::String && kind != FieldKind::Unknown;
}

QString TableDataSource::fieldText(int index) const {
    // A walk reads whole records from the table's row cache anyway, for the fields that have
    // no compact column copy; reading every field from there spares the walk the loading of
    // the copies (whole columns) before its first record.
    if (m_walking) return m_table.displayText(m_table.currentRow(), index);
    return m_table.fields()[std::size_t(index)]->displayText();
}
