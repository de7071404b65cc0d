// Anchors for the table engine's figures: the same work done on the same table file with nothing
// but SQLite's C API, or over plain strings in memory, so that the figures of bench_table and
// bench_app have a floor beside them in the same run (the open's, anchor/open, is bench_table's
// own). The register is the one of $TOVEK_BENCH_DIR ($TOVEK_BENCH_RECORDS records, made when
// missing, as bench_table makes it).
//
//   sqlite/filter/<f>/<p>    the ids of the records whose field f starts with p (LIKE 'p%')
//   sqlite/filter_other/...  the same on Dyeri, and on the day and month of Dtarih
//   sqlite/walk              every Soyadi in rowid order, read as text
//   sqlite/update_one_field  one field of one record updated in its own transaction, WAL with
//                            synchronous=FULL, the statement prepared once
//   memory/find/<f>          a prefix search matching nothing over every value of field f held
//                            in memory, lower-cased, as one string per record
#include "BenchRegister.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

QByteArray g_path;

// One connection to the register, closed at the end of the scope.
class Connection {
public:
    explicit Connection(int flags = SQLITE_OPEN_READONLY) {
        if (sqlite3_open_v2(g_path.constData(), &m_db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3_stmt* prepare(const char* sql) const {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return s;
    }
    void exec(const char* sql) const { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

// The ids a query gives, in order, as a view of them would hold them.
void ids(benchmark::State& state, std::string sql) {
    Connection db;
    std::vector<sqlite3_int64> rows;
    for (auto _ : state) {
        rows.clear();
        sqlite3_stmt* s = db.prepare(sql.c_str());
        while (sqlite3_step(s) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        state.counters["rows"] = double(rows.size());
    }
}

void walk(benchmark::State& state) {
    Connection db;
    for (auto _ : state) {
        qint64 bytes = 0;
        sqlite3_stmt* s = db.prepare("SELECT Soyadi FROM TakipData ORDER BY rowid");
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
            bytes += sqlite3_column_bytes(s, 0);
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(bytes);
    }
}

void updateOneField(benchmark::State& state) {
    Connection db(SQLITE_OPEN_READWRITE);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=FULL");
    sqlite3_stmt* s = db.prepare("UPDATE TakipData SET Adi=? WHERE rowid=?");
    // A value no earlier run wrote, so that every update really writes.
    const std::string run = std::to_string(QDateTime::currentMSecsSinceEpoch() % 100000000);
    int i = 0;
    for (auto _ : state) {
        const std::string value = "U" + run + "-" + std::to_string(++i);
        sqlite3_bind_text(s, 1, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, 1 + i % 1000);
        if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("the update failed");
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

std::string lowered(const unsigned char* text, int size) {
    std::string s(reinterpret_cast<const char*>(text), std::size_t(size));
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

void findInMemory(benchmark::State& state, const char* field) {
    std::vector<std::string> values;
    {
        Connection db;
        const std::string sql = std::string("SELECT ") + field + " FROM TakipData ORDER BY rowid";
        sqlite3_stmt* s = db.prepare(sql.c_str());
        while (sqlite3_step(s) == SQLITE_ROW)
            values.push_back(lowered(sqlite3_column_text(s, 0), sqlite3_column_bytes(s, 0)));
        sqlite3_finalize(s);
    }
    const std::string wanted = "qqq";
    for (auto _ : state) {
        std::size_t found = values.size();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].compare(0, wanted.size(), wanted) == 0) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString directory = benchregister::directory();
    benchregister::make(directory, qEnvironmentVariableIntValue("TOVEK_BENCH_RECORDS") > 0
                                       ? qEnvironmentVariableIntValue("TOVEK_BENCH_RECORDS")
                                       : 1000000);
    g_path = (directory + QLatin1String("/TakipData.DB")).toUtf8();

    for (const char* field : {"Soyadi", "Adi", "Babaadi", "Il", "Sucu", "Makam"}) {
        for (const char* prefix : {"k", "ka"})
            benchmark::RegisterBenchmark(
                QStringLiteral("sqlite/filter/%1/%2").arg(field, prefix).toUtf8().constData(), ids,
                std::string("SELECT rowid FROM TakipData WHERE ") + field + " LIKE '" + prefix +
                    "%'")
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    }
    benchmark::RegisterBenchmark("sqlite/filter_other/Dyeri", ids,
                                 "SELECT rowid FROM TakipData WHERE Dyeri LIKE 'an%'")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(
        "sqlite/filter_other/Dtarih", ids,
        "SELECT rowid FROM TakipData WHERE strftime('%d.%m', Dtarih) LIKE '01.01%'")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("sqlite/walk", walk)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("sqlite/update_one_field", updateOneField)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);
    for (const char* field : {"Soyadi", "Adi"})
        benchmark::RegisterBenchmark(
            QStringLiteral("memory/find/%1").arg(field).toUtf8().constData(), findInMemory, field)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
