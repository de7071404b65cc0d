#include "DataSource.h"

#include <QList>

namespace {

// Every source alive, so that updateRecord() reaches the controls of all the sources of one
// table (a window may bind a control through another window's source of the same table).
QList<DataSource*>& liveSources() {
    static QList<DataSource*> sources;
    return sources;
}

}  // namespace

DataSource::DataSource(QObject* parent) : QObject(parent) {
    liveSources().append(this);
}

DataSource::~DataSource() {
    liveSources().removeOne(this);
}

void DataSource::setDataSet(Table* table) {
    if (m_table == table) return;
    if (m_table) disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &Table::recordMoved, this, &DataSource::recordMoved);
        connect(table, &Table::recordChanged, this, &DataSource::recordChanged);
        connect(table, &Table::stateChanged, this, &DataSource::stateChanged);
        connect(table, &Table::viewChanged, this, &DataSource::viewChanged);
    }
    emit dataSetChanged();
}

Table::State DataSource::state() const {
    return m_table ? m_table->state() : Table::State::Inactive;
}

void DataSource::edit() {
    if (m_table && m_table->state() == Table::State::Browse) m_table->edit();
}

void DataSource::updateRecord() {
    if (!m_table) {
        emit updatingRecord();
        return;
    }
    // A copy: a control's hand-over may end with a source being destroyed.
    const QList<DataSource*> sources = liveSources();
    for (DataSource* source : sources)
        if (liveSources().contains(source) && source->m_table == m_table)
            emit source->updatingRecord();
}

void DataSource::post() {
    if (!m_table) return;
    updateRecord();
    m_table->post();
}
