#pragma once

#include "DialogAnswerer.h"
#include "ListReport.h"
#include "People.h"
#include "PreviewWindow.h"
#include "Table.h"

#include <QApplication>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the tests of the preview and of printing share: a register of numbered people, and the
// previews on the screen.

// The list report over a table of records people, and a folder for its files.
struct PeopleList {
    TestDatabase db;
    std::unique_ptr<Table> table;
    std::unique_ptr<ListReport> report;
    QTemporaryDir dir;

    explicit PeopleList(int records) {
        addPeople(db, records);
        table = db.openRecordTable();
        report = std::make_unique<ListReport>(*table);
    }

    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

// The previews shown now.
inline QList<PreviewWindow*> openPreviews() {
    QList<PreviewWindow*> previews;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) previews << p;
    return previews;
}

// The preview stays the active modal widget while it writes in the background, and a dialog
// answerer would take it for the dialog it waits for: this one takes it first, so that the
// answerers armed after it wait for a dialog over the preview. True once it has.
inline bool setPreviewAsideForAnswerers() {
    DialogAnswerer preview([](QWidget*) {});
    return QTest::qWaitFor([&] { return preview.answered(); });
}
