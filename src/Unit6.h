#pragma once

#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "Table.h"

#include <QDialog>

// The crime definitions window "Suç Tanımları": owns the crime table, which its creation
// handler opens, and shows it for editing under a navigator bar when the main window opens it
// modally. Closing the window leaves a pending change of the table as it is.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    Table* Table1;  // the crime names
    DataSource* DataSource1;
    DBNavigator* DBNavigator1;
    DBGrid* DBGrid1;  // editable, one column: Suc

    // Opens the crime table; a failure leaves it closed, the grid empty and the bar disabled.
    void FormCreate();
    // Shows the window modally; returns when the user closes it. The first time the window is
    // centred over the main window, never left of or above the screen; after that it keeps
    // the place where the user left it.
    void showModal();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Watches the window's first exposure, once its frame is known, to centre it again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOverMainWindow(const QSize& frame);

    bool m_placed = false;
};

extern TForm6* Form6;
