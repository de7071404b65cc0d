#pragma once

#include "ColumnCopy.h"
#include "EDatabaseError.h"
#include "Field.h"
#include "Filter.h"
#include "FoldedKeys.h"
#include "Store.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// A table of the register: one cursor, a state, an optional filter, the bof/eof flags, and the
// current record that bound controls show and change.
//
// The view is the list of records that pass the filter, in stored order; the cursor is a row of
// it. While a record is being inserted it is shown at its insertion row, so rowCount() counts it.
// Every move, append, and every change of the filter first settles a pending edit or insert:
// it is posted when a field was changed and cancelled otherwise. Failures are EDatabaseError,
// prefixed with the component name (objectName()); a failed operation leaves the table as it was.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // The table's fields are made from fields; the table owns them.
    explicit Table(const FieldDefs& fields, QObject* parent = nullptr);
    ~Table() override;

    // The alias or the directory of the database, and the table file's name in it.
    void setDatabaseName(const QString& name);
    QString databaseName() const { return m_databaseName; }
    void setTableName(const QString& name);
    QString tableName() const { return m_tableName; }
    // The full path of the open table file (empty while closed).
    QString fileName() const;
    // Filters ignore case, folding letters the Turkish way.
    void setCaseInsensitiveFilter(bool on) { m_ignoreCase = on; }
    bool caseInsensitiveFilter() const { return m_ignoreCase; }

    void open();   // nothing when open; the cursor on the first record
    void close();  // nothing when closed; a pending change is dropped
    void setActive(bool active) { active ? open() : close(); }
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool modified() const { return m_modified; }

    // Record operations, with the results the callers rely on.
    void append();        // a new empty record after the last, current, state insert
    void insert();        // the same, before the current record
    void edit();          // nothing while editing; on an empty view it inserts
    void post();          // writes the record; the auto-increment field gets its number
    void cancel();        // drops the change; a new record vanishes
    void deleteRecord();  // in insert state it cancels; a neighbour becomes current
    void first();
    void prior();
    void next();
    void last();
    // Makes the given row (0-based, as rowCount() counts) current.
    void moveToRow(int row);
    // Reads the table file again: records other programs added, changed or removed show.
    void refresh();

    // After an open, a worker reads the folded keys of the search fields into memory; until
    // it is done their filters use the file's index. Waits for it (for tests and benchmarks).
    void waitForKeys();

    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_view.empty() && m_state != State::Insert; }
    // Stored records in the view.
    int recordCount() const { return int(m_view.size()); }
    // Rows shown: the view plus a record being inserted.
    int rowCount() const { return recordCount() + (m_state == State::Insert ? 1 : 0); }
    // The current row, or -1 when there is none.
    int currentRow() const;

    // The filter: text as in "[Soyadi]='a*'", and whether it applies.
    void setFilter(const QString& text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    const std::vector<std::unique_ptr<Field>>& fields() const { return m_fields; }
    Field* findField(const QString& name) const;    // nullptr when there is none
    Field* fieldByName(const QString& name) const;  // throws "Field '%s' not found"

    // The display text of a field in any row, without moving the cursor (for grids).
    QString displayText(int row, int field) const;

    // Suspends notices to bound controls during a long walk; the last enableControls() sends
    // one viewChanged(). Meanwhile search fields are read from compact copies of their column.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Bound controls keep typed text until the focus leaves them. Each registers how it hands
    // that text to its field; the table calls every handler before it posts or settles a
    // pending record, so no typed text is lost. A handler may throw (a refused value): the
    // operation then stops and the record stays as it was. Handlers go with their owner.
    void addPendingTextHandler(const QObject* owner, std::function<void()> handler);
    void removePendingTextHandlers(const QObject* owner);
    // Calls the handlers now.
    void updateRecord();

    // Used by Field.
    QVariant currentValue(int field) const;
    QString currentDisplayText(int field) const;
    void setCurrentValue(int field, const QVariant& value);

signals:
    void recordMoved();             // the current row changed
    void recordChanged(int field);  // a field of the current record changed; -1: all of them
    void stateChanged();
    void viewChanged();  // rows came, went or were reordered

private:
    EDatabaseError error(const QString& message) const;
    void checkActive() const;
    void settle();
    void startInsert(int row);
    void rebuildView();
    void emitMoved();
    void emitAll();
    const Row* rowAt(int viewIndex) const;
    const ColumnCopy* walkCopy(int field) const;
    QVariant walkValue(int viewIndex, int field) const;
    void cacheRow(qint64 id, Row&& row) const;
    void remember(qint64 id, const Row& row);

    std::vector<std::unique_ptr<Field>> m_fields;
    FieldDefs m_defs;
    QString m_databaseName;
    QString m_tableName;
    bool m_ignoreCase = false;

    std::unique_ptr<Store> m_store;
    State m_state = State::Inactive;
    std::vector<qint64> m_all;   // every record, in stored order
    std::vector<qint64> m_view;  // the records that pass the filter
    int m_cursor = -1;           // index into m_view, -1 when it is empty
    int m_insertRow = -1;        // row of the record being inserted
    Row m_buffer;                // the record being edited or inserted
    Row m_original;              // the same as read, for an edit
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;

    QString m_filterText;
    std::optional<Filter> m_filter;
    bool m_filtered = false;

    std::vector<std::pair<const QObject*, std::function<void()>>> m_pendingText;
    mutable QHash<qint64, Row> m_cache;  // records read lately
    // Compact copies of search fields, made at the first long walk that reads them.
    mutable std::vector<std::unique_ptr<ColumnCopy>> m_copies;
    // A long walk reads the other fields a block of records at a time, and only the fields it
    // has asked for: the block below, and the fields (in order) it holds.
    struct WalkBlock {
        int first = -1;  // view index of the block's first record
        int count = 0;
        std::vector<int> fields;       // the fields held, in the order of values
        std::vector<int> column;       // per field of the table, its place in fields or -1
        std::vector<QVariant> values;  // count × fields.size(), by record
        std::vector<bool> present;     // per record: still in the file
    };
    mutable WalkBlock m_walk;
    // The keys in memory, and what this table wrote since the moment they show.
    class KeyLoader;
    std::unique_ptr<KeyLoader> m_keys;
    std::unordered_map<qint64, std::optional<Row>> m_written;  // no row: deleted
    void startKeyLoader(const QString& path);
    void noteWritten(qint64 id, const Row* row);
    int m_disabled = 0;
};
