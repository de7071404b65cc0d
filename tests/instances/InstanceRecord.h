#pragma once

// What the two-instance tests type into the entry window for a token, and what the record
// table then holds: text with Turkish letters, a date, a number.
#include "FieldValue.h"
#include "TableDefs.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>

namespace instancerecord {

struct Box {
    const char* name;   // the entry window's box
    const char* field;  // the field bound to it
};

inline const QList<Box>& boxes() {
    static const QList<Box> b = {{"DBEdit11", "Tckimlikno"}, {"DBEdit2", "Soyadi"},
                                 {"DBEdit3", "Adi"},         {"DBEdit6", "Dtarih"},
                                 {"DBEdit8", "Il"},          {"DBEdit12", "Dusunceler"}};
    return b;
}

inline QDate birthDate(int token) {
    return QDate(1960, 1, 1).addDays(token * 37);
}

// The stored value of field for token.
inline QVariant stored(const char* field, int token) {
    const QString n = QString::number(token);
    const QLatin1String f(field);
    if (f == QLatin1String("Tckimlikno")) return 10000000000.0 + token;
    if (f == QLatin1String("Soyadi")) return QStringLiteral("Öztürk") + n;
    if (f == QLatin1String("Adi")) return QStringLiteral("Ayşe") + n;
    if (f == QLatin1String("Dtarih")) return fieldvalue::fromDate(birthDate(token));
    if (f == QLatin1String("Il")) return QStringLiteral("Iğdır") + n;
    return QStringLiteral("Şüpheli ğüşiöç ") + n;
}

// The values of a record in the locale-free text, in the order of boxes(), joined with '|':
// what the child answers to "show", and what the test compares with the table file.
inline QString textOf(const std::function<QVariant(const char* field)>& value) {
    QStringList t;
    for (const Box& b : boxes())
        t << fieldvalue::portableText(
            *std::find_if(tables::recordFields().begin(), tables::recordFields().end(),
                          [&](const FieldDef& d) { return d.name == QLatin1String(b.field); }),
            value(b.field));
    return t.join(QLatin1Char('|'));
}

inline QString textOf(int token) {
    return textOf([token](const char* field) { return stored(field, token); });
}

}  // namespace instancerecord
