#pragma once

#include "DataSource.h"
#include "Table.h"

#include <QDialog>

// The crime definitions window "Suç Tanımları": owns the crime table, which its creation
// handler opens, and shows it for editing when the main window opens it modally.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    Table* Table1;            // the crime names
    DataSource* DataSource1;

    void FormCreate();
    // Shows the window modally; returns when the user closes it.
    void showModal();

private:
    bool m_placed = false;
};

extern TForm6* Form6;
