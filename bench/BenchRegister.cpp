#include "BenchRegister.h"

#include "DemoData.h"
#include "FieldValue.h"
#include "RegisterTable.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace benchregister {

QString directory() {
    return QDir(qEnvironmentVariable("TOVEK_BENCH_DIR", QCoreApplication::applicationDirPath() +
                                                            QLatin1String("/../bench-data")))
        .absolutePath();
}

void make(const QString& directory, int records) {
    const QString path = directory + QLatin1Char('/') + QLatin1String(tables::kRecordTable);
    if (QFileInfo::exists(path)) return;
    std::fprintf(stderr, "making %d records in %s ...\n", records, qPrintable(path));
    QDir().mkpath(directory);
    tablefile::create(path, tables::recordFields());
    tablefile::create(directory + QLatin1Char('/') + QLatin1String(tables::kCrimeTable),
                      tables::crimeFields());
    DemoRecordGenerator generator(1);
    tablefile::Writer writer(path, tables::recordFields(), false);
    std::vector<QVariant> values;
    Row row;
    for (int i = 0; i < records; ++i) {
        generator.next(values);
        row.assign(values.begin(), values.end());
        for (QVariant& v : row)
            if (v.typeId() == QMetaType::QDate) v = fieldvalue::fromDate(v.toDate());
        writer.append(row);
    }
    writer.commit();
}

std::unique_ptr<Table> open(const QString& directory) {
    auto t = tables::makeTable(directory, QLatin1String(tables::kRecordTable));
    t->open();
    return t;
}

}  // namespace benchregister
