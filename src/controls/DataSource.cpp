/*
 * Passes on the signals of one table and sends requests for pending text through it, so that the
 * handlers registered there emit updatingRecord().
 */
#include "DataSource.h"

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    if (m_table) m_table->removePendingTextHandlers(this);
}

void DataSource::setDataSet(Table* table) {
    if (m_table == table) return;
    if (m_table) {
        disconnect(m_table, nullptr, this, nullptr);
        // The handler is no signal connection, so disconnect() does not remove it; left behind, it
        // would still call this source for its former table.
        m_table->removePendingTextHandlers(this);
    }
    m_table = table;
    if (table) {
        table->addPendingTextHandler(this, [this] { emit updatingRecord(); });
        connect(table, &Table::recordMoved, this, &DataSource::recordMoved);
        connect(table, &Table::recordChanged, this, &DataSource::recordChanged);
        connect(table, &Table::stateChanged, this, &DataSource::stateChanged);
        connect(table, &Table::viewChanged, this, &DataSource::viewChanged);
        connect(table, &Table::recordsChanged, this, &DataSource::recordsChanged);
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
    if (m_table)
        m_table->updateRecord();  // every source of the table, so every bound control
    else
        emit updatingRecord();
}

void DataSource::post() {
    if (!m_table) return;
    // Pending text must reach the fields before the record is posted; a refusal thrown here leaves
    // post() uncalled.
    updateRecord();
    m_table->post();
}
