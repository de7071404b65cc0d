#pragma once

// The records the crash tests write: every value follows from one number, the token, so the
// parent can tell from a record's values alone which write made it, and whether it holds all
// of that write and nothing of another.
#include "FieldValue.h"
#include "Row.h"
#include "TableDefs.h"

#include <QDate>
#include <QStringList>

namespace crashrecord {

// The stored values of the record table for token; Kod (the auto-increment field) stays null.
inline Row values(qint64 token) {
    const FieldDefs& fields = tables::recordFields();
    Row row(fields.size());
    const QString n = QString::number(token);
    const QStringList colours = {QStringLiteral("Mavi"), QStringLiteral("Sarı"),
                                 QStringLiteral("Turuncu"), QStringLiteral("Beyaz")};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString& name = fields[i].name;
        QVariant v;
        if (name == QLatin1String("Soyadi")) v = QStringLiteral("Şahinoğlu") + n;
        if (name == QLatin1String("Adi")) v = QStringLiteral("Çiğdem") + n;
        if (name == QLatin1String("Babaadi")) v = QStringLiteral("İsmail") + n;
        if (name == QLatin1String("Anaadi")) v = QStringLiteral("Gülşen") + n;
        if (name == QLatin1String("Il"))
            v = QStringLiteral("Iğdır") + QString::number(token % 1000000);
        if (name == QLatin1String("Sucu")) v = QStringLiteral("Dolandırıcılık ") + n;
        if (name == QLatin1String("Dusunceler")) v = QStringLiteral("Açıklama ğüşıöç ĞÜŞİÖÇ ") + n;
        if (name == QLatin1String("Renk")) v = colours[int(token % 4)];
        if (name == QLatin1String("Vergirop")) v = QStringLiteral("Özel-") + n;
        if (name == QLatin1String("Dtarih"))
            v = fieldvalue::fromDate(QDate(1950, 1, 1).addDays(token % 20000));
        if (name == QLatin1String("Suctarihi"))
            v = fieldvalue::fromDate(QDate(2000, 2, 29).addDays(token % 9000));
        if (name == QLatin1String("Tckimlikno")) v = double(token) + 0.125;
        if (name == QLatin1String("Tckimlik3")) v = double(token) * 7;
        row[i] = v;
    }
    return row;
}

// The crime table's record for token: Kod and Suc.
inline Row crime(qint64 token) {
    return {double(token), QStringLiteral("Hırsızlık ") + QString::number(token)};
}

// The fields of row (of fields) in the locale-free text, Kod left out, for comparisons.
inline QStringList texts(const FieldDefs& fields, const Row& row) {
    QStringList t;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].kind != FieldKind::AutoInc) t << fieldvalue::portableText(fields[i], row[i]);
    return t;
}

}  // namespace crashrecord
