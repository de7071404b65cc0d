#pragma once

#include "PreviewWindow.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QList>

// What the tests of the preview and of printing share: a register of numbered people, and the
// previews on the screen.

// Adds count records Kaya1 … Kaya<count>, each "Ali" of "Erciş".
inline void addPeople(const TestDatabase& db, int count) {
    QList<TestDatabase::Values> records;
    for (int i = 1; i <= count; ++i)
        records << TestDatabase::Values{{"Soyadi", QStringLiteral("Kaya%1").arg(i)},
                                        {"Adi", QStringLiteral("Ali")},
                                        {"Ilce", QStringLiteral("Erciş")}};
    db.addRecords(records);
}

// The previews shown now.
inline QList<PreviewWindow*> openPreviews() {
    QList<PreviewWindow*> previews;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) previews << p;
    return previews;
}
