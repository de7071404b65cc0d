// A table used while the row ids of its open and the folded keys of its search fields still
// arrive: the open reads the count and the first ids, and workers the rest and the keys. Driven
// over a store whose worker reads are held back until the test lets them go, so that the calls
// run before the ids and keys are in.
#include "MemoryStore.h"
#include "Table.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kRecords = 3000;  // more than an open reads at once

const FieldDefs& fields() {
    static const FieldDefs defs = {
        {QStringLiteral("Kod"), FieldKind::AutoInc, 0, {}, {}, 0, false},
        {QStringLiteral("Ad"), FieldKind::String, 12, {}, {}, 0, true},
        {QStringLiteral("Il"), FieldKind::String, 12, {}, {}, 0, true},
    };
    return defs;
}

// Holds back the reads made on any thread but the one that made the store, until let go. A
// read held back too long goes on, and says so: the call that made it waited for the worker.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool heldTooLong = false;
    // The store's mark of the changes committed, which another program's commit moves on.
    std::atomic<qint64> changes{1};

    void pass() {
        std::unique_lock lock(mutex);
        if (!opened.wait_for(lock, std::chrono::seconds(3), [this] { return open; }))
            heldTooLong = true;
    }
    void letGo() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

class GatedStore final : public Store {
public:
    GatedStore(std::unique_ptr<Store> inner, std::shared_ptr<Gate> gate)
        : m_inner(std::move(inner)), m_gate(std::move(gate)) {}

    QString fileName() const override { return m_inner->fileName(); }
    void read(std::span<const qint64> ids, std::span<const int> f,
              const RecordSink& sink) override {
        m_inner->read(ids, f, sink);
    }
    void scan(qint64 from, std::span<const int> f, Order order, const RecordSink& sink) override {
        if (std::this_thread::get_id() != m_maker) m_gate->pass();
        m_inner->scan(from, f, order, sink);
    }
    qint64 count() override { return m_inner->count(); }
    bool hasFoldedKey(int field) const override { return m_inner->hasFoldedKey(field); }
    std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) override {
        return m_inner->findFolded(field, folded, prefix);
    }
    void scanFoldedKeys(int field,
                        const std::function<void(std::string_view, qint64)>& sink) override {
        if (std::this_thread::get_id() != m_maker) m_gate->pass();
        m_inner->scanFoldedKeys(field, sink);
    }
    std::unique_ptr<Store> snapshot() override {
        return std::make_unique<GatedStore>(m_inner->snapshot(), m_gate);
    }
    qint64 insertRow(Row& row) override { return m_inner->insertRow(row); }
    void updateRow(qint64 id, const Row& original, const Row& changed) override {
        m_inner->updateRow(id, original, changed);
    }
    void deleteRow(qint64 id) override { m_inner->deleteRow(id); }
    std::optional<qint64> changeMark() override { return m_gate->changes.load(); }
    bool marksInCommitOrder() const override { return true; }

private:
    std::unique_ptr<Store> m_inner;
    std::shared_ptr<Gate> m_gate;
    std::thread::id m_maker = std::this_thread::get_id();
};

QString name(int n) {
    return QStringLiteral("Ad%1").arg(n, 4, 10, QLatin1Char('0'));
}

QString city(int n) {
    return n % 2 ? QStringLiteral("İzmir") : QStringLiteral("Ankara");
}

// kRecords records named Ad0000, Ad0001, ...; every tenth is deleted, so the row ids have
// gaps and a row's id is not its number.
std::shared_ptr<MemoryRecords> records(int count = kRecords) {
    auto r = std::make_shared<MemoryRecords>();
    for (int n = 0; n < count; ++n) {
        ++r->lastId;
        if (n % 10 != 9)
            r->rows[r->lastId] = Row{QVariant(r->lastId), QVariant(name(n)), QVariant(city(n))};
    }
    return r;
}

// The name the row of an unfiltered view shows.
QString nameAtRow(int row) {
    return name(row / 9 * 10 + row % 9);
}

