#pragma once

#include <QIcon>

// The pictures of the entry window's three buttons, drawn here on a 16 × 16 grid.
namespace entryicons {

QIcon ok();       // a green check mark; the disabled look is the greyed image Qt makes
QIcon printer();  // a printer with a sheet coming out, and a greyed image of its own
QIcon close();    // an open door in its frame; the disabled look is made by Qt

}  // namespace entryicons
