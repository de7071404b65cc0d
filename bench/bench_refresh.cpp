// How soon a change that another workstation commits shows in a table open in this program,
// on the register of $TOVEK_BENCH_RECORDS generated records:
//
//   refresh/seen/file     the table files: a copy of the bench register (which is never
//                         written), changed by a connection of its own
//   refresh/seen/server   a register of as many records on a throw-away server (made from the
//                         same generator through COPY), changed by a connection of its own
//
// Each sample changes one field of one record of the other connection and times from its
// commit to the table's changesSeen(), the event loop running as in the program; a random
// pause before each keeps the samples from falling at one phase of the table's timer. The
// figure is the median of 41 samples; .../worst is the slowest of them.
#include "BenchRegister.h"
#include "PgCluster.h"

#include "PgConnection.h"
#include "RegisterTable.h"
#include "ServerStore.h"
#include "Table.h"
#include "TableDefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 41;

int g_records = 1000000;

// Runs the event loop for ms.
void runEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The milliseconds from write()'s return to the table's taking the change in; -1 when it did
// not within 5 s.
double sample(Table& table, const std::function<void()>& write) {
    runEvents(int(QRandomGenerator::global()->bounded(150)));
    QEventLoop loop;
    bool seen = false;
    const auto c = QObject::connect(&table, &Table::changesSeen, &loop, [&] {
        seen = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    write();
    QElapsedTimer timer;
    timer.start();
    loop.exec();
    QObject::disconnect(c);
    return seen ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

// One store: the table open on it and the other workstation's write of the i-th change.
struct Register {
    std::unique_ptr<Table> table;
    std::function<void(int)> write;
};

Register& fileRegister() {
    // Beside the build's programs: the bench register itself is never written.
    static QTemporaryDir copy(QCoreApplication::applicationDirPath() + "/../bench-refresh-XXXXXX");
    static Register r;
    if (r.table) return r;
    for (const char* name : {tables::kRecordTable, tables::kCrimeTable})
        QFile::copy(benchregister::directory() + "/" + name, copy.filePath(name));
    static sqlite3* other = nullptr;
    sqlite3_open(copy.filePath(tables::kRecordTable).toUtf8().constData(), &other);
    sqlite3_busy_timeout(other, 5000);
    r.table = benchregister::open(copy.path());
    r.table->waitForKeys();
    r.write = [](int i) {
        const QByteArray sql =
            QStringLiteral("UPDATE TakipData SET Adi = 'Değişen%1' WHERE Kod = %2")
                .arg(i)
                .arg(1 + i * 7919 % g_records)
                .toUtf8();
        sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr);
    };
    return r;
}

Register& serverRegister() {
    static Register r;
    if (r.table) return r;
    PgCluster& cluster = PgCluster::instance();
    if (!cluster.available()) return r;
    const QString uri = cluster.newDatabase();
    std::fprintf(stderr, "putting %d records on the server ...\n", g_records);
    server::createTable(uri, "SucData", tables::crimeFields());
    server::Writer writer(uri, false);
    writer.writeTo("TakipData", tables::recordFields(), true);
    benchregister::generate(g_records, [&writer](const Row& row) { writer.append(row); });
    writer.commit();
    static pg::Connection other(uri, QString());
    r.table = tables::makeTable(uri, tables::kRecordTable);
    r.table->open();
    r.table->waitForKeys();
    r.write = [](int i) {
        other.run(QStringLiteral("UPDATE \"TakipData\" SET \"Adi\" = $1 WHERE \"Kod\" = $2"),
                  {QStringLiteral("Değişen%1").arg(i).toUtf8(),
                   QByteArray::number(1 + i * 7919 % g_records)});
    };
    return r;
}

// The samples of a store, taken once for both figures.
const std::vector<double>& samples(Register& (*make)()) {
    static std::map<Register& (*)(), std::vector<double>> taken;
    std::vector<double>& s = taken[make];
    if (!s.empty()) return s;
    Register& r = make();
    if (!r.table) return s;
    runEvents(300);  // the first look after the open is over
    for (int i = 0; i < kSamples; ++i) s.push_back(sample(*r.table, [&] { r.write(i); }));
    return s;
}

void seen(benchmark::State& state, Register& (*make)(), bool worst) {
    const std::vector<double>& s = samples(make);
    if (s.empty()) {
        state.SkipWithError("no server can be started here");
        return;
    }
    if (std::count(s.begin(), s.end(), -1.0) > 0) {
        state.SkipWithError("a change was not seen within 5 s");
        return;
    }
    static std::map<Register& (*)(), std::size_t> next;  // each repetition its own sample
    for (auto _ : state) {
        const double ms =
            worst ? *std::max_element(s.begin(), s.end()) : s[next[make]++ % s.size()];
        state.SetIterationTime(ms / 1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TOVEK_BENCH_RECORDS"))
        g_records = qEnvironmentVariableIntValue("TOVEK_BENCH_RECORDS");
    benchregister::make(benchregister::directory(), g_records);
    for (const auto& [name, make] :
         {std::pair{"file", &fileRegister}, std::pair{"server", &serverRegister}}) {
        benchmark::RegisterBenchmark(
            QStringLiteral("refresh/seen/%1").arg(name).toUtf8().constData(), seen, make, false)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(kSamples)
            ->ReportAggregatesOnly();
        benchmark::RegisterBenchmark(
            QStringLiteral("refresh/seen_worst/%1").arg(name).toUtf8().constData(), seen, make,
            true)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
