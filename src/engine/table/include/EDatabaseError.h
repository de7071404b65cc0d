#pragma once

#include "Error.h"

// The one exception type of the table engine. A message about a table starts with the table's
// component name and ": " ("Table1: Dataset not in edit or insert mode"). The message is
// worded for the user as it stands; a value that may be copied to any thread.
class EDatabaseError : public Error {
public:
    using Error::Error;

    // An error about the component named component: "component: message".
    static EDatabaseError about(const QString& component, const QString& message) {
        return EDatabaseError(component.isEmpty() ? message
                                                  : component + QLatin1String(": ") + message);
    }
};
