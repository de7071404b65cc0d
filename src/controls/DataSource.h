#pragma once

#include "Table.h"

#include <QObject>
#include <QPointer>

// Links one table to the controls bound to it. The table may come later than the controls
// (a window binds to a table that a window made after it owns): setDataSet() then tells every
// bound control to show the table. Notices of the table are passed on as they come.
//
// Controls that hold typed text not yet handed to their field (an edit box keeps it until the
// focus leaves it) hand it over when updatingRecord() is sent: the table asks for it before it
// posts or settles a record, and updateRecord() asks for it at any time.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    // The table behind the source, or nullptr. The source does not own it.
    void setDataSet(Table* table);
    Table* dataSet() const { return m_table; }

    // The table's state; Inactive when there is no table.
    Table::State state() const;

    // What a bound control calls when the user starts typing: puts a browsing table into edit
    // state (on an empty view the table starts a new record instead). Throws as Table::edit.
    void edit();

    // Asks every control bound to this source's table, through this source or any other source
    // of the same table, to hand its pending text to its field. Throws the EDatabaseError of the
    // first field that refuses its text; that control keeps its text and the focus, and the
    // controls after it keep theirs.
    void updateRecord();

    // updateRecord(), then Table::post(). Nothing without a table; throws as both.
    void post();

signals:
    void dataSetChanged();  // another table, or none: bound controls show everything anew
    void recordMoved();
    void recordChanged(int field);  // -1: every field
    void stateChanged();
    void viewChanged();
    void recordsChanged();  // records other than the current one show anew
    // Bound controls hand their pending text to their fields now; a refusal propagates to the
    // caller of updateRecord().
    void updatingRecord();

private:
    QPointer<Table> m_table;
};
