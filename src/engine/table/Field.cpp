/*
 * Gives typed and textual access to one column of a table's current record. A Field keeps no value
 * itself: reads and writes go through the table by index, and fieldvalue does the conversions.
 */
#include "Field.h"

#include "FieldValue.h"
#include "Table.h"

Field::Field(Table* table, int index, const FieldDef& def)
    : m_table(table), m_index(index), m_def(def) {}

QVariant Field::value() const {
    return m_table->currentValue(m_index);
}

bool Field::isNull() const {
    return value().isNull();
}

QString Field::asString() const {
    return displayText();
}

double Field::asFloat() const {
    return fieldvalue::toFloat(value());
}

QDate Field::asDate() const {
    return fieldvalue::toDate(value());
}

QString Field::text() const {
    return fieldvalue::editText(m_def, value());
}

QString Field::displayText() const {
    return fieldvalue::displayText(m_def, value());
}

void Field::setText(const QString& text) {
    // Checked before the conversion, so that outside edit mode the user hears of that and not of a
    // badly typed value.
    if (!m_table->editing()) {
        setValue(QVariant());  // raises the table's not-in-edit-mode error
        return;
    }
    setValue(fieldvalue::fromText(m_def, text));
}

void Field::setValue(const QVariant& stored) {
    m_table->setCurrentValue(m_index, stored);
}

void Field::clear() {
    setValue(QVariant());
}
