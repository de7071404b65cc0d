#pragma once

#include <QComboBox>

class DataSource;
class DBEdit;
class Field;

// A combo box with an edit part, bound to one field as a DBEdit is (its edit part is one): it
// shows the field's text, typing starts edit state, the typed text (any text, cut to the box's
// length) reaches the field when the focus leaves or on DataSource::updateRecord(). Picking an
// item writes it into the field at once; a refusal is shown with the default error display and
// the box shows the field again. The items are the window's; the item whose text
// equals the field's exactly is the current one, else none.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    // The source whose table holds the field; the box does not own it.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    // The name of the bound field.
    void setDataField(const QString& name);
    QString dataField() const;
    // The bound field while its table is open, else nullptr.
    Field* field() const;

    // The edit part, which holds the typed text until it is handed over. Owned by the box.
    DBEdit* dbEdit() const { return m_edit; }
    // The most characters the edit part takes, as DBEdit::setMaxLength.
    void setMaxLength(int length);

    // Hands the typed text to the field, as DBEdit::updateRecord(). Throws as it does.
    void updateRecord();

signals:
    // The user changed the box: itemIndex is the item picked, or -1 after typing by hand
    // (also when the typed text equals an item). Not sent when the box shows another record.
    void changed(int itemIndex);

private:
    void onActivated(int index);
    void onTextEdited();
    void onItemsChanged();
    void syncIndex();

    DBEdit* m_edit;
};
