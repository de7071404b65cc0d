#pragma once

#include "DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Field;

// The tie of one control to one field of a data source's table: finds the field, passes on
// the notices that concern it, and starts editing for the control. Not part of the controls'
// interface; each data-aware control owns one.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    // The source the field is read through; the link does not own it.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }

    // The field's name, matched without case as Table::findField matches it.
    void setFieldName(const QString& name);
    QString fieldName() const { return m_fieldName; }

    // The bound field of an open table; nullptr without a source, a table, an open table or a
    // field of that name.
    Field* field() const;
    // True when the field exists and typing may change it (not an auto-increment field).
    bool canModify() const;
    // True when the table is in edit or insert state.
    bool editing() const;
    // Puts a browsing table into edit state before the control changes its text (on an empty
    // view the table starts a new record). Throws as Table::edit.
    void edit();

    // Whether c may be typed into the field: a number field takes only the digits, '+', '-',
    // 'E', 'e' and the locale's decimal separator; every other field takes every character.
    bool acceptsChar(QChar c) const;

signals:
    // The control shows the field anew: the record moved, the table's state or view changed,
    // the source got another table, or the field's value changed.
    void dataChanged();
    // The control hands its pending text to the field now (DataSource::updateRecord()).
    void updateRecord();

private:
    void onRecordChanged(int field);

    QPointer<DataSource> m_source;
    QString m_fieldName;
};
