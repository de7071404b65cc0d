// Table engine benchmarks on a register of a million generated records (--records to change).
// The table file is made once, in $TOVEK_BENCH_DIR (default build/bench-data), and reused.
//
//   open            open to the first record current, the record count known
//   anchor/open     the same with SQLite's C API: a connection, count(*) and the first row
//   keys            open until the folded keys of every search field are in memory
//   filter/<field>  a prefix filter on a search field; the first one after an open is
//                   measured by open_then_filter
//   filter_other    a prefix filter on fields without a folded key
//   walk            first→next over every record, reading Soyadi's edit text; walk_first is
//                   the first such walk after an open
//   walk_sparse/<field>  the same over the view of [Soyadi]='ka*' (one record in twelve),
//                   reading a search field (Adi) or another (Dyeri)
//   post/N          edit one field of one record and post it (durable), N the record count;
//                   anchor/update_one_field is the one-field UPDATE of a record through
//                   SQLite's C API, prepared once, in WAL mode with synchronous FULL
// After an open the table reads the search fields' keys into memory on a worker; the filters
// are measured once that is done, except open_then_filter, the first filter after an open.
// Peak memory (maxrss) is printed at the end.
#include "BenchRegister.h"
#include "FieldValue.h"
#include "Table.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <cstdio>

namespace {

QString g_directory;
int g_records = 1000000;

std::unique_ptr<Table> openRegister() {
    return benchregister::open(g_directory);
}

void open(benchmark::State& state) {
    for (auto _ : state) {
        auto t = openRegister();
        benchmark::DoNotOptimize(t->fieldByName(QStringLiteral("Soyadi"))->text());
        state.counters["records"] = t->recordCount();
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

void anchorOpen(benchmark::State& state) {
    const QByteArray path = (g_directory + QLatin1String("/TakipData.DB")).toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM TakipData", -1, &s, nullptr);
        sqlite3_step(s);
        state.counters["records"] = double(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "SELECT * FROM TakipData ORDER BY rowid LIMIT 1", -1, &s, nullptr);
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

void keys(benchmark::State& state) {
    for (auto _ : state) {
        auto t = openRegister();
        t->waitForKeys();
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

void filterSearchField(benchmark::State& state, const char* field, const char* prefix) {
    auto t = openRegister();
    t->waitForKeys();  // the first filter after an open is open_then_filter's
    const QString filter =
        QStringLiteral("[%1]='%2*'").arg(QLatin1String(field), QString::fromUtf8(prefix));
    t->setFiltered(true);
    for (auto _ : state) {
        t->setFilter(filter);
        state.counters["rows"] = t->recordCount();
    }
}

void openThenFilter(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = openRegister();
        state.ResumeTiming();
        t->setFilter(QStringLiteral("[Soyadi]='ka*'"));
        t->setFiltered(true);
        state.counters["rows"] = t->recordCount();
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

qint64 walkOnce(Table& t) {
    Field* soyadi = t.fieldByName(QStringLiteral("Soyadi"));
    qint64 bytes = 0;
    t.disableControls();
    for (t.first(); !t.eof(); t.next()) bytes += soyadi->text().size();
    t.enableControls();
    return bytes;
}

// The first walk after an open makes the compact copy of the field it reads.
void walkFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = openRegister();
        state.ResumeTiming();
        benchmark::DoNotOptimize(walkOnce(*t));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

// A walk over the view of a filter that lets about one record in twelve through, reading a
// search field (from its compact copy) or another field (a block of records at a time).
void walkSparse(benchmark::State& state, const char* field) {
    auto t = openRegister();
    t->setFilter(QStringLiteral("[Soyadi]='ka*'"));
    t->setFiltered(true);
    Field* f = t->fieldByName(QLatin1String(field));
    for (auto _ : state) {
        qint64 bytes = 0;
        t->disableControls();
        for (t->first(); !t->eof(); t->next()) bytes += f->text().size();
        t->enableControls();
        benchmark::DoNotOptimize(bytes);
        state.counters["rows"] = t->recordCount();
    }
}

void walk(benchmark::State& state) {
    auto t = openRegister();
    walkOnce(*t);
    for (auto _ : state) benchmark::DoNotOptimize(walkOnce(*t));
}

void post(benchmark::State& state) {
    auto t = openRegister();
    // Not competing with the reading of the keys and the row ids after the open: a record in
    // the middle of the view waits for the ids.
    t->waitForKeys();
    t->moveToRow(t->recordCount() / 2);
    benchmark::DoNotOptimize(t->fieldByName(QStringLiteral("Soyadi"))->text());
    Field* adi = t->fieldByName(QStringLiteral("Adi"));
    // A value no earlier run wrote, so that every post really writes.
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    int i = 0;
    for (auto _ : state) {
        t->moveToRow(i++ % 1000);
        t->edit();
        adi->setText(QStringLiteral("A%1-%2").arg(run).arg(i));
        t->post();
    }
}

void anchorUpdateOneField(benchmark::State& state) {
    const QByteArray path = (g_directory + QLatin1String("/TakipData.DB")).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "UPDATE TakipData SET Adi=?1 WHERE rowid=?2", -1, &s, nullptr);
    const QByteArray run = QByteArray::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    int i = 0;
    for (auto _ : state) {
        const QByteArray value = "B" + run + '-' + QByteArray::number(++i);
        sqlite3_bind_text(s, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, 1 + i % 1000);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_directory = benchregister::directory();
    if (qEnvironmentVariableIsSet("TOVEK_BENCH_RECORDS"))
        g_records = qEnvironmentVariableIntValue("TOVEK_BENCH_RECORDS");
    benchregister::make(g_directory, g_records);

    benchmark::RegisterBenchmark("open", open)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("anchor/open", anchorOpen)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("keys", keys)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("open_then_filter", openThenFilter)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    for (const char* field : {"Soyadi", "Adi", "Babaadi", "Il", "Sucu", "Makam"}) {
        for (const char* prefix : {"k", "ka"})
            benchmark::RegisterBenchmark(
                QStringLiteral("filter/%1/%2").arg(field, prefix).toUtf8().constData(),
                filterSearchField, field, prefix)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("filter_other/Dyeri", filterSearchField, "Dyeri", "an")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("filter_other/Dtarih", filterSearchField, "Dtarih", "01.01")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("walk_first", walkFirst)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const char* field : {"Adi", "Dyeri"})
        benchmark::RegisterBenchmark(
            QStringLiteral("walk_sparse/%1").arg(field).toUtf8().constData(), walkSparse, field)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RegisterBenchmark("walk", walk)->Unit(benchmark::kMillisecond)->Iterations(5);
    const int records = benchregister::records(g_directory);
    benchmark::RegisterBenchmark("post", post)
        ->Arg(records)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("anchor/update_one_field", anchorUpdateOneField)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (maxrss): %.0f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
