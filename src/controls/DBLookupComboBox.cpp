/*
 * Shows a field's value as an entry of a list read from another table, and writes the key of a
 * chosen entry into the field. m_keys and m_names are parallel: position n in both is row n of the
 * list table and entry n of the box. Notices from the list source make the lists be read again or
 * patch one row, and notices from the field select the matching entry. Choices from the popup, the
 * arrow keys and typed text all pass through chooseRow(), the one place that writes the field.
 */
#include "DBLookupComboBox.h"

#include "Ui.h"

#include "DataSource.h"
#include "Field.h"
#include "FieldLink.h"
#include "LookupPopup.h"
#include "TextKeys.h"
#include "TurkishFold.h"

#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(this)), m_model(new QStringListModel(this)) {
    setEditable(false);
    // The size hint of the default policy measures every entry; a long list must not pay.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    setModel(m_model);
    m_popup = new LookupPopup(m_model, this);
    // Qt calls these from its event handling: a refusal is shown here, the box showing the
    // field again already.
    const auto choose = [this](int row) { ui::run([this, row] { chooseRow(row); }); };
    connect(m_popup, &LookupPopup::chosen, this, choose);
    connect(m_popup, &LookupPopup::typed, this,
            [this](const QString& text) { ui::run([this, &text] { search(text); }); });
    // QComboBox emits activated for a user's choice only, not for setCurrentIndex(), so
    // showField() can change the entry without writing the field.
    connect(this, &QComboBox::activated, this, choose);
    connect(m_link, &FieldLink::dataChanged, this, &DBLookupComboBox::onDataChanged);
}

void DBLookupComboBox::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}

DataSource* DBLookupComboBox::dataSource() const {
    return m_link->dataSource();
}

void DBLookupComboBox::setDataField(const QString& name) {
    m_link->setFieldName(name);
}

QString DBLookupComboBox::dataField() const {
    return m_link->fieldName();
}

Field* DBLookupComboBox::field() const {
    return m_link->field();
}

void DBLookupComboBox::setListSource(DataSource* source) {
    // Setting the same source again would otherwise connect every signal a second time.
    if (m_listSource == source) return;
    if (m_listSource) disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DBLookupComboBox::invalidateList);
        connect(source, &DataSource::viewChanged, this, &DBLookupComboBox::invalidateList);
        connect(source, &DataSource::stateChanged, this, &DBLookupComboBox::onListStateChanged);
        connect(source, &DataSource::recordChanged, this, &DBLookupComboBox::onListRecordChanged);
        connect(source, &QObject::destroyed, this, &DBLookupComboBox::invalidateList);
    }
    invalidateList();
}

DataSource* DBLookupComboBox::listSource() const {
    return m_listSource;
}

void DBLookupComboBox::setKeyField(const QString& name) {
    m_keyField = name;
    invalidateList();
}

void DBLookupComboBox::setListField(const QString& name) {
    m_listField = name;
    invalidateList();
}

QStringList DBLookupComboBox::listNames() {
    ensureList();
    return m_names;
}

void DBLookupComboBox::invalidateList() {
    m_listValid = false;
    // showField() calls ensureList(), so the list is rebuilt at once rather than at the next use.
    // Each call therefore reads all rows of the list table.
    showField();
}

// A row that comes or goes (a new row, a new row dropped) changes the list; starting to edit
// a row does not.
void DBLookupComboBox::onListStateChanged() {
    const Table* table = m_listSource ? m_listSource->dataSet() : nullptr;
    const int rows = table && table->active() ? table->rowCount() : 0;
    // The row count tells the cases apart: 10 keys against 11 rows means a new row and a rebuild,
    // 10 against 10 leaves the list alone.
    if (!m_listValid || rows != m_keys.size()) invalidateList();
}

