#pragma once

#include "Report.h"
#include "TableDataSource.h"

class Table;

// The list of wanted persons (QuickRep2 of Form5): one numbered row for every record the record
// table shows, in its order and under its filter, with the title on the first page, the column
// captions on every page and the page number at the foot of every page. Composing moves the
// table to its first record, which settles a pending edit or insert, and walks it to its last
// record, where the cursor stays. With no record listed, one page with the title and one empty
// row, without captions.
class ListReport : public Report {
    Q_OBJECT
public:
    // table is the record table; it must outlive the report.
    explicit ListReport(Table& table, QObject* parent = nullptr);

private:
    TableDataSource m_records;
};
