#pragma once

#include "DBNavigator.h"

#include <QIcon>

// The picture of a navigator button, drawn in code at the usual small sizes; the disabled
// look is the icon's greyed mode.
QIcon navigatorIcon(NavigatorButton button);
