// Four workstations posting to one register on a database server at once, each through a
// record table of its own on a thread of its own, while a fifth narrows a filter over and over:
// every post is stored or refused, none overwrites another's, and nothing added goes missing.
// A minute by default; TOVEK_LOAD_SECONDS shortens it for a quick run by hand.
#include "PgCluster.h"

#include "EDatabaseError.h"
#include "ServerStore.h"
#include "Table.h"
#include "TableDefs.h"
#include "TurkishFold.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace {

constexpr int kWriters = 4;
// The records every writer edits, few so that their saves meet often.
constexpr int kShared = 3;

using Clock = std::chrono::steady_clock;

std::chrono::seconds loadTime() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TOVEK_LOAD_SECONDS", &ok);
    return std::chrono::seconds(ok && seconds > 0 ? seconds : 60);
}

std::unique_ptr<Table> openRecords(const QString& uri, const QString& name, bool keys = false) {
    auto table = std::make_unique<Table>(tables::recordFields());
    table->setObjectName(name);
    table->setDatabaseName(uri);
    table->setTableName(tables::kRecordTable);
    table->setCaseInsensitiveFilter(keys);
    table->open();
    return table;
}

// The surname of the n-th record writer adds.
QString addedName(int writer, int n) {
    return QStringLiteral("YAZAR%1-%2").arg(writer).arg(n);
}

// The note an edit leaves beside the counter it set, so that the last one is known.
QString editNote(int writer, int counter) {
    return QStringLiteral("yazar %1: %2").arg(writer).arg(counter);
}

struct Tally {
    int added = 0;
    int edited = 0;
    int refused = 0;
    // Of each shared record (by its row), the counters this writer's stored edits set.
    std::map<int, std::vector<int>> counters;
    QString failure;  // an error that is not a refusal
    double seconds = 0;
};

// Adds records and edits the shared ones until end. An edit adds one to the record's Sno as
// this table last read it; a save over another's change is refused, and the table reads the
// register again.
void writeRecords(const QString& uri, int writer, Clock::time_point end, Tally& tally) {
    QElapsedTimer timer;
    timer.start();
    try {
        auto table = openRecords(uri, QStringLiteral("Yazar%1").arg(writer));
        Field* surname = table->fieldByName("Soyadi");
        Field* counter = table->fieldByName("Sno");
        Field* note = table->fieldByName("Dusunceler");
        std::mt19937 random{unsigned(writer)};
        while (Clock::now() < end) {
            if (random() % 2 == 0) {
                table->append();
                surname->setText(addedName(writer, tally.added));
                table->post();
                ++tally.added;
                continue;
            }
            const int row = int(random() % kShared);
            table->moveToRow(row);
            table->edit();
            const int next = int(counter->asFloat()) + 1;
            counter->setValue(double(next));
            note->setText(editNote(writer, next));
            try {
                table->post();
                ++tally.edited;
                tally.counters[row].push_back(next);
            } catch (const EDatabaseError& e) {
                if (!e.message().endsWith("another user changed the record")) throw;
                ++tally.refused;
                table->cancel();
                table->refresh();
            }
        }
    } catch (const std::exception& e) {
        tally.failure = QString::fromUtf8(e.what());
    }
    tally.seconds = double(timer.nsecsElapsed()) / 1e9;
}

struct ReaderTally {
    std::vector<double> filterMs;
    int rounds = 0;
    QString failure;
};

// Narrows a filter on the surname a letter at a time towards one writer's records, as a clerk
// types into the active search, reading the register again before each round: every record in
// the view begins with the prefix, and the records a writer added never fewer than the round
// before.
void readWhileWriting(const QString& uri, Clock::time_point end, ReaderTally& tally) {
    try {
        auto table = openRecords(uri, QStringLiteral("Okur"), true);
        Field* surname = table->fieldByName("Soyadi");
        std::vector<int> seen(kWriters, 0);
        while (Clock::now() < end) {
            table->refresh();
            const int writer = tally.rounds % kWriters;
            const QString full = addedName(writer, 1);
            for (qsizetype length = 1; length <= full.size(); ++length) {
                const QString prefix = full.left(length);
                QElapsedTimer timer;
                timer.start();
                table->setFilter(QStringLiteral("[Soyadi]='%1*'").arg(prefix));
                table->setFiltered(true);
                const int count = table->recordCount();
                tally.filterMs.push_back(double(timer.nsecsElapsed()) / 1e6);
                for (int row : {0, count / 2, count - 1}) {
                    if (count == 0) break;
                    table->moveToRow(row);
                    if (!turkish::fold(surname->asString()).startsWith(turkish::fold(prefix)))
                        throw std::runtime_error(QStringLiteral("filter '%1' shows '%2'")
                                                     .arg(prefix, surname->asString())
                                                     .toStdString());
                }
                if (length == addedName(writer, 0).size() - 1) {
                    // "YAZARw-": every record the writer added so far
                    if (count < seen[std::size_t(writer)])
                        throw std::runtime_error(QStringLiteral("writer %1's records went from "
                                                                "%2 to %3")
                                                     .arg(writer)
                                                     .arg(seen[std::size_t(writer)])
                                                     .arg(count)
                                                     .toStdString());
                    seen[std::size_t(writer)] = count;
                }
            }
            table->setFiltered(false);
            ++tally.rounds;
        }
    } catch (const std::exception& e) {
        tally.failure = QString::fromUtf8(e.what());
    }
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

}  // namespace

