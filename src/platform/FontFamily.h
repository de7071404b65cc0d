#pragma once

#include <QString>

namespace ui {

// The installed family standing in for a Windows font family: Liberation Sans for "Arial",
// "Tahoma" and "MS Sans Serif", any other family as it is named. The one place where the
// windows' and the reports' fonts are mapped.
QString fontFamily(const QString& windowsFamily);

}  // namespace ui
