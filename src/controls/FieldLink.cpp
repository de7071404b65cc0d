/*
 * Narrows a data source's notices to those that matter for one named field and answers the
 * control's questions about that field. Nothing found is kept: field() searches the table at each
 * call, so a reopened or exchanged table leaves no stale pointer. The answers therefore hold only
 * until the table changes.
 */
#include "FieldLink.h"

#include "Field.h"
#include "FieldValue.h"

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source) {
    if (m_source == source) return;
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &FieldLink::dataChanged);
        connect(source, &DataSource::recordMoved, this, &FieldLink::dataChanged);
        connect(source, &DataSource::stateChanged, this, &FieldLink::dataChanged);
        connect(source, &DataSource::viewChanged, this, &FieldLink::dataChanged);
        connect(source, &DataSource::recordChanged, this, &FieldLink::onRecordChanged);
        connect(source, &DataSource::updatingRecord, this, &FieldLink::updateRecord);
        connect(source, &QObject::destroyed, this, &FieldLink::dataChanged);
    }
    emit dataChanged();
}

void FieldLink::setFieldName(const QString& name) {
    if (m_fieldName == name) return;
    m_fieldName = name;
    emit dataChanged();
}

Field* FieldLink::field() const {
    if (!m_source || m_fieldName.isEmpty()) return nullptr;
    Table* table = m_source->dataSet();
    if (!table || !table->active()) return nullptr;
    return table->findField(m_fieldName);
}

bool FieldLink::canModify() const {
    const Field* f = field();
    return f && !f->readOnly();
}

bool FieldLink::editing() const {
    const Field* f = field();
    return f && f->table()->editing();
}

void FieldLink::edit() {
    if (m_source) m_source->edit();
}

bool FieldLink::acceptsChar(QChar c) const {
    const Field* f = field();
    if (!f || !f->isNumeric()) return true;
    // Each character is judged alone, so "1-e" passes here. Where the separator is a comma, '.' is
    // refused.
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
        c == QLatin1Char('-') || c == QLatin1Char('E') || c == QLatin1Char('e'))
        return true;
    return c == fieldvalue::decimalSeparator();  // the one the field reads numbers with
}

void FieldLink::onRecordChanged(int field) {
    const Field* f = this->field();
    // With the bound field at index 3, a notice for 2 is dropped, while 3 and -1 pass. When no
    // field is found the notice passes too.
    if (field < 0 || !f || f->index() == field) emit dataChanged();
}
