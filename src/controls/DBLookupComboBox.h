#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStringList>

class DataSource;
class Field;
class FieldLink;
class LookupPopup;
class QListView;
class QStringListModel;

// A pick list bound to one field (the data side) whose entries are the rows of another table
// (the list side, reached through its own data source). The list holds the list field of every
// row of the list table, in the table's order; it is read without moving that table's cursor
// and kept until the list table gives notice of a change. The box shows the row whose key
// field equals the bound field's value exactly (case counts), else nothing, and leaves the
// value as it is. While the box is shown and the list table is browsing, a new record or value
// on the data side moves the list table's cursor to the row shown; nothing else moves it. Choosing
// a row (click or Enter in the drop-down list, Up and Down, typing the beginning of a name) writes
// its key into the bound field, putting a browsing table into edit state first; nothing else can be
// entered. A refusal of the user's choice is shown with the default error display; chooseRow()
// called directly throws.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    // How long typed characters keep adding to one search, in milliseconds.
    static constexpr int SearchInterval = 1000;

    explicit DBLookupComboBox(QWidget* parent = nullptr);

    // The data side: the source whose table holds the field written; not owned.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const;
    // The bound field while its table is open, else nullptr.
    Field* field() const;

    // The list side: the source whose table gives the rows; not owned. Without one, or while
    // its table is closed or lacks the fields, the list is empty.
    void setListSource(DataSource* source);
    DataSource* listSource() const;
    // The field of the list table compared with the bound field and written into it.
    void setKeyField(const QString& name);
    QString keyField() const { return m_keyField; }
    // The field of the list table the box shows.
    void setListField(const QString& name);
    QString listField() const { return m_listField; }

    // The shown names of the list, row by row.
    QStringList listNames();
    // What choosing row does: shows it and writes its key into the bound field. Nothing for a
    // row outside the list. Throws as DataSource::edit() and Field::setText(); the box then
    // shows the field's value again.
    void chooseRow(int row);

    // The drop-down list, built on the box's model; its view is the list's widget.
    void showPopup() override;
    void hidePopup() override;
    bool popupVisible() const;
    QListView* listView() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showField();
    void onDataChanged();
    void followShownRow();
    void invalidateList();
    void onListRecordChanged(int field);
    void onListStateChanged();
    void ensureList();
    int rowOfKey(const QString& key);
    int searchRow(const QString& typed);
    void search(const QString& text);
    void step(int delta);

    FieldLink* m_link;
    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;

    QStringListModel* m_model;
    LookupPopup* m_popup;
    bool m_listValid = false;
    QStringList m_keys;            // the key field of every row
    QStringList m_names;           // the list field of every row; the model's strings
    QHash<QString, int> m_keyRow;  // the first row of each key; made when first needed
    QStringList m_folded;          // the names folded for the search; made when first needed

    QString m_typed;  // the characters of the search going on
    QElapsedTimer m_typedAt;
};
