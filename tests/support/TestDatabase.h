#pragma once

#include "Table.h"

#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A database directory of its own for one test: both table files, empty, in a temporary
// directory that goes with the object.
class TestDatabase {
public:
    TestDatabase();

    QString directory() const { return m_dir.path(); }
    QString recordFile() const;
    QString crimeFile() const;

    // One record: field name and stored value; fields not named stay empty.
    using Values = QList<QPair<QString, QVariant>>;
    void addRecords(const QList<Values>& records) const;
    void addSurnames(const QStringList& surnames) const;
    void addCrimes(const QStringList& names) const;

    // An open record table ("Table1", filters ignore case) on this directory.
    std::unique_ptr<Table> openRecordTable() const;
    // An open crime table ("Table1", filters count case).
    std::unique_ptr<Table> openCrimeTable() const;

private:
    QTemporaryDir m_dir;
};

// The surnames of a table's view, in its order, read by walking it from the first record.
QStringList surnamesOf(Table& table);

// The message of the database error action throws; empty when it throws none.
QString errorOf(const std::function<void()>& action);

// The SQL that makes the record table as another tool may, with Kod declared as kodType.
QString recordTableSql(const QString& kodType);
