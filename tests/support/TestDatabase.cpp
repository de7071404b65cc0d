/*
 * Creates both table files empty, then fills them through writers and opens them as tables for a
 * test. The free functions turn a table's view, a thrown error or the field list into plain
 * strings that a test can compare or run. Filling goes by field name, so a test states just the
 * values it cares about.
 */
#include "TestDatabase.h"

#include "EDatabaseError.h"
#include "RegisterTable.h"
#include "TableDefs.h"
#include "TableFile.h"

namespace {

// A name that matches no field is dropped without an error, and of a name given twice the last
// value stays.
Row rowOf(const FieldDefs& fields, const TestDatabase::Values& values) {
    Row row(fields.size());
    for (const auto& [name, value] : values)
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) row[i] = value;
    return row;
}

std::unique_ptr<Table> openTable(const QString& directory, const char* file) {
    auto table = tables::makeTable(directory, QLatin1String(file));
    table->open();
    return table;
}

}  // namespace

TestDatabase::TestDatabase() {
    tablefile::create(recordFile(), tables::recordFields());
    tablefile::create(crimeFile(), tables::crimeFields());
}

QString TestDatabase::recordFile() const {
    return m_dir.filePath(QLatin1String(tables::kRecordTable));
}

QString TestDatabase::crimeFile() const {
    return m_dir.filePath(QLatin1String(tables::kCrimeTable));
}

void TestDatabase::addRecords(const QList<Values>& records) const {
    tablefile::Writer writer(recordFile(), tables::recordFields());
    for (const Values& v : records) writer.append(rowOf(tables::recordFields(), v));
    writer.commit();
}

void TestDatabase::addSurnames(const QStringList& surnames) const {
    QList<Values> records;
    for (const QString& s : surnames) records.append({{QStringLiteral("Soyadi"), s}});
    addRecords(records);
}

void TestDatabase::addCrimes(const QStringList& names) const {
    tablefile::Writer writer(crimeFile(), tables::crimeFields());
    // The values go by position here: the first field stays null and the name is the second.
    for (const QString& n : names) writer.append({QVariant(), n});
    writer.commit();
}

std::unique_ptr<Table> TestDatabase::openRecordTable() const {
    return openTable(directory(), tables::kRecordTable);
}

std::unique_ptr<Table> TestDatabase::openCrimeTable() const {
    return openTable(directory(), tables::kCrimeTable);
}

QStringList surnamesOf(Table& table) {
    QStringList names;
    Field* soyadi = table.fieldByName(QStringLiteral("Soyadi"));
    // Reads through the table's own cursor, which is left at the end.
    for (table.first(); !table.eof(); table.next()) names << soyadi->text();
    return names;
}

QString errorOf(const std::function<void()>& action) {
    // Exceptions of other types pass through to the caller.
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

QString recordTableSql(const QString& kodType) {
    QStringList columns;
    for (const FieldDef& f : tables::recordFields()) {
        // kodType goes to every field that is not a String, Float or Date; a String of size 20
        // becomes VARCHAR(20).
        QString type = kodType;
        if (f.kind == FieldKind::String) type = QStringLiteral("VARCHAR(%1)").arg(f.size);
        if (f.kind == FieldKind::Float) type = QStringLiteral("FLOAT");
        if (f.kind == FieldKind::Date) type = QStringLiteral("DATE");
        columns << f.name + QLatin1Char(' ') + type;
    }
    return QStringLiteral("CREATE TABLE TakipData (%1)").arg(columns.join(QLatin1String(", ")));
}
