#pragma once

#include "ReportDataSource.h"

class Table;

// A table of the table engine as a report's data source: its view in its order, its fields by
// name, their display texts as bound controls show them at rest (dates in the short date form,
// a record being edited with its unsaved changes). The table must outlive the source.
class TableDataSource : public ReportDataSource {
public:
    explicit TableDataSource(Table& table) : m_table(table) {}

    // A walk starts on the first record, which first settles a pending edit or insert with the
    // table's notices going out as usual; then the notices to bound controls are suspended
    // until endWalk(), which sends one.
    void beginWalk() override;
    void endWalk() override;

    void first() override;
    void next() override;
    bool eof() const override;

    int fieldIndex(const QString& name) const override;
    QString fieldText(int index) const override;
    // Every kind but text.
    bool isNumberOrDate(int index) const override;

    Table& table() const { return m_table; }

private:
    Table& m_table;
    bool m_walking = false;
};
