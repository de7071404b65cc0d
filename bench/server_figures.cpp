// The table engine's figures on a register on a database server, each beside libpq doing the
// same work on the same server: one line per figure, as bench/tool-figures.sh prints them,
//   figure<TAB>ours_ms<TAB>anchor_ms<TAB>goal_ratio<TAB>peak_mb
// ours_ms and anchor_ms are medians of interleaved rounds.
//
//   server_figures CONNINFO [ROUNDS]
//   server_figures --key FIELD     prints the SQL of FIELD's folded key, as its index has it
//
// CONNINFO names a database that holds the register (tovek-db init and demo), one made for
// the benchmark: the post figure leaves its notes in Dusunceler of the first four records.
#include "Table.h"
#include "TableDefs.h"
#include "TurkishFold.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <libpq-fe.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The rows of the grid's first page, as a window of ordinary height shows them.
constexpr int kPageRows = 40;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// libpq on its own: a connection, and statements whose failure ends the program.
class Libpq {
public:
    explicit Libpq(const QByteArray& conninfo) : m_c(PQconnectdb(conninfo.constData())) {
        if (PQstatus(m_c) != CONNECTION_OK) fail(PQerrorMessage(m_c));
    }
    ~Libpq() { PQfinish(m_c); }
    Libpq(const Libpq&) = delete;
    Libpq& operator=(const Libpq&) = delete;

    // Runs sql with text parameters; the number of rows it gave.
    int run(const QByteArray& sql, const std::vector<QByteArray>& params = {}) {
        std::vector<const char*> values;
        for (const QByteArray& p : params) values.push_back(p.constData());
        PGresult* r = PQexecParams(m_c, sql.constData(), int(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) fail(PQresultErrorMessage(r));
        const int rows = PQntuples(r);
        PQclear(r);
        return rows;
    }

private:
    [[noreturn]] static void fail(const char* message) {
        std::fprintf(stderr, "server_figures: %s", message);
        std::exit(1);
    }

    PGconn* m_c;
};

std::unique_ptr<Table> openRecords(const QString& conninfo, bool keys) {
    auto table = std::make_unique<Table>(tables::recordFields());
    table->setObjectName(QStringLiteral("Table1"));
    table->setDatabaseName(conninfo);
    table->setTableName(tables::kRecordTable);
    table->setCaseInsensitiveFilter(keys);
    table->open();
    return table;
}

// Reads the grid's first page as the grid does: every field's display text of each row.
void readFirstPage(const Table& table) {
    const int rows = std::min(kPageRows, table.rowCount());
    const int fields = int(table.fields().size());
    for (int row = 0; row < rows; ++row)
        for (int field = 0; field < fields; ++field) (void)table.displayText(row, field);
}

// Rounds of ours and the anchor in turn; prints the figure's line.
void figure(const char* name, const char* goal, int rounds, const std::function<void()>& ours,
            const std::function<void()>& anchor) {
    std::vector<double> a, b;
    ours();  // the first round warms the server's cache for both
    anchor();
    for (int i = 0; i < rounds; ++i) {
        a.push_back(msOf(ours));
        b.push_back(msOf(anchor));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("server/%s\t%.2f\t%.2f\t%s\t%ld\n", name, median(a), median(b), goal,
                usage.ru_maxrss / 1024);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: server_figures CONNINFO [ROUNDS] | --key FIELD\n");
        return 2;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--key") {
        std::printf("%s\n", qPrintable(turkish::foldServerSqlExpression(argv[2])));
        return 0;
    }
    const QString conninfo = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    Libpq pq(conninfo.toUtf8());
    const QByteArray table = "\"TakipData\"";
    const QByteArray key = turkish::foldServerSqlExpression("Soyadi").toUtf8();

    // Open: until the count is known and the first page of rows is read; the anchor connects,
    // counts and reads the same rows.
    figure(
        "open", "-", rounds, [&] { readFirstPage(*openRecords(conninfo, false)); },
        [&] {
            Libpq c(conninfo.toUtf8());
            c.run("SELECT count(*) FROM " + table);
            c.run("SELECT * FROM " + table + " ORDER BY \"Kod\" LIMIT " +
                  QByteArray::number(kPageRows));
        });

    // The folded keys of the six search fields read into memory after an open; the anchor
    // reads each field's keys and record numbers in key order.
    figure(
        "keys", "-", std::max(1, rounds / 3), [&] { openRecords(conninfo, true)->waitForKeys(); },
        [&] {
            for (const FieldDef& f : tables::recordFields()) {
                if (!f.searchKey) continue;
                const QByteArray k = turkish::foldServerSqlExpression(f.name).toUtf8();
                pq.run("SELECT " + k + ", \"Kod\" FROM " + table + " WHERE " + k +
                       " IS NOT NULL ORDER BY " + k);
            }
        });

    // A prefix filter on a search field until its first record is current: with the folded
    // keys in memory, and through the server's index while they are not.
    const QByteArray prefixRows =
        "SELECT \"Kod\" FROM " + table + " WHERE " + key + " >= 'ka' AND " + key + " < 'kb'";
    const auto filterFigure = [&](const char* name, Table& t) {
        int at = 0;
        const char* prefixes[] = {"ka", "ke"};
        t.setFiltered(true);  // each new filter text then applies at once, as a keystroke's
        figure(
            name, "-", rounds * 2,
            [&] {
                t.setFilter(QStringLiteral("[Soyadi]='%1*'").arg(prefixes[at++ % 2]));
                (void)t.fieldByName("Soyadi")->asString();
            },
            [&] { pq.run(prefixRows); });
    };
    auto keyed = openRecords(conninfo, true);
    keyed->waitForKeys();
    filterFigure("filter_keys", *keyed);
    keyed.reset();
    auto unkeyed = openRecords(conninfo, false);
    unkeyed->setCaseInsensitiveFilter(true);  // set after the open: no keys in memory
    filterFigure("filter_index", *unkeyed);
    unkeyed.reset();

    // Post: one field of one record edited and saved; the anchor a one-field UPDATE.
    auto edited = openRecords(conninfo, false);
    Field* note = edited->fieldByName("Dusunceler");
    int n = 0;
    figure(
        "post", "-", rounds * 5,
        [&] {
            edited->moveToRow(n % 2);
            edited->edit();
            note->setText(QStringLiteral("deneme %1").arg(++n));
            edited->post();
        },
        [&] {
            pq.run("UPDATE " + table + " SET \"Dusunceler\" = $1 WHERE \"Kod\" = $2",
                   {"deneme " + QByteArray::number(++n), QByteArray::number(3 + n % 2)});
        });
    return 0;
}
