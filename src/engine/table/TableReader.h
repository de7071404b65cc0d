#pragma once

#include "ColumnCopy.h"
#include "FieldDef.h"
#include "Store.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct Filter;

// The reading side of a Table: the view (the records that pass the filter, in stored order),
// the records read lately, the block reads and column copies of long walks, and the folded keys
// a worker thread loads into memory. Writes go through it so that what it holds stays true.
// Used from the table's thread only; the key loader's thread reads a snapshot of its own.
class TableReader {
public:
    // Builds the view through filter (nullptr: every record) from store. Only the count and
    // the first row ids are read now; the other ids arrive on a thread of their own, and a call
    // that needs one of them waits for them; without idsAhead, no thread reads them, and such a
    // call reads them then. With ignoreCase the folded keys of the search fields start loading.
    // Throws EDatabaseError.
    TableReader(std::unique_ptr<Store> store, const FieldDefs& fields, const Filter* filter,
                bool ignoreCase, bool idsAhead = true);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    Store& store() const { return *m_store; }

    // Records in the view, and the row id at a view index (0 <= index < count()).
    int count() const;
    qint64 id(int index) const;
    // The view index of the first record at or after id; count() when there is none.
    int indexAtOrAfter(qint64 id) const;

    // The view's rows, ascending, whose field's folded text begins with one of the folded
    // prefixes (none empty), from the field's folded keys; std::nullopt when it has none.
    std::optional<std::vector<int>> rowsWithFoldedPrefix(int field,
                                                         const QStringList& prefixes) const;

    // Builds the view anew through filter. On failure the view stays as it was.
    void setFilter(const Filter* filter, bool ignoreCase);
    // Reads the row ids again, drops what it read, restarts the keys and builds the view.
    void reload(const Filter* filter, bool ignoreCase);
    // Waits for the key loader.
    void waitForKeys();

    // The whole record at a view index, read with those after it; nullptr when another
    // program deleted it. Valid until the next call on the reader.
    const Row* row(int index) const;
    // A field of the record at a view index during a long walk, read a block at a time.
    QVariant walkValue(int index, int field) const;
    // The compact copy of a search field, made at its first use.
    const ColumnCopy* columnCopy(int field) const;
    // A long walk is over: its block goes.
    void endWalk() { m_walk = WalkBlock(); }

    // The writes: each throws EDatabaseError and then leaves the view as it was.
    void update(int index, const Row& original, const Row& changed);
    // Stores row and puts it at the view index; the auto-increment field gets its number.
    void insert(int index, Row& row);
    void remove(int index);

    // Others' changes: what takeOthers() took in.
    struct Taken {
        bool any = false;           // something changed
        bool rows = false;          // records came into the view or left it
        bool whole = false;         // the view was built again: any record may differ
        std::vector<qint64> ids;    // otherwise the records that changed, ascending
        std::vector<qint64> shown;  // those of them in the view now
    };
    // Takes in the records other programs added, changed or deleted since the view was built
    // or since the last call: each passes through filter as this table's own writes do, so that
    // the view, the keys in memory, the records read and the column copies follow. When too
    // many changed, or the store cannot tell which, the view is built again. Throws
    // EDatabaseError, and then takes them in at the next call.
    Taken takeOthers(const Filter* filter, bool ignoreCase);
    // Whether the row ids are still arriving: others' changes wait for them, as the user's
    // moves do not.
    bool idsArriving() const;
    // The view index of id; -1 when it is not in the view.
    int indexOf(qint64 id) const;

private:
    class Turns;
    class KeyLoader;
    class IdLoader;

    void startIds(const Filter* filter, bool ignoreCase);
    // Waits for the rest of the row ids, if they are still arriving, and takes them in.
    void needIds() const;
    bool known(int index) const;  // whether the id at a view index is here already
    std::vector<qint64> walkIds(int first, int count) const;
    bool unchangedSinceIds() const;
    int lastIdsRow() const;
    void startKeyLoader(bool ignoreCase);
    std::vector<qint64> viewThrough(const Filter* filter, bool ignoreCase) const;
    // The ids whose folded key passes f, a filter on a field with a folded key, in stored order.
    std::vector<qint64> idsByKey(const Filter& f) const;
    void remember(qint64 id, const Row& row);
    void forget(qint64 id);
    // Marks where others' changes start: before the snapshots of the view and the keys, so that
    // a change is taken in once more rather than missed.
    void markChanges();
    Taken takeIn(const std::vector<qint64>& ids, const Filter* filter, bool ignoreCase);
    void noteWritten(qint64 id, const Row* row);

    FieldDefs m_defs;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Turns> m_turns;  // the workers below wait at it while the table reads
    bool m_idsAhead = true;
    // Every record, in stored order, and the records that pass the filter, unless the view is
    // every record in stored order: it is then m_all itself (see view()). While the loader below
    // reads the ids, m_all holds the first of them, and an unfiltered view's last rows are
    // m_lastIds.
    const std::vector<qint64>& view() const;
    mutable std::vector<qint64> m_all;
    mutable std::vector<qint64> m_view;
    bool m_viewIsAll = false;                 // the view is m_all
    mutable std::unique_ptr<IdLoader> m_ids;  // while the ids arrive
    mutable bool m_viewIsFirstIds = false;    // the view is every record, of which m_all is a part
    mutable std::vector<qint64> m_lastIds;    // meanwhile the last ids, at the view's end
    qint64 m_allCount = 0;                    // the records, counted when the ids began
    mutable QHash<qint64, Row> m_cache;       // records read lately
    // Compact copies of search fields, made at the first long walk that reads them.
    mutable std::vector<std::unique_ptr<ColumnCopy>> m_copies;
    // A long walk reads the other fields a block of records at a time, and only the fields it
    // has asked for: the block below, and the fields (in order) it holds.
    struct WalkBlock {
        int first = -1;  // view index of the block's first record
        int count = 0;
        std::vector<qint64> ids;       // the block's records
        std::vector<int> fields;       // the fields held, in the order of values
        std::vector<int> column;       // per field of the table, its place in fields or -1
        std::vector<QVariant> values;  // count × fields.size(), by record
        std::vector<bool> present;     // per record: still in the file
    };
    mutable WalkBlock m_walk;
    // The keys in memory, and what this table wrote since the moment they show.
    std::unique_ptr<KeyLoader> m_keys;
    std::unordered_map<qint64, std::optional<Row>> m_written;  // no row: deleted
    std::optional<qint64> m_mark;  // others' changes up to here are in; none: the store can't tell
};