class TestServerLoad : public QObject {
    Q_OBJECT

private slots:
    void init() { TOVEK_REQUIRE_SERVER(); }
    void writersAndReaderOnOneRegister();
};

void TestServerLoad::writersAndReaderOnOneRegister() {
    const QString uri = PgCluster::instance().newDatabase();
    std::vector<Row> shared;
    for (int i = 0; i < kShared; ++i) {
        Row row(tables::recordFields().size());
        row[0] = 0.0;  // Sno, the counter of stored edits
        row[1] = QStringLiteral("ORTAK%1").arg(i);
        shared.push_back(row);
    }
    server::createTable(uri, "TakipData", tables::recordFields(), shared);

    const Clock::time_point end = Clock::now() + loadTime();
    std::vector<Tally> tallies(kWriters);
    ReaderTally reading;
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back(writeRecords, uri, w, end, std::ref(tallies[std::size_t(w)]));
    threads.emplace_back(readWhileWriting, uri, end, std::ref(reading));
    for (std::thread& t : threads) t.join();

    for (int w = 0; w < kWriters; ++w) {
        const Tally& t = tallies[std::size_t(w)];
        QVERIFY2(t.failure.isEmpty(),
                 qPrintable(QStringLiteral("writer %1: %2").arg(w).arg(t.failure)));
        qInfo("writer %d: %d added, %d edited, %d refused in %.1f s: %.0f posts/s", w, t.added,
              t.edited, t.refused, t.seconds, double(t.added + t.edited) / t.seconds);
        QVERIFY(t.added > 0);
        QVERIFY(t.edited > 0);
    }
    QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
    qInfo(
        "reader: %d rounds, %zu filters: median %.2f ms, 95th percentile %.2f ms, longest "
        "%.2f ms",
        reading.rounds, reading.filterMs.size(), percentile(reading.filterMs, 0.5),
        percentile(reading.filterMs, 0.95), percentile(reading.filterMs, 1.0));
    QVERIFY(reading.rounds > 0);

    // The register as a new workstation opens it: exactly the shared records and those added.
    auto table = openRecords(uri, QStringLiteral("Sonra"));
    Field* surname = table->fieldByName("Soyadi");
    Field* counter = table->fieldByName("Sno");
    Field* note = table->fieldByName("Dusunceler");
    QStringList expected, stored;
    int added = 0;
    for (int i = 0; i < kShared; ++i) expected << QStringLiteral("ORTAK%1").arg(i);
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < tallies[std::size_t(w)].added; ++n) expected << addedName(w, n);
    for (const Tally& t : tallies) added += t.added;
    QCOMPARE(table->recordCount(), kShared + added);
    for (table->first(); !table->eof(); table->next()) stored << surname->asString();
    expected.sort();
    stored.sort();
    QCOMPARE(stored, expected);

    // Each shared record counts every stored edit of it, and holds the last one's note: no edit
    // was lost under another.
    for (int row = 0; row < kShared; ++row) {
        table->moveToRow(row);
        int edits = 0;
        QString last;
        for (int w = 0; w < kWriters; ++w) {
            const std::vector<int>& posted = tallies[std::size_t(w)].counters[row];
            edits += int(posted.size());
            if (std::count(posted.begin(), posted.end(), int(counter->asFloat())) > 0)
                last = editNote(w, int(counter->asFloat()));
        }
        QCOMPARE(int(counter->asFloat()), edits);
        QVERIFY(!last.isEmpty());
        QCOMPARE(note->asString(), last);
    }
}

QTEST_GUILESS_MAIN(TestServerLoad)
#include "tst_serverload.moc"
