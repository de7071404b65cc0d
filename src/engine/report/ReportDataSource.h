#pragma once

#include <QString>

// What a report reads its records from: a cursor over records with named fields. The report
// engine walks a report's dataset with first()/next() until eof(), and reads fields of other
// sources at their current record without moving them. Used on the thread that composes.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;

    // Called once before a walk over the records and once after it (also when it is stopped
    // early or fails), around the calls of first() and next().
    virtual void beginWalk() {}
    virtual void endWalk() {}

    virtual void first() = 0;
    virtual void next() = 0;
    // True when there is no current record: past the last one, or none at all.
    virtual bool eof() const = 0;

    // The index of a field by its name, or -1 when there is none.
    virtual int fieldIndex(const QString& name) const = 0;
    // The display text of field index (as fieldIndex() gave it) in the current record; empty
    // when the field is empty or there is no record.
    virtual QString fieldText(int index) const = 0;
    // Whether field index holds numbers or dates, which a report never prints cut.
    virtual bool isNumberOrDate(int index) const = 0;
};
