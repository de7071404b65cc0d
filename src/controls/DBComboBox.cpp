/*
 * Couples a combo box's item index to the text of a field, with the edit part as the go-between.
 * The edit part holds the binding and any typed text, and the binding calls pass straight to it.
 * Each time it shows the field anew, its fieldShown signal leads to syncIndex(), which picks the
 * matching item. Its modified flag marks typed text, which index and item changes must leave
 * alone.
 */
#include "DBComboBox.h"

#include "DBEdit.h"
#include "DataSource.h"
#include "Field.h"
#include "Ui.h"

#include <QAbstractItemModel>

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_edit(new DBEdit) {
    setEditable(true);
    setLineEdit(m_edit);
    // Typed text stays as typed: no completion, no new items, no item chosen for the text on
    // Enter or when the focus leaves.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    // Has to follow setLineEdit(), which makes these connections.
    disconnect(m_edit, &QLineEdit::returnPressed, this, nullptr);
    disconnect(m_edit, &QLineEdit::editingFinished, this, nullptr);

    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
    connect(m_edit, &QLineEdit::textEdited, this, &DBComboBox::onTextEdited);
    connect(m_edit, &DBEdit::fieldShown, this, &DBComboBox::syncIndex);
    // QComboBox makes the first item added current and puts its text into the edit part.
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &DBComboBox::onItemsChanged);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &DBComboBox::onItemsChanged);
    connect(items, &QAbstractItemModel::modelReset, this, &DBComboBox::onItemsChanged);
    connect(items, &QAbstractItemModel::dataChanged, this, &DBComboBox::onItemsChanged);
}

void DBComboBox::setDataSource(DataSource* source) {
    m_edit->setDataSource(source);
}

DataSource* DBComboBox::dataSource() const {
    return m_edit->dataSource();
}

void DBComboBox::setDataField(const QString& name) {
    m_edit->setDataField(name);
}

QString DBComboBox::dataField() const {
    return m_edit->dataField();
}

Field* DBComboBox::field() const {
    return m_edit->field();
}

void DBComboBox::setMaxLength(int length) {
    m_edit->setMaxLength(length);
}

void DBComboBox::updateRecord() {
    m_edit->updateRecord();
}

void DBComboBox::onActivated(int index) {
    Field* f = field();
    if (!f || f->readOnly() || index < 0) {
        m_edit->reset();
        return;
    }
    const QString text = itemText(index);
    const bool written = ui::run(
        [&] {
            dataSource()->edit();
            f->setText(text);
        },
        [this] { m_edit->reset(); });
    if (!written) return;
    // Typed text still marked as modified would later be handed over on top of the pick.
    if (m_edit->isModified()) m_edit->reset();
    emit changed(index);
}

void DBComboBox::onTextEdited() {
    if (currentIndex() != -1) {
        // No item is current once the text is typed; QComboBox clears the text with the index.
        const QString typed = m_edit->text();
        const int cursor = m_edit->cursorPosition();
        setCurrentIndex(-1);
        m_edit->setText(typed);
        m_edit->setCursorPosition(cursor);
        // setText() cleared the flag, and without it DBEdit::handOver() would skip the typed text.
        m_edit->setModified(true);
    }
    emit changed(-1);
}

void DBComboBox::onItemsChanged() {
    // An unmodified box takes its text from the field again, and the index follows through
    // fieldShown.
    if (!m_edit->isModified()) m_edit->reset();
}

void DBComboBox::syncIndex() {
    if (m_edit->isModified()) return;
    const QString text = m_edit->text();
    // Of equal items, the first becomes current.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == currentIndex()) return;
    setCurrentIndex(index);
    // With item "ABC" current and field text "abc", the index becomes -1, which empties the edit
    // part, so "abc" is put back.
    if (m_edit->text() != text) m_edit->setText(text);
}