void DBLookupComboBox::onListRecordChanged(int field) {
    const Table* table = m_listSource ? m_listSource->dataSet() : nullptr;
    const Field* key = table ? table->findField(m_keyField) : nullptr;
    const Field* list = table ? table->findField(m_listField) : nullptr;
    // A change to a field that is neither key nor list text can't alter an entry. A negative field
    // number names no single field, so it passes here and leads to a rebuild below.
    if (field >= 0 && (!key || key->index() != field) && (!list || list->index() != field)) return;
    const int row = table ? table->currentRow() : -1;
    // Past this check m_keys has at least one entry, and ensureList() fills it only when both
    // fields were found. The lines below rely on that when they use key and list without a null
    // test.
    if (field < 0 || !m_listValid || row < 0 || row >= m_keys.size() ||
        table->rowCount() != m_keys.size()) {
        invalidateList();
        return;
    }
    // One row's text changed while it is being edited.
    m_keys[row] = table->displayText(row, key->index());
    m_names[row] = list == key ? m_keys[row] : table->displayText(row, list->index());
    // Both are derived from m_keys and m_names, and an empty one is rebuilt at its next use by
    // rowOfKey() or searchRow().
    m_keyRow.clear();
    m_folded.clear();
    m_model->setData(m_model->index(row), m_names[row]);
    showField();
}

void DBLookupComboBox::ensureList() {
    if (m_listValid) return;
    m_listValid = true;
    QStringList keys;
    QStringList names;
    const Table* table = m_listSource ? m_listSource->dataSet() : nullptr;
    const Field* key = table && table->active() ? table->findField(m_keyField) : nullptr;
    const Field* list = table && table->active() ? table->findField(m_listField) : nullptr;
    // If either field is missing or the table is not active, both lists end up empty and the box
    // has no entries.
    if (key && list) {
        const int rows = table->rowCount();
        keys.reserve(rows);
        for (int row = 0; row < rows; ++row) keys.append(table->displayText(row, key->index()));
        if (list == key) {
            names = keys;
        } else {
            names.reserve(rows);
            for (int row = 0; row < rows; ++row)
                names.append(table->displayText(row, list->index()));
        }
    }
    m_keys = std::move(keys);
    m_names = std::move(names);
    m_keyRow.clear();
    m_folded.clear();
    // This resets the model, which can change the box's current index, so callers must read
    // currentIndex() after ensureList(), not before.
    m_model->setStringList(m_names);
}

int DBLookupComboBox::rowOfKey(const QString& key) {
    ensureList();
    if (m_keyRow.isEmpty() && !m_keys.isEmpty()) {
        m_keyRow.reserve(m_keys.size());
        // Runs backwards so that the first of several rows with one key wins: for keys A, B, A the
        // map gets A at 2, B at 1, then A at 0, which replaces the 2.
        for (int row = int(m_keys.size()) - 1; row >= 0; --row) m_keyRow.insert(m_keys[row], row);
    }
    return m_keyRow.value(key, -1);
}

void DBLookupComboBox::showField() {
    ensureList();
    const Field* f = field();
    const QString value = f ? f->text() : QString();
    // An empty field selects nothing, even if some list row has an empty key. A value that is not
    // in the list also gives -1 and clears the box.
    int row = value.isEmpty() ? -1 : rowOfKey(value);
    // Of rows with the same key, the one chosen stays shown.
    const int current = currentIndex();
    // With keys A, B, A and row 2 chosen, rowOfKey() answers 0, but row 2 holds the same key and
    // is kept.
    if (row >= 0 && current >= 0 && current < m_keys.size() && m_keys[current] == value)
        row = current;
    if (row != current) setCurrentIndex(row);
}

// The list table's cursor follows the row shown, but only while the box is on screen and the
// list table is browsing: a row being edited or inserted into (in the crime window, or left
// pending when it closed) keeps the cursor, and a change of the list itself never moves it.
void DBLookupComboBox::followShownRow() {
    Table* list = m_listSource ? m_listSource->dataSet() : nullptr;
    const int row = currentIndex();
    if (row < 0 || !isVisible() || !list || !list->active() ||
        list->state() != Table::State::Browse || list->currentRow() == row)
        return;
    // The entry number serves directly as the table's row, because ensureList() reads the rows in
    // view order. setListSource() does not connect recordMoved, so this move does not come back as
    // a rebuild.
    ui::run([list, row] { list->moveToRow(row); });
}

