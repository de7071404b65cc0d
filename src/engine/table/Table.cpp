/*
 * Runs the cursor, the edit buffer and the bof/eof flags of one table on top of a TableReader,
 * which holds the store and the filtered view while the table is open. Opening makes the reader
 * first and then the watch for other programs' changes. Moves, inserts and filter changes go
 * through settle(), which posts or cancels a pending edit before anything else changes. Values
 * come from the buffer while editing, during a long walk from a compact column copy or a walk
 * value, and otherwise from the whole row. Change signals are held back while controls are
 * disabled.
 */
#include "Table.h"

#include "Alias.h"
#include "ChangeWatch.h"
#include "ColumnCopy.h"
#include "FieldValue.h"
#include "Filter.h"
#include "OpenStore.h"
#include "SqliteStore.h"
#include "TableFile.h"
#include "TableReader.h"

#include <algorithm>

Table::Table(const FieldDefs& fields, QObject* parent) : QObject(parent), m_defs(fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, int(i), fields[i]));
}

Table::~Table() = default;

EDatabaseError Table::error(const QString& message) const {
    return EDatabaseError::about(objectName(), message);
}

void Table::checkActive() const {
    if (!active()) throw error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// The names are read when open() looks up the file, so they may change only while the table is
// closed.
void Table::setDatabaseName(const QString& name) {
    if (active()) throw error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_databaseName = name;
}

void Table::setTableName(const QString& name) {
    if (active()) throw error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_tableName = name;
}

QString Table::fileName() const {
    return m_reader ? m_reader->store().fileName() : QString();
}

int Table::recordCount() const {
    return m_reader ? m_reader->count() : 0;
}

// The comparison folds case by Unicode's general rules, not the Turkish ones: "ADI" finds "adi"
// but not "adı". With duplicate names the first field wins.
Field* Table::findField(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field* Table::fieldByName(const QString& name) const {
    if (Field* f = findField(name)) return f;
    throw error(QStringLiteral("Field '%1' not found").arg(name));
}

std::optional<std::vector<int>> Table::rowsWithFoldedPrefix(const Field* field,
                                                            const QStringList& prefixes) const {
    checkActive();
    return m_reader->rowsWithFoldedPrefix(field->index(), prefixes);
}

// During an insert m_cursor still holds the record that was current before, which is where
// cancel() returns to.
int Table::currentRow() const {
    return m_state == State::Insert ? m_insertRow : m_cursor;
}

// ---- open and close

void Table::open() {
    if (active()) return;
    if (m_tableName.isEmpty()) throw error(QStringLiteral("Missing table name"));
    // The store is opened before any member changes, so a failure here leaves the table closed.
    open(openStore(alias::target(m_databaseName, objectName()), m_tableName, m_defs, objectName()));
}

void Table::open(std::unique_ptr<Store> store) {
    if (active()) return;
    m_reader = std::make_unique<TableReader>(std::move(store), m_defs, activeFilter(), m_ignoreCase,
                                             m_idsAhead);
    m_state = State::Browse;
    // An empty view has cursor -1 with both flags set; otherwise the cursor is 0 with only bof
    // set.
    m_cursor = m_reader->count() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = m_reader->count() == 0;
    m_watch =
        std::make_unique<ChangeWatch>(m_reader->store(), [this] { return takeOthersChanges(); });
    emitAll();
}

void Table::waitForKeys() {
    if (m_reader) m_reader->waitForKeys();
}

// Null means that every record passes, either because filtering is off or because the filter text
// parsed to no filter.
const Filter* Table::activeFilter() const {
    return m_filtered && m_filter ? m_filter.get() : nullptr;
}

void Table::close() {
    if (!active()) return;
    // The watch was given the reader's store and a callback that uses the reader, so it has to go
    // first.
    m_watch.reset();
    m_reader.reset();
    m_state = State::Inactive;
    m_buffer.clear();
    m_original.clear();
    m_cursor = m_insertRow = -1;
    m_modified = false;
    m_bof = m_eof = true;
    emitAll();
}

void Table::refresh() {
    checkActive();
    settle();
    // Row numbers may shift in the reload, so the place is kept by row id.
    const qint64 current = m_cursor >= 0 ? m_reader->id(m_cursor) : 0;
    m_reader->reload(activeFilter(), m_ignoreCase);
    const int count = m_reader->count();
    // If the record is gone, a later one takes its place. The cap keeps the cursor on the last
    // record when none follows: index 2 in a view of 2 becomes 1.
    m_cursor = count == 0 ? -1 : std::min(m_reader->indexAtOrAfter(current), count - 1);
    emitAll();
}

// Returns false when the changes could not be taken now, and true when they were taken or there
// were none. Keeps the cursor on the same record by its id, then sends the narrowest signals that
// cover what changed.
bool Table::takeOthersChanges() {
    // A pending edit and a long walk see the records as they were until they are over.
    if (editing() || controlsDisabled() || m_reader->idsArriving()) return false;
    const qint64 current = m_cursor >= 0 ? m_reader->id(m_cursor) : -1;
    const TableReader::Taken taken = m_reader->takeOthers(activeFilter(), m_ignoreCase);
    if (!taken.any) return true;
    const int count = recordCount();
    int cursor = count == 0 ? -1 : 0;
    bool gone = false;
    if (count > 0 && current >= 0) {
        cursor = m_reader->indexOf(current);
        gone = cursor < 0;
        if (gone) cursor = std::min(m_reader->indexAtOrAfter(current), count - 1);
    }
    if (count == 0) {
        m_bof = m_eof = true;
    } else if (current < 0) {
        // The view was empty and now has records: the cursor lands on the first, as after open().
        // In the remaining case the flags stay as they were.
        m_bof = true;
        m_eof = false;
    }
    // True also when the same record only shifted: if a record above row 4 is deleted elsewhere,
    // the current one is now row 3 and controls must follow.
    const bool moved = gone || cursor != m_cursor;
    m_cursor = cursor;
    // The binary search relies on taken.ids being in ascending order.
    const bool currentChanged =
        taken.whole || std::binary_search(taken.ids.begin(), taken.ids.end(), current);
    // The current record is left out because recordMoved() or recordChanged() below reports it.
    const bool othersShown = std::any_of(taken.shown.begin(), taken.shown.end(),
                                         [current](qint64 id) { return id != current; });
    if (taken.rows || taken.whole)
        emit viewChanged();
    else if (othersShown)
        emit recordsChanged();
    if (moved)
        emit recordMoved();
    else if (currentChanged)
        emit recordChanged(-1);
    emit changesSeen();
    return true;
}

// ---- editing

void Table::startInsert(int row) {
    // One null value per field, so the buffer can be indexed by field number at once.
    m_buffer.assign(m_defs.size(), QVariant());
    m_original.clear();
    m_modified = false;
    m_insertRow = row;
    m_state = State::Insert;
    m_bof = m_eof = false;
    emitAll();
}

void Table::append() {
    checkActive();
    settle();
    // The count is taken after settle(), since posting a pending insert can change it.
    startInsert(recordCount());
}

void Table::insert() {
    checkActive();
    settle();
    // On an empty view the cursor is -1, and the new record goes to row 0.
    startInsert(std::max(m_cursor, 0));
}

void Table::edit() {
    checkActive();
    if (editing()) return;
    if (recordCount() == 0) {
        startInsert(0);
        return;
    }
    const Row* row = rowAt(m_cursor);
    if (!row)
        throw error(
            QStringLiteral("Couldn't perform the edit because another user deleted the record"));
    // Kept unchanged beside the buffer, so that post() can hand over what the record held when the
    // edit began.
    m_original = *row;
    m_buffer = m_original;
    m_modified = false;
    m_state = State::Edit;
    if (!controlsDisabled()) emit stateChanged();
}

void Table::post() {
    checkActive();
    if (!editing()) throw error(QStringLiteral("Dataset not in edit or insert mode"));
    // Runs before the buffer is read, because the handlers put typed text into it. If one throws,
    // nothing has been written and the edit stays pending.
    updateRecord();
    if (m_state == State::Edit) {
        m_reader->update(m_cursor, m_original, m_buffer);
    } else {
        // A copy is passed, so m_buffer still holds the typed values if the insert throws.
        Row row = m_buffer;
        m_reader->insert(m_insertRow, row);
        m_cursor = m_insertRow;
        m_insertRow = -1;
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    // No viewChanged() is needed after an insert: the new row was already counted, so 5 + 1 rows
    // become 6 + 0.
    if (!controlsDisabled()) {
        emit stateChanged();
        emit recordChanged(-1);
    }
}

void Table::cancel() {
    if (!editing()) return;
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_insertRow = -1;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    // A cancelled insert takes a row away, so the whole view is announced; a cancelled edit only
    // changes what the current row shows.
    if (wasInsert) {
        emitAll();
    } else if (!controlsDisabled()) {
        emit stateChanged();
        emit recordChanged(-1);
    }
}

void Table::deleteRecord() {
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (recordCount() == 0)
        throw error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // A pending edit is not settled first, as its record is going anyway. It is dropped only after
    // the removal succeeds.
    m_reader->remove(m_cursor);
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    // The next record moves up into the same row. Deleting row 2 of 3 gives min(2, 1) = 1, and
    // deleting the only record gives -1.
    m_cursor = std::min(m_cursor, recordCount() - 1);
    m_bof = m_eof = recordCount() == 0;
    emitAll();
}

// The owner serves only as a key for removal; it is compared by address.
void Table::addPendingTextHandler(const QObject* owner, std::function<void()> handler) {
    m_pendingText.emplace_back(owner, std::move(handler));
}

void Table::removePendingTextHandlers(const QObject* owner) {
    std::erase_if(m_pendingText, [owner](const auto& h) { return h.first == owner; });
}

void Table::updateRecord() {
    const auto handlers = m_pendingText;  // a handler may unregister
    for (const auto& h : handlers) h.second();
}

// The handlers run before m_modified is tested, because typed text may be what sets it. post()
// then calls them again, so a handler must bear being called twice in a row. An exception passes
// to the caller before it has moved the cursor.
void Table::settle() {
    if (!editing()) return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

QVariant Table::currentValue(int field) const {
    if (editing()) return m_buffer[field];
    // Covers the closed table too: close() sets the cursor to -1, so the reader is not touched
    // below.
    if (m_cursor < 0) return {};
    if (const ColumnCopy* copy = walkCopy(field)) {
        QVariant value;
        // A record that the copy does not hold falls through to the walk value.
        if (copy->find(m_reader->id(m_cursor), &value)) return value;
    }
    if (controlsDisabled()) return walkValue(m_cursor, field);
    const Row* row = rowAt(m_cursor);
    return row ? (*row)[field] : QVariant();
}

QString Table::currentDisplayText(int field) const {
    // The quick way of long walks: a search field's text straight from its compact copy.
    if (!editing() && m_cursor >= 0)
        if (const ColumnCopy* copy = walkCopy(field)) {
            QString text;
            if (copy->findText(m_reader->id(m_cursor), &text)) return text;
        }
    return fieldvalue::displayText(m_defs[field], currentValue(field));
}

// The compact copy a long walk reads the field from, made at its first use; nullptr when the
// field is read from whole records.
const ColumnCopy* Table::walkCopy(int field) const {
    if (!controlsDisabled() || !m_defs[field].searchKey) return nullptr;
    return m_reader->columnCopy(field);
}

void Table::setCurrentValue(int field, const QVariant& value) {
    if (!active()) checkActive();
    if (!editing()) throw error(QStringLiteral("Dataset not in edit or insert mode"));
    if (m_defs[field].kind == FieldKind::AutoInc)
        throw error(QStringLiteral("Field '%1' cannot be modified").arg(m_defs[field].name));
    m_buffer[field] = value;
    // Set even when the new value equals the old one, so settle() will then post rather than
    // cancel.
    m_modified = true;
    if (!controlsDisabled()) emit recordChanged(field);
}

// ---- moving

void Table::first() {
    checkActive();
    settle();
    m_cursor = recordCount() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = recordCount() == 0;
    emitMoved();
}

void Table::last() {
    checkActive();
    settle();
    m_cursor = recordCount() - 1;
    m_eof = true;
    m_bof = recordCount() == 0;
    emitMoved();
}

// Reaching the last record does not set eof; only a further call does. In a view of 3, two calls
// from row 0 lead to row 2 with eof false, and the third sets it, so a loop until eof visits the
// last record too.
void Table::next() {
    checkActive();
    settle();
    if (recordCount() == 0) {
        m_bof = m_eof = true;
        return;
    }
    if (m_cursor >= recordCount() - 1) {
        // Repeated calls at the end send nothing once bof is clear and eof is set.
        const bool changed = m_bof || !m_eof;
        m_bof = false;
        m_eof = true;
        if (changed) emitMoved();  // the flags changed: bound bars follow
        return;
    }
    m_bof = false;
    ++m_cursor;
    m_eof = false;
    emitMoved();
}

// The mirror of next(): bof is set by a call made on the first record, not by arriving there.
void Table::prior() {
    checkActive();
    settle();
    if (recordCount() == 0) {
        m_bof = m_eof = true;
        return;
    }
    if (m_cursor <= 0) {
        const bool changed = m_eof || !m_bof;
        m_eof = false;
        m_bof = true;
        if (changed) emitMoved();
        return;
    }
    m_eof = false;
    --m_cursor;
    m_bof = false;
    emitMoved();
}

void Table::moveToRow(int row) {
    checkActive();
    // Staying on the same row leaves a pending edit unsettled.
    if (row == currentRow()) return;
    // A new record that was never typed into vanishes on the move, and the rows after it close up.
    if (m_state == State::Insert && !m_modified && row > m_insertRow) --row;
    settle();
    if (recordCount() == 0) return;
    // Clamped after settle(), which may have changed the number of records.
    row = std::clamp(row, 0, recordCount() - 1);
    // With an untouched insert at row 2 and the cursor at 2, a move to row 3 is lowered to 2. The
    // cancel has then already sent the signals.
    if (row == m_cursor) return;
    m_cursor = row;
    m_bof = m_eof = false;
    emitMoved();
}

// ---- filter

void Table::setFilter(const QString& text) {
    // Parsed before anything is touched, so a text that is refused leaves the filter and a pending
    // edit alone.
    std::optional<Filter> parsed = Filter::parse(text, m_defs, objectName());
    std::unique_ptr<Filter> filter =
        parsed ? std::make_unique<Filter>(std::move(*parsed)) : nullptr;
    if (active()) settle();
    if (!active() || !m_filtered) {
        m_filterText = text;
        m_filter = std::move(filter);
        return;
    }
    // The new filter must be in place before the rebuild, which reads it through activeFilter().
    // The old one is kept to be put back if that throws.
    std::unique_ptr<Filter> previous = std::exchange(m_filter, std::move(filter));
    try {
        rebuildView();
    } catch (...) {
        m_filter = std::move(previous);
        throw;
    }
    // Stored only now, so that filter() keeps returning the old text after a failed rebuild.
    m_filterText = text;
    first();
    if (!controlsDisabled()) emit viewChanged();
}

void Table::setFiltered(bool on) {
    if (!active()) {
        m_filtered = on;
        return;
    }
    settle();
    const bool was = std::exchange(m_filtered, on);
    try {
        rebuildView();  // also when it was on: the filter applies anew
    } catch (...) {
        m_filtered = was;
        throw;
    }
    first();
    if (!controlsDisabled()) emit viewChanged();
}

void Table::rebuildView() {
    m_reader->setFilter(activeFilter(), m_ignoreCase);
}

const Row* Table::rowAt(int viewIndex) const {
    return m_reader->row(viewIndex);
}

QVariant Table::walkValue(int viewIndex, int field) const {
    return m_reader->walkValue(viewIndex, field);
}

QString Table::displayText(int row, int field) const {
    if (!active() || row < 0 || row >= rowCount()) return {};
    const FieldDef& def = m_defs[field];
    if (m_state == State::Insert) {
        if (row == m_insertRow) return fieldvalue::displayText(def, m_buffer[field]);
        // Rows below the inserted one are shifted by one against the view: with an insert at row
        // 2, shown row 3 is view index 2.
        if (row > m_insertRow) --row;
    } else if (m_state == State::Edit && row == m_cursor) {
        return fieldvalue::displayText(def, m_buffer[field]);
    }
    if (controlsDisabled()) return fieldvalue::displayText(def, walkValue(row, field));
    const Row* r = rowAt(row);
    return r ? fieldvalue::displayText(def, (*r)[field]) : QString();
}

// ---- notices

void Table::emitMoved() {
    if (!controlsDisabled()) emit recordMoved();
}

void Table::emitAll() {
    if (controlsDisabled()) return;
    emit stateChanged();
    emit viewChanged();
    emit recordMoved();
}

void Table::enableControls() {
    // Calls nest, and only the one that brings the count to 0 has an effect; a surplus call is
    // ignored.
    if (m_disabled > 0 && --m_disabled == 0) {
        // The reader may be gone, as the table can be closed during the walk.
        if (m_reader) m_reader->endWalk();  // the walk is over
        emit viewChanged();
    }
}
