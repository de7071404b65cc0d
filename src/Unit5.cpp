/*
 * Creates and opens the record table, attaches a data source and the list report to it, then hands
 * it to the other windows. bindWindows skips a window whose global pointer is null, so a window
 * must exist before this one to be bound here.
 */
#include "Unit5.h"

#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form5"));
    Table1 = new Table(tables::recordFields(), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    // The alias and table name tell the table what to open, so they are set before open().
    Table1->setDatabaseName(QLatin1String(tables::kAlias));
    Table1->setTableName(QLatin1String(tables::kRecordTable));
    Table1->setCaseInsensitiveFilter(true);
    Table1->open();  // the table opens while the window is built
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);
    QuickRep2 = new ListReport(*Table1, this);
    QuickRep2->setObjectName(QStringLiteral("QuickRep2"));
    Form5 = this;
    bindWindows();
    FormCreate();
}

void TForm5::FormCreate() {
    Table1->setActive(true);
    Table1->open();
}

void TForm5::bindWindows() {
    if (Form1) Form1->DataSource1->setDataSet(Table1);
    if (Form2) Form2->DataSource1->setDataSet(Table1);
    if (Form3) Form3->bindRecordTable(*Table1);
}
