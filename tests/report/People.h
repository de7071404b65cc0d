/*
 * Fills a test register with numbered people who differ in surname alone, so that a surname on a
 * printed page tells which record it shows.
 */
#pragma once

#include "TestDatabase.h"

#include <QList>

// Adds count records Kaya1 … Kaya<count>, each "Ali" of "Erciş".
inline void addPeople(const TestDatabase& db, int count) {
    QList<TestDatabase::Values> records;
    for (int i = 1; i <= count; ++i)
        records << TestDatabase::Values{{"Soyadi", QStringLiteral("Kaya%1").arg(i)},
                                        {"Adi", QStringLiteral("Ali")},
                                        {"Ilce", QStringLiteral("Erciş")}};
    db.addRecords(records);
}
