/*
 * Fills a directory with a reproducible register and opens or counts it for the benchmarks. make()
 * streams the rows of generate() straight into a table writer, so they are never all held here at
 * once. records() bypasses the table classes and asks SQLite, while open() goes through them.
 */
#include "BenchRegister.h"

#include "DemoData.h"
#include "FieldValue.h"
#include "RegisterTable.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace benchregister {

QString directory() {
    return QDir(qEnvironmentVariable("TOVEK_BENCH_DIR", QCoreApplication::applicationDirPath() +
                                                            QLatin1String("/../bench-data")))
        .absolutePath();
}

void make(const QString& directory, int records) {
    const QString path = directory + QLatin1Char('/') + QLatin1String(tables::kRecordTable);
    // Only the record table is looked for, so an existing one keeps its size even when records
    // differs.
    if (QFileInfo::exists(path)) return;
    std::fprintf(stderr, "making %d records in %s ...\n", records, qPrintable(path));
    QDir().mkpath(directory);
    tablefile::create(path, tables::recordFields());
    // This table gets its fields but no rows.
    tablefile::create(directory + QLatin1Char('/') + QLatin1String(tables::kCrimeTable),
                      tables::crimeFields());
    tablefile::Writer writer(path, tables::recordFields(), false);
    generate(records, [&writer](const Row& row) { writer.append(row); });
    writer.commit();
}

void generate(int records, const std::function<void(const Row&)>& sink) {
    // The fixed seed makes each run yield the same rows.
    DemoRecordGenerator generator(1);
    std::vector<QVariant> values;
    Row row;
    for (int i = 0; i < records; ++i) {
        generator.next(values);
        row.assign(values.begin(), values.end());
        for (QVariant& v : row)
            if (v.typeId() == QMetaType::QDate) v = fieldvalue::fromDate(v.toDate());
        // The next round overwrites row, so a sink must copy what it keeps.
        sink(row);
    }
}

int records(const QString& directory) {
    const QByteArray path =
        (directory + QLatin1Char('/') + QLatin1String(tables::kRecordTable)).toUtf8();
    sqlite3* db = nullptr;
    int n = 0;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // The SQL name is the file name up to its first dot: TakipData.DB gives TakipData.
    const QByteArray sql = QByteArrayLiteral("SELECT count(*) FROM ") +
                           QByteArray(tables::kRecordTable).split('.').first();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    // Finalized first, since sqlite3_close refuses a connection with live statements. A failed
    // query leaves n at 0.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

std::unique_ptr<Table> open(const QString& directory) {
    auto t = tables::makeTable(directory, QLatin1String(tables::kRecordTable));
    t->open();
    return t;
}

}  // namespace benchregister
