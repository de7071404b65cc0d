#pragma once

#include <QIcon>

// The 16 × 16 pictures of the main window's toolbar, drawn here; the disabled look is the
// greyed image Qt makes from them.
namespace toolbaricons {

QIcon add();         // a hand writing on a sheet with a pencil
QIcon edit();        // a form window with fields and a small chart
QIcon search();      // a hand pointing at a list with one entry marked red
QIcon listReport();  // a hand holding a printed sheet
QIcon about();       // cogwheels
QIcon exit();        // an open door

}  // namespace toolbaricons
