#pragma once

#include "EDatabaseError.h"
#include "Field.h"
#include "Row.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChangeWatch;
class ColumnCopy;
class Store;
class TableReader;
struct Filter;

// A table of the register: one cursor, a state, an optional filter, the bof/eof flags, and the
// current record that bound controls show and change.
//
// The view is the list of records that pass the filter, in stored order; the cursor is a row of
// it. While a record is being inserted it is shown at its insertion row, so rowCount() counts it.
// Every move, append, and every change of the filter first settles a pending edit or insert:
// it is posted when a field was changed and cancelled otherwise. Failures are EDatabaseError,
// prefixed with the component name (objectName()); a failed operation leaves the table as it was.
//
// Threads: a table and its fields belong to the thread that made it; every call is made there,
// and its signals are sent there. An open counts the records and reads the first and the last
// row ids; a worker thread reads the rest, and a call that needs one of them (a row between
// those, a walk, a write that adds or removes a record) waits for it. The rows never move
// when the ids come in. After an open the table also reads the folded keys of its search
// fields on worker threads. The workers touch nothing of the table but snapshots of the file;
// close() and the destructor stop them and wait for them.
//
// Others' changes: while the table is open, the records other programs add, change or delete
// show by themselves within a fraction of a second, as refresh() would show them, but without
// settling: the cursor stays on its record (when that is deleted, on the next one still there),
// the filter stays, and a pending edit or a long walk holds them until it is over.
//
// What stays valid: Field pointers live as long as the table. Row numbers (currentRow(),
// moveToRow(), displayText()) hold until the next operation that changes the rows: a filter,
// refresh(), open(), close(), append(), insert(), deleteRecord() and the cancel() of a new
// record; viewChanged() tells of each.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // The table's fields are made from fields; the table owns them. Closed.
    explicit Table(const FieldDefs& fields, QObject* parent = nullptr);
    // Closes the table: a pending change is dropped.
    ~Table() override;

    // The alias or the directory of the database, and the table file's name in it. Requires a
    // closed table ("Cannot perform this operation on an open dataset").
    void setDatabaseName(const QString& name);
    QString databaseName() const { return m_databaseName; }
    void setTableName(const QString& name);
    QString tableName() const { return m_tableName; }
    // The full path of the open table file (empty while closed).
    QString fileName() const;
    // Filters ignore case, folding letters the Turkish way. Set before open(), it also has the
    // folded keys read into memory; set later, those filters use the file's index.
    void setCaseInsensitiveFilter(bool on) { m_ignoreCase = on; }
    bool caseInsensitiveFilter() const { return m_ignoreCase; }

    // Whether the open reads the view's row ids on a worker, ahead of the moves that need them
    // (on by default). A command that reads the records once from the top turns it off before
    // open(): its walk needs no list of every id, and a move that does reads them then.
    void setIdsAhead(bool on) { m_idsAhead = on; }

    // Opens the table file the database name and table name give: nothing when open; the
    // cursor on the first record of the view. Throws when the alias, the file or its fields do
    // not fit, and the table stays closed.
    void open();
    // The same on a store made elsewhere (another kind of store, or one for tests) over the
    // table's fields; the table owns it from now on, and nothing when the table is open.
    void open(std::unique_ptr<Store> store);
    void close();  // nothing when closed; a pending change is dropped
    void setActive(bool active) { active ? open() : close(); }
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Whether a field of the pending record was changed.
    bool modified() const { return m_modified; }

    // Record operations, with the results the callers rely on. Each requires an open table
    // ("Cannot perform this operation on a closed dataset").
    void append();        // settles; a new empty record after the last, current, state insert
    void insert();        // the same, before the current record
    void edit();          // nothing while editing; on an empty view it inserts
    void post();          // requires editing; writes the record; the auto-increment field gets
                          // its number; a record another program changed or deleted is refused
    void cancel();        // drops the change; a new record vanishes; nothing when not editing
    void deleteRecord();  // in insert state it cancels; a neighbour becomes current; requires a
                          // record
    void first();         // each move settles first
    void prior();
    void next();
    void last();
    // Makes the given row (0-based, as rowCount() counts) current; a row outside the view goes
    // to its nearest end.
    void moveToRow(int row);
    // Settles, then reads the table file again: records other programs added, changed or
    // removed show. The cursor stays on its record, or the next one still there.
    void refresh();

    // After an open, a worker reads the folded keys of the search fields into memory; until
    // it is done their filters use the file's index. Waits for it (for tests and benchmarks).
    void waitForKeys();

    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return recordCount() == 0 && m_state != State::Insert; }
    // Stored records in the view.
    int recordCount() const;
    // Rows shown: the view plus a record being inserted.
    int rowCount() const { return recordCount() + (m_state == State::Insert ? 1 : 0); }
    // The current row, or -1 when there is none.
    int currentRow() const;

    // The filter: text as in "[Soyadi]='a*'", and whether it applies. A text that does not
    // parse is refused with the filter as it was; on an open filtered table a new filter
    // settles and moves to the first record.
    void setFilter(const QString& text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    const std::vector<std::unique_ptr<Field>>& fields() const { return m_fields; }
    Field* findField(const QString& name) const;    // nullptr when there is none
    Field* fieldByName(const QString& name) const;  // throws "Field '%s' not found"

    // For finds: the view's rows, ascending, whose field's text folded the Turkish way (see
    // turkish::fold) begins with one of the folded prefixes (none empty), read from the field's
    // folded keys without a walk; std::nullopt when the field has none. Requires an open table;
    // the rows hold as currentRow() does.
    std::optional<std::vector<int>> rowsWithFoldedPrefix(const Field* field,
                                                         const QStringList& prefixes) const;

    // The display text of a field in any row, without moving the cursor (for grids); empty
    // for a row outside the view or a closed table.
    QString displayText(int row, int field) const;

    // Suspends notices to bound controls during a long walk; the last enableControls() sends
    // one viewChanged(). Meanwhile search fields are read from compact copies of their column.
    // The two calls pair up, and may nest.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Bound controls keep typed text until the focus leaves them. Each registers how it hands
    // that text to its field; the table calls every handler before it posts or settles a
    // pending record, so no typed text is lost. A handler may throw (a refused value): the
    // operation then stops and the record stays as it was. Handlers go with their owner, which
    // removes them before it is destroyed.
    void addPendingTextHandler(const QObject* owner, std::function<void()> handler);
    void removePendingTextHandlers(const QObject* owner);
    // Calls the handlers now.
    void updateRecord();

signals:
    void recordMoved();             // the current row changed
    void recordChanged(int field);  // a field of the current record changed; -1: all of them
    void stateChanged();
    void viewChanged();  // rows came, went or were reordered
    // Records of the view other than the current one were changed by another program, and no
    // row came or went: what shows of them is to be read anew.
    void recordsChanged();
    // Other programs' changes were taken in (for tests and benchmarks that wait for them).
    void changesSeen();

private:
    // Field reads and writes the current record through these.
    friend class Field;
    QVariant currentValue(int field) const;
    QString currentDisplayText(int field) const;
    void setCurrentValue(int field, const QVariant& value);

    EDatabaseError error(const QString& message) const;
    void checkActive() const;
    void settle();
    void startInsert(int row);
    const Filter* activeFilter() const;
    void rebuildView();
    void emitMoved();
    void emitAll();
    const Row* rowAt(int viewIndex) const;
    QVariant walkValue(int viewIndex, int field) const;
    const ColumnCopy* walkCopy(int field) const;
    // Takes in others' changes; false while they must wait.
    bool takeOthersChanges();

    std::vector<std::unique_ptr<Field>> m_fields;
    FieldDefs m_defs;
    QString m_databaseName;
    QString m_tableName;
    bool m_ignoreCase = false;
    bool m_idsAhead = true;

    std::unique_ptr<TableReader> m_reader;  // while open
    std::unique_ptr<ChangeWatch> m_watch;   // while open
    State m_state = State::Inactive;
    int m_cursor = -1;     // index into the view, -1 when it is empty
    int m_insertRow = -1;  // row of the record being inserted
    Row m_buffer;          // the record being edited or inserted
    Row m_original;        // the same as read, for an edit
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;

    QString m_filterText;
    std::unique_ptr<Filter> m_filter;
    bool m_filtered = false;

    std::vector<std::pair<const QObject*, std::function<void()>>> m_pendingText;
    int m_disabled = 0;
};
