#pragma once

#include "Row.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// One record handed out by a read: its row id and the fields the read asked for, by their place
// in the list it was given. Valid only during the sink's call.
class RecordCursor {
public:
    virtual qint64 id() const = 0;
    // The stored value of the i-th field asked for.
    virtual QVariant value(int i) const = 0;
    virtual bool isNull(int i) const = 0;
    // The same value as UTF-8 text, for a text or date field, without a QString per record
    // (what scans over a whole column read). Empty when null; valid until the next call.
    virtual std::string_view text(int i) const = 0;
    // Whether the value is stored as text, which text() then gives as it is.
    virtual bool isText(int i) const { return value(i).typeId() == QMetaType::QString; }

protected:
    ~RecordCursor() = default;
};

// Called for each record a read hands out; returning false ends the read.
using RecordSink = std::function<bool(const RecordCursor&)>;

// The stored side of one table: what the Table needs of a table file, and nothing of how it
// is kept. Row ids are the records' positions in the stored order; they never change and are
// never reused. Every failure is an EDatabaseError whose message starts with the component
// name; every write is durable when the call returns. A store is used by one thread at a time;
// it may move to another thread between calls.
class Store {
public:
    virtual ~Store() = default;

    // The file this store reads, for messages.
    virtual QString fileName() const = 0;

    // Hands out the given fields of each of ids (ascending) that still exists (another program
    // may have deleted some), in ascending order.
    virtual void read(std::span<const qint64> ids, std::span<const int> fields,
                      const RecordSink& sink) = 0;

    // Hands out the given fields of every record whose row id is at least from: in stored order,
    // or with Order::Any in whatever order the store reads fastest. A sink that stops the read
    // early makes its cost that of the records handed out.
    enum class Order { Stored, Any };
    virtual void scan(qint64 from, std::span<const int> fields, Order order,
                      const RecordSink& sink) = 0;

    // Whether the store keeps a folded key for the field (see turkish::fold), so that
    // findFolded() and scanFoldedKeys() can use it.
    virtual bool hasFoldedKey(int field) const = 0;

    // The row ids, ascending, whose folded value equals folded, or begins with it when prefix
    // is set. Requires hasFoldedKey(field).
    virtual std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) = 0;

    // Hands out the given fields of each record that findFolded() finds, in stored order.
    virtual void readFolded(int field, const QString& folded, bool prefix,
                            std::span<const int> fields, const RecordSink& sink) {
        read(findFolded(field, folded, prefix), fields, sink);
    }

    // Calls sink(key, id) for every record's folded key of the field, in key order (the bytes
    // compare as the keys do); a record whose field is empty has no key. key is valid only
    // during the call. Requires hasFoldedKey(field).
    virtual void scanFoldedKeys(int field,
                                const std::function<void(std::string_view, qint64)>& sink) = 0;

    // A second store on the same records that sees them as they are now, whatever is written
    // after, for as long as it lives: for reading on another thread what the table had at a
    // moment.
    virtual std::unique_ptr<Store> snapshot() = 0;

    // Stores a new record and returns its row id; the auto-increment field, if any, gets its
    // number, which row receives.
    virtual qint64 insertRow(Row& row) = 0;

    // Writes changed over the record read as original. Refused, with nothing written, when the
    // stored record no longer equals original (another program changed or deleted it).
    virtual void updateRow(qint64 id, const Row& original, const Row& changed) = 0;

    // Removes the record; a record already gone is no error.
    virtual void deleteRow(qint64 id) = 0;

    // The number of records. A store that can count without reading every record says so here.
    virtual qint64 count() {
        qint64 n = 0;
        scan(0, {}, Order::Any, [&n](const RecordCursor&) {
            ++n;
            return true;
        });
        return n;
    }

    // The last n row ids (or all when there are fewer), in stored order.
    virtual std::vector<qint64> lastIds(int n) {
        std::vector<qint64> ids = rowIds();
        ids.erase(ids.begin(), ids.end() - std::min<std::ptrdiff_t>(n, std::ssize(ids)));
        return ids;
    }

    // ---- others' changes, for a view that follows them while the table is open

    // A socket that turns readable when another program commits a change, for a notifier to
    // watch; -1 when there is none (othersChanged() is then asked on a timer).
    virtual int changeSocket() { return -1; }

    // Whether another program may have committed a change since the last call. Cheap: a timer
    // asks it every few tenths of a second.
    virtual bool othersChanged() { return false; }

    // A mark of the changes committed so far, for changedSince(); nullopt when the store cannot
    // tell which records changed (the table is then read again whole).
    virtual std::optional<qint64> changeMark() { return std::nullopt; }

    // Whether changes get their marks in the order they commit, so that a changeMark() equal to
    // an earlier one means that nothing was committed in between. A server numbers a change
    // when it is made, and a change numbered earlier may commit later.
    virtual bool marksInCommitOrder() const { return false; }

    // The row ids, ascending and once each, of the records added, changed or deleted since
    // mark, whoever did it, with mark moved on past them; nullopt when more than limit
    // changes were made (reading the table again whole is then cheaper).
    virtual std::optional<std::vector<qint64>> changedSince(qint64& mark, std::size_t limit) {
        (void)mark;
        (void)limit;
        return std::nullopt;
    }

    // Every row id, in stored order.
    std::vector<qint64> rowIds() {
        std::vector<qint64> ids;
        scan(0, {}, Order::Stored, [&ids](const RecordCursor& r) {
            ids.push_back(r.id());
            return true;
        });
        return ids;
    }
};
