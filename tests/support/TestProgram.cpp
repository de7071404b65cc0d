/*
 * Defines the alias before any window can open a table, and cancels a pending edit before the
 * windows are destroyed.
 */
#include "TestProgram.h"

#include "Alias.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit5.h"

TestProgram::TestProgram() {
    alias::define(QLatin1String(tables::kAlias), m_db.directory());
}

TestProgram::~TestProgram() {
    if (Form5) Form5->Table1->cancel();
    program::destroyWindows();
}

void TestProgram::start() {
    program::createWindows();
}

int TestProgram::storedCount() const {
    return m_db.openRecordTable()->recordCount();
}