void DBLookupComboBox::onDataChanged() {
    showField();
    followShownRow();
}

void DBLookupComboBox::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    // followShownRow() does nothing while the box is hidden, so a field change from that time is
    // caught up here.
    followShownRow();
}

void DBLookupComboBox::chooseRow(int row) {
    ensureList();
    if (row < 0 || row >= m_keys.size()) return;
    Field* f = field();
    if (!f || f->readOnly()) {
        // QComboBox may have switched to the new entry before it emitted activated; this puts the
        // field's own entry back.
        showField();
        return;
    }
    // Selected before the write, so that a showField() that meets the new key finds this row
    // current and keeps it, even if an earlier row has the same key.
    setCurrentIndex(row);
    try {
        m_link->edit();
        f->setText(m_keys[row]);
    } catch (...) {
        // The box must show the field's real value again before the error goes on to the caller,
        // whose ui::run() displays it.
        showField();
        throw;
    }
}

void DBLookupComboBox::showPopup() {
    ensureList();
    m_popup->popUp(currentIndex(), maxVisibleItems());
}

void DBLookupComboBox::hidePopup() {
    m_popup->hide();
}

bool DBLookupComboBox::popupVisible() const {
    return m_popup->isVisible();
}

QListView* DBLookupComboBox::listView() const {
    return m_popup->view();
}

int DBLookupComboBox::searchRow(const QString& typed) {
    // The folded names are made once per list, at the first search, so later keystrokes compare
    // without folding every name again.
    if (m_folded.isEmpty() && !m_names.isEmpty()) {
        m_folded.reserve(m_names.size());
        for (const QString& name : std::as_const(m_names)) m_folded.append(turkish::fold(name));
    }
    const QString prefix = turkish::fold(typed);
    for (int row = 0; row < m_folded.size(); ++row)
        if (m_folded[row].startsWith(prefix)) return row;
    return -1;
}

// Characters typed within SearchInterval of each other make one search for the first name
// that begins with them, ignoring case; a character that leaves no name is not kept.
void DBLookupComboBox::search(const QString& text) {
    ensureList();
    // Typing "a" and soon after "n" searches for "an"; after a longer pause the "n" starts a
    // search of its own.
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > SearchInterval) m_typed.clear();
    m_typedAt.restart();
    const QString typed = m_typed + text;
    const int row = searchRow(typed);
    // m_typed is left as it was: if "ab" matches and "abx" does not, a following "c" searches for
    // "abc". The time was already restarted, so the failed key still prolongs the search.
    if (row < 0) return;
    m_typed = typed;
    // With the popup open only its highlight moves, and the field is not written until the popup
    // reports a choice. With it closed the match is written at once, unless it is already shown.
    if (popupVisible())
        m_popup->setCurrentRow(row);
    else if (row != currentIndex())
        chooseRow(row);
}

void DBLookupComboBox::step(int delta) {
    ensureList();
    const int current = currentIndex();
    // With nothing selected, Down takes row 0 and Up does nothing. Otherwise the ends hold: of 5
    // rows, Down on row 4 clamps back to 4 and writes nothing. On an empty list Down yields row 0,
    // which chooseRow() rejects. std::clamp() needs a non-empty list, which a current row of 0 or
    // more ensures.
    const int row =
        current < 0 ? (delta > 0 ? 0 : -1) : std::clamp(current + delta, 0, int(m_keys.size()) - 1);
    if (row >= 0 && row != current) chooseRow(row);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    // With Alt held the arrows go on to QComboBox, where Alt+Down opens the popup.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt) {
        const int delta = event->key() == Qt::Key_Up ? -1 : 1;
        ui::run([this, delta] { step(delta); });
        event->accept();
        return;
    }
    const QString text = event->text();
    // Combinations with Ctrl or Meta are commands rather than text, so they go on to QComboBox and
    // don't disturb the search.
    if (textkeys::startsPrintable(text) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        ui::run([this, &text] { search(text); });
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
