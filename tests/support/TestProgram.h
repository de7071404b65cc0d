#pragma once

#include "TestDatabase.h"

// The whole program on a register of the test's own: the alias Tovek2002 points at db(), which
// the test fills before start() makes the program's window set as its start-up does. The windows
// go with the object, a record still being added or edited dropped first (a test may leave one
// that cannot be saved).
class TestProgram {
public:
    TestProgram();
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    // program::createWindows(); its start-up errors are thrown or shown as the program's are.
    void start();
    const TestDatabase& db() const { return m_db; }
    // The records in the table file, counted through a table of its own.
    int storedCount() const;

private:
    TestDatabase m_db;
};
