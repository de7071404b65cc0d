#pragma once

#include "Report.h"
#include "TableDataSource.h"

class Table;

// The information card of one wanted person (QuickRep1 of Form3): a fixed form of two framed
// panels with a cutting line between them, filled in from the record table's current record
// as it stands, unsaved changes included. Always one page. Composing neither moves the table's
// cursor nor changes its state.
//
// Of the row "Cilt No :", the cell after "A.Sr.No:" prints Kno and the one after "Sr.No:"
// prints Hno; the row "Müz. Tarih ve no" prints Tarih and, in the rest of the row, No.
class CardReport : public Report {
    Q_OBJECT
public:
    // table is the record table; it must outlive the report.
    explicit CardReport(Table& table, QObject* parent = nullptr);

private:
    TableDataSource m_record;
};