constexpr int kStored = kRecords / 10 * 9;
constexpr int kIzmir = kRecords / 10 * 4;  // the odd numbers but the deleted

// Lets the gate go from another thread after a while, so that a call that waits for the
// worker can finish.
struct LetGoLater {
    explicit LetGoLater(std::shared_ptr<Gate> gate)
        : thread([gate] {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              gate->letGo();
          }) {}
    ~LetGoLater() { thread.join(); }
    std::thread thread;
};

// Opens table on records, with the worker's reads held back by gate.
void openHeld(Table& table, std::shared_ptr<MemoryRecords> records, std::shared_ptr<Gate> gate) {
    table.open(std::make_unique<GatedStore>(
        std::make_unique<MemoryStore>(std::move(records), fields(), QStringLiteral("T")),
        std::move(gate)));
}

}  // namespace

class TestIdsArriving : public QObject {
    Q_OBJECT
private slots:
    void positionsBeforeTheIds();
    void filterBeforeTheIds();
    void writesWhileTheIdsArrive();
    void refreshWhileTheIdsArrive();
    void closeWhileTheIdsArrive();
    void filtersWhileTheKeysArrive();
    void walkBeforeTheIds();
    void walkAfterAChangeWaitsForTheIds();
    void idsReadWhenNeededWithoutAhead();
};

void TestIdsArriving::positionsBeforeTheIds() {
    auto gate = std::make_shared<Gate>();
    Table table(fields());
    openHeld(table, records(), gate);
    QCOMPARE(table.recordCount(), kStored);
    QCOMPARE(table.rowCount(), kStored);
    QCOMPARE(table.currentRow(), 0);
    QCOMPARE(table.fieldByName("Ad")->asString(), name(0));
    for (int i = 0; i < 20; ++i) table.next();
    QCOMPARE(table.currentRow(), 20);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(20));
    QCOMPARE(table.displayText(100, 1), nameAtRow(100));
    // The last rows are known from the open as well.
    table.last();
    QCOMPARE(table.currentRow(), kStored - 1);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(kStored - 1));
    QVERIFY(table.eof());
    QCOMPARE(table.displayText(kStored - 2, 1), nameAtRow(kStored - 2));
    table.moveToRow(kStored - 1000);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(kStored - 1000));
    table.prior();
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(kStored - 1001));
    // The first of the last ids, read with the rows around it that are not known yet.
    QCOMPARE(table.displayText(kStored - 1024, 1), nameAtRow(kStored - 1024));
    QVERIFY(!gate->heldTooLong);

    // A position between the first and the last ids waits for the rest.
    {
        LetGoLater later(gate);
        table.moveToRow(1500);
    }
    QCOMPARE(table.currentRow(), 1500);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(1500));
    QCOMPARE(table.displayText(1024, 1), nameAtRow(1024));
    QCOMPARE(table.displayText(kStored - 1025, 1), nameAtRow(kStored - 1025));
    table.first();
    QCOMPARE(table.fieldByName("Ad")->asString(), name(0));
    QCOMPARE(table.recordCount(), kStored);
}

void TestIdsArriving::filterBeforeTheIds() {
    auto gate = std::make_shared<Gate>();
    Table table(fields());
    table.setCaseInsensitiveFilter(true);
    openHeld(table, records(), gate);
    // A filter through the folded key needs no list of every id.
    table.setFilter(QStringLiteral("[Ad]='ad2*'"));
    table.setFiltered(true);
    QCOMPARE(table.recordCount(), 900);
    QCOMPARE(table.fieldByName("Ad")->asString(), name(2000));
    table.last();
    QCOMPARE(table.fieldByName("Ad")->asString(), name(2998));
    QVERIFY(!gate->heldTooLong);

    // Without the filter the view is every record again, before the ids are in.
    table.setFiltered(false);
    QCOMPARE(table.recordCount(), kStored);
    QCOMPARE(table.currentRow(), 0);
    QCOMPARE(table.fieldByName("Ad")->asString(), name(0));
    table.last();
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(kStored - 1));
    QVERIFY(!gate->heldTooLong);
    {
        LetGoLater later(gate);
        table.moveToRow(1234);
    }
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(1234));
}

