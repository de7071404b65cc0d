#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <span>
#include <vector>

// One record as the table file holds it: a stored value per field, in the table's field order
// (see FieldValue.h for the forms a stored value takes).
using Row = std::vector<QVariant>;

// The stored side of one table: what the Table needs of a table file, and nothing of how it
// is kept. Row ids are the records' positions in the stored order; they never change and are
// never reused. Every failure is an EDatabaseError whose message starts with the component
// name; every write is durable when the call returns.
class Store {
public:
    virtual ~Store() = default;

    // The file this store reads, for messages.
    virtual QString fileName() const = 0;

    // Every row id, in stored order.
    virtual std::vector<qint64> rowIds() = 0;

    // Calls sink(id, row) for each of ids that still exists (another program may have deleted
    // some), in the order of ids.
    virtual void readRows(std::span<const qint64> ids,
                          const std::function<void(qint64, Row&&)>& sink) = 0;

    // Calls sink(id, values) for each of ids (ascending) that still exists, values holding the
    // given fields in the order given (the sink may move them away). What long walks read:
    // only the fields they need.
    virtual void readFields(std::span<const qint64> ids, const std::vector<int>& fields,
                            const std::function<void(qint64, QVariant*)>& sink) = 0;

    // Calls sink(id, value) for the field of every record, in stored order.
    virtual void scanField(int field, const std::function<void(qint64, const QVariant&)>& sink) = 0;

    // Calls sink(id, utf8, size, isNull) with the field of every record as text, in any order,
    // as fast as the file allows (a folded key holds its field's text too). utf8 is valid only
    // during the call.
    virtual void readField(int field,
                           const std::function<void(qint64, const char*, int, bool)>& sink) = 0;

    // Calls sink(key, size, id) for every record's folded key of the field, in key order (the
    // bytes compare as the keys do). Requires hasFoldedKey(field).
    virtual void readFoldedKeys(int field,
                                const std::function<void(const char*, int, qint64)>& sink) = 0;

    // Starts a read that sees the file as it is now, whatever is written after, until the
    // store is destroyed: for reading on another thread what the table had at a moment.
    virtual void holdSnapshot() = 0;

    // Whether the file keeps a folded key for the field, so findFolded() can use it.
    virtual bool hasFoldedKey(int field) const = 0;

    // The row ids, in stored order, whose folded value equals folded, or begins with it when
    // prefix is set. Requires hasFoldedKey(field).
    virtual std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) = 0;

    // Stores a new record and returns its row id; the auto-increment field, if any, gets its
    // number, which row receives.
    virtual qint64 insertRow(Row& row) = 0;

    // Writes changed over the record read as original. Refused, with nothing written, when the
    // stored record no longer equals original (another program changed or deleted it).
    virtual void updateRow(qint64 id, const Row& original, const Row& changed) = 0;

    // Removes the record; a record already gone is no error.
    virtual void deleteRow(qint64 id) = 0;
};
