#pragma once

#include "FieldDef.h"

#include <QDate>
#include <QString>
#include <QVariant>

class Table;

// One field of a table, reading and writing the table's current record. Owned by its table;
// valid as long as the table lives, and used on the table's thread only. The reads give null
// (and 0, an invalid date, an empty text) on a closed table or one with no current record; the
// writes require the table in edit or insert state.
class Field {
public:
    Field(Table* table, int index, const FieldDef& def);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Table* table() const { return m_table; }
    int index() const { return m_index; }
    const FieldDef& def() const { return m_def; }
    const QString& fieldName() const { return m_def.name; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    const QString& displayFormat() const { return m_def.displayFormat; }
    const QString& editMask() const { return m_def.editMask; }
    bool isNumeric() const {
        return m_def.kind == FieldKind::Float || m_def.kind == FieldKind::AutoInc;
    }
    bool readOnly() const { return m_def.kind == FieldKind::AutoInc; }

    // The value in the current record: null when the field is empty or there is no record.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;  // the display text
    double asFloat() const;
    QDate asDate() const;

    // The text shown while editing, and the text shown at rest; both empty when null.
    QString text() const;
    QString displayText() const;

    // Puts typed text into the current record (see fieldvalue::fromText for the rules).
    // Requires edit or insert state; throws EDatabaseError with the refusal message and leaves
    // the record as it was.
    void setText(const QString& text);
    void setValue(const QVariant& stored);  // a stored value as it is
    void clear();

private:
    Table* m_table;
    int m_index;
    FieldDef m_def;
};