void TestIdsArriving::writesWhileTheIdsArrive() {
    auto gate = std::make_shared<Gate>();
    auto stored = records();
    Table table(fields());
    openHeld(table, stored, gate);

    // An edit of a record among the first, settled by a move, needs no other id.
    table.moveToRow(3);
    table.edit();
    table.fieldByName("Ad")->setText(QStringLiteral("Değişti"));
    table.next();
    QCOMPARE(table.state(), Table::State::Browse);
    QCOMPARE(table.currentRow(), 4);
    QCOMPARE(table.displayText(3, 1), QStringLiteral("Değişti"));
    QCOMPARE(stored->rows.at(4)[1].toString(), QStringLiteral("Değişti"));
    QVERIFY(!gate->heldTooLong);

    // A new record goes after the last, which the rest of the ids tell.
    table.append();
    QCOMPARE(table.currentRow(), kStored);
    QCOMPARE(table.rowCount(), kStored + 1);
    table.fieldByName("Ad")->setText(QStringLiteral("Yeni"));
    {
        LetGoLater later(gate);
        table.post();
    }
    QCOMPARE(table.recordCount(), kStored + 1);
    QCOMPARE(table.currentRow(), kStored);
    QCOMPARE(table.displayText(kStored, 1), QStringLiteral("Yeni"));
    QCOMPARE(table.displayText(kStored - 1, 1), nameAtRow(kStored - 1));

    // A record deleted deep in the view: its neighbour takes its row.
    table.moveToRow(2500);
    table.deleteRecord();
    QCOMPARE(table.recordCount(), kStored);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(2501));
}

void TestIdsArriving::refreshWhileTheIdsArrive() {
    auto gate = std::make_shared<Gate>();
    auto stored = records();
    Table table(fields());
    openHeld(table, stored, gate);
    table.moveToRow(10);
    // Another program adds a record: a refresh counts it, and the cursor stays on its record.
    // (The held worker of the open has to be let go for the refresh to stop it; a worker that
    // reads stops at its next record.)
    stored->rows[++stored->lastId] = Row{QVariant(stored->lastId), QVariant("Son"), QVariant()};
    {
        LetGoLater later(gate);
        table.refresh();
    }
    QCOMPARE(table.recordCount(), kStored + 1);
    QCOMPARE(table.currentRow(), 10);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(10));
    table.last();
    QCOMPARE(table.fieldByName("Ad")->asString(), QStringLiteral("Son"));
}

void TestIdsArriving::closeWhileTheIdsArrive() {
    auto gate = std::make_shared<Gate>();
    Table table(fields());
    openHeld(table, records(), gate);
    {
        LetGoLater later(gate);
        table.close();
    }
    QVERIFY(!table.active());
    QCOMPARE(table.recordCount(), 0);
}

void TestIdsArriving::filtersWhileTheKeysArrive() {
    auto gate = std::make_shared<Gate>();
    Table table(fields());
    table.setCaseInsensitiveFilter(true);
    openHeld(table, records(), gate);
    // Before the keys are in, the filters use the store's lookups.
    table.setFilter(QStringLiteral("[Il]='izmir'"));
    table.setFiltered(true);
    QCOMPARE(table.recordCount(), kIzmir);
    table.setFilter(QStringLiteral("[Ad]='ad00*'"));
    QCOMPARE(table.recordCount(), 90);
    // A record edited meanwhile: every field's keys, read at the same time, see the change.
    table.first();
    QCOMPARE(table.fieldByName("Ad")->asString(), name(0));
    table.edit();
    table.fieldByName("Ad")->setText(QStringLiteral("Bdeğişti"));
    table.fieldByName("Il")->setText(QStringLiteral("İZMİR"));
    table.post();
    QVERIFY(!gate->heldTooLong);
    gate->letGo();
    table.waitForKeys();

    table.setFilter(QStringLiteral("[Ad]='ad00*'"));
    QCOMPARE(table.recordCount(), 89);
    QCOMPARE(table.fieldByName("Ad")->asString(), name(1));
    table.setFilter(QStringLiteral("[Ad]='BDEĞ*'"));
    QCOMPARE(table.recordCount(), 1);
    table.setFilter(QStringLiteral("[Il]='izmir'"));
    QCOMPARE(table.recordCount(), kIzmir + 1);
    QCOMPARE(table.fieldByName("Ad")->asString(), QStringLiteral("Bdeğişti"));
    table.setFilter(QStringLiteral("[Il]='ANKARA'"));
    QCOMPARE(table.recordCount(), kStored - kIzmir - 1);
}

