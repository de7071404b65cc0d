/*
 * Maps each field kind to a fixed name, with "Unknown" as the fallback.
 */
#include "FieldDef.h"

QString fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::String:
            return QStringLiteral("String");
        case FieldKind::Float:
            return QStringLiteral("Float");
        case FieldKind::Date:
            return QStringLiteral("Date");
        case FieldKind::AutoInc:
            return QStringLiteral("AutoInc");
        case FieldKind::Integer:
            return QStringLiteral("Integer");
        case FieldKind::Currency:
            return QStringLiteral("Currency");
        case FieldKind::DateTime:
            return QStringLiteral("DateTime");
        case FieldKind::Time:
            return QStringLiteral("Time");
        // A value outside the enumeration also reaches the return below. Leaving out a default
        // label lets compilers warn when a new kind has no case here.
        case FieldKind::Unknown:
            break;
    }
    return QStringLiteral("Unknown");
}
