#pragma once

#include "Table.h"

#include <QString>

#include <functional>
#include <memory>

// The register the benchmarks measure: generated records in a directory of their own.
namespace benchregister {

// $TOVEK_BENCH_DIR, by default bench-data beside the build's bin folder.
QString directory();

// Makes the two table files in directory with records generated records, unless the record
// table is there already (it is then reused as it is).
void make(const QString& directory, int records);

// Hands out records generated records (stored values, in field order), the same each run.
void generate(int records, const std::function<void(const Row&)>& sink);

// The records in the record table of directory, counted through SQLite itself.
int records(const QString& directory);

// The record table of directory, open, filters ignoring case, as the program opens it.
std::unique_ptr<Table> open(const QString& directory);

}  // namespace benchregister