namespace {

// The names a long walk reads, row by row, from the current record to the end.
QStringList walkedNames(Table& table) {
    QStringList names;
    for (; !table.eof(); table.next()) names << table.displayText(table.currentRow(), 1);
    return names;
}

QStringList namesOfRows(int first, int end) {
    QStringList names;
    for (int row = first; row < end; ++row) names << nameAtRow(row);
    return names;
}

}  // namespace

// A walk from the top right after the open (a report) reads the records in view order without
// waiting for the rest of the ids.
void TestIdsArriving::walkBeforeTheIds() {
    auto gate = std::make_shared<Gate>();
    Table table(fields());
    openHeld(table, records(), gate);
    table.disableControls();
    table.first();
    QCOMPARE(walkedNames(table), namesOfRows(0, kStored));
    QVERIFY(!gate->heldTooLong);
    table.enableControls();
    QCOMPARE(table.recordCount(), kStored);
    gate->letGo();
    table.moveToRow(1500);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(1500));
}

// Once another program has committed a change, what the file holds between the first and the
// last ids is no longer the view of the open: the walk takes the rest of the ids, and the rows
// keep their records.
void TestIdsArriving::walkAfterAChangeWaitsForTheIds() {
    // Enough records for the rows between the first and the last ids to fill more than a block
    // of the walk's.
    constexpr int records6000 = 6000;
    constexpr int stored6000 = records6000 / 10 * 9;
    auto gate = std::make_shared<Gate>();
    auto stored = records(records6000);
    Table table(fields());
    openHeld(table, stored, gate);
    table.disableControls();
    table.first();
    for (; table.currentRow() < 1100; table.next())  // on to the block of rows 1024 to 2047
        QCOMPARE(table.displayText(table.currentRow(), 1), nameAtRow(table.currentRow()));
    QVERIFY(!gate->heldTooLong);
    // Another program removes the record of row 2100.
    const qint64 removed = qint64(2100 / 9 * 10 + 2100 % 9 + 1);
    QCOMPARE(stored->rows.at(removed)[1].toString(), nameAtRow(2100));
    stored->rows.erase(removed);
    ++gate->changes;
    QStringList walked;
    {
        LetGoLater later(gate);
        walked = walkedNames(table);
    }
    table.enableControls();
    QStringList expected = namesOfRows(1100, stored6000);
    expected[2100 - 1100] = QString();  // the removed record's row stays, empty, until a refresh
    QCOMPARE(walked, expected);
    QCOMPARE(table.recordCount(), stored6000);
}

// Without the ids read ahead no worker reads them: a walk from the top does without, and a move
// that needs them reads them on the table's own thread (past the gate, which holds only others).
void TestIdsArriving::idsReadWhenNeededWithoutAhead() {
    auto gate = std::make_shared<Gate>();
    Table table(fields());
    table.setIdsAhead(false);
    openHeld(table, records(), gate);
    table.disableControls();
    table.first();
    QCOMPARE(walkedNames(table), namesOfRows(0, kStored));
    table.enableControls();
    table.moveToRow(1500);
    QCOMPARE(table.fieldByName("Ad")->asString(), nameAtRow(1500));
    QCOMPARE(table.displayText(1024, 1), nameAtRow(1024));
    QCOMPARE(table.recordCount(), kStored);
    QVERIFY(!gate->heldTooLong);
}

QTEST_GUILESS_MAIN(TestIdsArriving)
#include "tst_idsarriving.moc"
