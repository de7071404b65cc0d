#pragma once

#include "DataSource.h"
#include "ListReport.h"
#include "Table.h"

#include <QWidget>

// The data window, never shown: it owns the record table, its data source and the list report.
// Made last of the window set; making it opens the record table (a failure ends start-up) and
// completes every binding of the earlier windows to the record table.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    Table* Table1;  // the register of wanted persons
    DataSource* DataSource1;
    ListReport* QuickRep2;  // the list of wanted persons, over Table1

    void FormCreate();

private:
    void bindWindows();
};

extern TForm5* Form5;
