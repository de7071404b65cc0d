// An open table follows what other programs add, change and delete, on table files (the sqlite3
// shell writes them) and on the server (SQL sent as psql would): the view, the filter, the keys
// in memory and the cursor follow, and a pending edit or a long walk holds the changes back.
#include "PgCluster.h"

#include "PgConnection.h"
#include "RegisterTable.h"
#include "ServerStore.h"
#include "SqliteShell.h"
#include "TableDefs.h"
#include "TestDatabase.h"
#include "TurkishFold.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Long enough for a loaded machine; how soon a change shows is measured in bench/.
constexpr int kSeenMs = 5000;
// How long a held change is watched for not showing: several looks of the table.
constexpr int kHeldMs = 600;

// A register of the test's own, as table files or on the server, with the SQL another program
// would send to it.
class Register {
public:
    explicit Register(bool server) {
        if (!server) {
            m_files = std::make_unique<TestDatabase>();
            return;
        }
        m_uri = PgCluster::instance().newDatabase();
        server::createTable(m_uri, "TakipData", tables::recordFields(), {});
        server::createTable(m_uri, "SucData", tables::crimeFields(), {});
    }

    QString databaseName() const { return m_files ? m_files->directory() : m_uri; }
    QString uri() const { return m_uri; }

    // Runs SQL as another program does.
    void exec(const QString& sql) const {
        if (!m_files) {
            PgCluster::instance().exec(m_uri, sql);
            return;
        }
        sqliteshell::execute(sql.contains("SucData") ? m_files->crimeFile() : m_files->recordFile(),
                             sql);
    }

    void addSurnames(const QStringList& surnames) const {
        for (const QString& s : surnames)
            exec(QStringLiteral("INSERT INTO \"TakipData\" (\"Soyadi\") VALUES ('%1')").arg(s));
    }

    std::unique_ptr<Table> open(const char* table = tables::kRecordTable) const {
        auto t = tables::makeTable(databaseName(), QLatin1String(table));
        t->open();
        return t;
    }

private:
    std::unique_ptr<TestDatabase> m_files;
    QString m_uri;
};

// The surnames of the view, read by row without moving the cursor.
QStringList shown(const Table& t) {
    QStringList names;
    const int soyadi = t.fieldByName("Soyadi")->index();
    for (int row = 0; row < t.rowCount(); ++row) names << t.displayText(row, soyadi);
    return names;
}

QString kodOf(const Table& t) {
    return t.fieldByName("Kod")->text();
}

// Waits until the table has taken in others' changes.
bool seen(Table& t) {
    QSignalSpy spy(&t, &Table::changesSeen);
    return spy.wait(kSeenMs);
}

}  // namespace

class TestLiveRefresh : public QObject {
    Q_OBJECT

private slots:
    void addChangeDeleteShow_data();
    void addChangeDeleteShow();
    void filterIsKept_data() { addChangeDeleteShow_data(); }
    void filterIsKept();
    void keysInMemoryFollow_data() { addChangeDeleteShow_data(); }
    void keysInMemoryFollow();
    void cursorStaysOnItsRecord_data() { addChangeDeleteShow_data(); }
    void cursorStaysOnItsRecord();
    void recordInsertedMidViewStays_data() { addChangeDeleteShow_data(); }
    void recordInsertedMidViewStays();
    void deletedCurrentRecordMovesAsRefresh_data();
    void deletedCurrentRecordMovesAsRefresh();
    void pendingEditHoldsChanges_data() { addChangeDeleteShow_data(); }
    void pendingEditHoldsChanges();
    void longWalkHoldsChanges_data() { addChangeDeleteShow_data(); }
    void longWalkHoldsChanges();
    void bulkChangeReadsAgain_data() { addChangeDeleteShow_data(); }
    void bulkChangeReadsAgain();
    void crimeListFollows_data() { addChangeDeleteShow_data(); }
    void crimeListFollows();
    void anotherTableOfThisProgram_data() { addChangeDeleteShow_data(); }
    void anotherTableOfThisProgram();
    void serverTableMadeBeforeNotices();
    void lostServerConnectionListensAgain();
    void serverTableTruncated();
    void serverChangeCommittedAfterALaterOne_data();
    void serverChangeCommittedAfterALaterOne();
    void serverRolledBackChange();
};

void TestLiveRefresh::addChangeDeleteShow_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("table files") << false;
    QTest::newRow("server") << true;
}

#define REGISTER()                      \
    QFETCH(bool, server);               \
    if (server) TOVEK_REQUIRE_SERVER(); \
    const Register reg(server)

void TestLiveRefresh::addChangeDeleteShow() {
    REGISTER();
    reg.addSurnames({"Kaya", "Demir"});
    auto t = reg.open();
    QSignalSpy view(t.get(), &Table::viewChanged);
    QCOMPARE(shown(*t), QStringList({"Kaya", "Demir"}));

    reg.addSurnames({"Şahin"});
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Demir", "Şahin"}));
    QVERIFY(view.count() > 0);

    // A change to another record than the current one repaints its row: the rows stay.
    QSignalSpy records(t.get(), &Table::recordsChanged);
    const int views = view.count();
    reg.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'Yılmaz' WHERE \"Kod\" = 2");
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Yılmaz", "Şahin"}));
    QCOMPARE(records.count(), 1);
    QCOMPARE(view.count(), views);

    reg.exec("DELETE FROM \"TakipData\" WHERE \"Kod\" = 3");
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Yılmaz"}));
    QCOMPARE(t->recordCount(), 2);
    QCOMPARE(kodOf(*t), QString("1"));  // the cursor never moved
}

void TestLiveRefresh::filterIsKept() {
    REGISTER();
    reg.addSurnames({"Kaya", "Demir", "Koç"});
    auto t = reg.open();
    t->setFilter("[Soyadi]='k*'");
    t->setFiltered(true);
    QCOMPARE(shown(*t), QStringList({"Kaya", "Koç"}));

    reg.addSurnames({"Kurt", "Aydın"});
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Koç", "Kurt"}));

    // A record renamed into the filter enters the view, one renamed out of it leaves it.
    reg.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'Kılıç' WHERE \"Kod\" = 2");
    reg.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'Zengin' WHERE \"Kod\" = 3");
    QTRY_COMPARE_WITH_TIMEOUT(shown(*t), QStringList({"Kaya", "Kılıç", "Kurt"}), kSeenMs);
    QCOMPARE(t->filter(), QString("[Soyadi]='k*'"));
    QVERIFY(t->filtered());
}

// A filter answered from the folded keys in memory finds the records as others left them.
void TestLiveRefresh::keysInMemoryFollow() {
    REGISTER();
    reg.addSurnames({"Ali", "Veli", "Şahin"});
    auto t = reg.open();
    t->waitForKeys();
    reg.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'ŞAHİNER' WHERE \"Kod\" = 1");
    reg.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'Can' WHERE \"Kod\" = 3");
    reg.addSurnames({"şahbaz"});
    QTRY_COMPARE_WITH_TIMEOUT(t->recordCount(), 4, kSeenMs);
    QTRY_COMPARE_WITH_TIMEOUT(shown(*t).first(), QString("ŞAHİNER"), kSeenMs);
    QTRY_COMPARE_WITH_TIMEOUT(shown(*t).at(2), QString("Can"), kSeenMs);
    t->setFilter("[Soyadi]='şah*'");
    t->setFiltered(true);
    QCOMPARE(shown(*t), QStringList({"ŞAHİNER", "şahbaz"}));
    const auto rows = t->rowsWithFoldedPrefix(t->fieldByName("Soyadi"), {turkish::fold("CAN")});
    QVERIFY(rows);
    QCOMPARE(rows->size(), std::size_t(0));  // "Can" is not in this view
    t->setFiltered(false);
    QCOMPARE(*t->rowsWithFoldedPrefix(t->fieldByName("Soyadi"), {turkish::fold("CAN")}),
             std::vector<int>{2});
}

void TestLiveRefresh::cursorStaysOnItsRecord() {
    REGISTER();
    reg.addSurnames({"A1", "A2", "A3", "A4"});
    auto t = reg.open();
    t->moveToRow(2);
    QCOMPARE(kodOf(*t), QString("3"));
    QSignalSpy moved(t.get(), &Table::recordMoved);

    reg.exec("DELETE FROM \"TakipData\" WHERE \"Kod\" = 1");
    QVERIFY(seen(*t));
    QCOMPARE(kodOf(*t), QString("3"));
    QCOMPARE(t->currentRow(), 1);  // its row moved up with it

    reg.exec("UPDATE \"TakipData\" SET \"Adi\" = 'Ayşe' WHERE \"Kod\" = 3");
    QVERIFY(seen(*t));
    QCOMPARE(kodOf(*t), QString("3"));
    QCOMPARE(t->fieldByName("Adi")->text(), QString("Ayşe"));  // the current record shows anew

    reg.addSurnames({"A5"});
    QVERIFY(seen(*t));
    QCOMPARE(kodOf(*t), QString("3"));
    QCOMPARE(t->currentRow(), 1);
    QVERIFY(!t->bof() && !t->eof());
    QVERIFY(moved.count() >= 1);
}

// A record this table inserted before another keeps its row until the view is read again.
void TestLiveRefresh::recordInsertedMidViewStays() {
    REGISTER();
    reg.addSurnames({"A1", "A2"});
    auto t = reg.open();
    t->insert();
    t->fieldByName("Soyadi")->setText("Yeni");
    t->post();
    QCOMPARE(shown(*t), QStringList({"Yeni", "A1", "A2"}));
    reg.exec("DELETE FROM \"TakipData\" WHERE \"Kod\" = 1");
    reg.addSurnames({"A4"});
    reg.exec("UPDATE \"TakipData\" SET \"Adi\" = 'Ali' WHERE \"Kod\" = 3");
    QTRY_COMPARE_WITH_TIMEOUT(shown(*t), QStringList({"Yeni", "A2", "A4"}), kSeenMs);
    QTRY_COMPARE_WITH_TIMEOUT(t->fieldByName("Adi")->text(), QString("Ali"), kSeenMs);
    QCOMPARE(kodOf(*t), QString("3"));
    QCOMPARE(t->currentRow(), 0);
}

void TestLiveRefresh::deletedCurrentRecordMovesAsRefresh_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("deleted");  // Kods
    QTest::addColumn<QString>("current");  // Kod after, empty: none
    for (bool server : {false, true}) {
        const char* kind = server ? "server" : "table files";
        QTest::addRow("%s: middle", kind) << server << 1 << "2"
                                          << "3";
        QTest::addRow("%s: last", kind) << server << 2 << "3"
                                        << "2";
        QTest::addRow("%s: all", kind) << server << 0 << "1,2,3"
                                       << "";
    }
}

void TestLiveRefresh::deletedCurrentRecordMovesAsRefresh() {
    REGISTER();
    QFETCH(int, row);
    QFETCH(QString, deleted);
    QFETCH(QString, current);
    reg.addSurnames({"Bir", "İki", "Üç"});
    auto t = reg.open();
    t->moveToRow(row);
    reg.exec(QStringLiteral("DELETE FROM \"TakipData\" WHERE \"Kod\" IN (%1)").arg(deleted));
    QVERIFY(seen(*t));
    QCOMPARE(kodOf(*t), current);
    QCOMPARE(t->recordCount(), 3 - int(deleted.split(',').size()));
    if (current.isEmpty()) QVERIFY(t->bof() && t->eof());
}

// What the user is typing stays as typed; others' changes show once the edit is over.
void TestLiveRefresh::pendingEditHoldsChanges() {
    REGISTER();
    reg.addSurnames({"Kaya", "Demir"});
    auto t = reg.open();
    t->edit();
    t->fieldByName("Adi")->setText("Yazılan");
    QSignalSpy seenSpy(t.get(), &Table::changesSeen);
    reg.addSurnames({"Yeni"});
    reg.exec("UPDATE \"TakipData\" SET \"Soyadi\" = 'Başka' WHERE \"Kod\" = 2");
    QTest::qWait(kHeldMs);
    QCOMPARE(seenSpy.count(), 0);
    QCOMPARE(t->state(), Table::State::Edit);
    QCOMPARE(t->recordCount(), 2);
    QCOMPARE(t->fieldByName("Adi")->text(), QString("Yazılan"));
    t->post();  // another record changed: this one is written
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Başka", "Yeni"}));
    QCOMPARE(t->fieldByName("Adi")->text(), QString("Yazılan"));
    QCOMPARE(kodOf(*t), QString("1"));

    // An insert holds them as well.
    t->append();
    t->fieldByName("Soyadi")->setText("Eklenen");
    reg.exec("DELETE FROM \"TakipData\" WHERE \"Kod\" = 2");
    QTest::qWait(kHeldMs);
    QCOMPARE(t->state(), Table::State::Insert);
    QCOMPARE(t->rowCount(), 4);
    t->post();
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Yeni", "Eklenen"}));
    QCOMPARE(t->fieldByName("Soyadi")->text(), QString("Eklenen"));
}

void TestLiveRefresh::longWalkHoldsChanges() {
    REGISTER();
    reg.addSurnames({"Kaya", "Demir"});
    auto t = reg.open();
    QSignalSpy seenSpy(t.get(), &Table::changesSeen);
    t->disableControls();
    reg.addSurnames({"Yeni"});
    QTest::qWait(kHeldMs);
    QCOMPARE(seenSpy.count(), 0);
    QCOMPARE(t->recordCount(), 2);
    t->enableControls();
    QTRY_COMPARE_WITH_TIMEOUT(t->recordCount(), 3, kSeenMs);
}

// More records changed at once than are worth taking in one by one: the view is read again,
// and the cursor keeps its record.
void TestLiveRefresh::bulkChangeReadsAgain() {
    REGISTER();
    reg.addSurnames({"Kaya", "Demir"});
    auto t = reg.open();
    t->moveToRow(1);
    reg.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
        "INSERT INTO \"TakipData\" (\"Soyadi\") SELECT 'Toplu' FROM n");
    QTRY_COMPARE_WITH_TIMEOUT(t->recordCount(), 2502, kSeenMs);
    QCOMPARE(kodOf(*t), QString("2"));
    QCOMPARE(t->displayText(2501, t->fieldByName("Soyadi")->index()), QString("Toplu"));
}

// A table without a history by row id (the crime list) is read again whole.
void TestLiveRefresh::crimeListFollows() {
    REGISTER();
    reg.exec("INSERT INTO \"SucData\" (\"Kod\", \"Suc\") VALUES (1, 'Hırsızlık')");
    auto t = reg.open(tables::kCrimeTable);
    QCOMPARE(t->recordCount(), 1);
    reg.exec("INSERT INTO \"SucData\" (\"Kod\", \"Suc\") VALUES (2, 'Dolandırıcılık')");
    QVERIFY(seen(*t));
    QCOMPARE(t->recordCount(), 2);
    reg.exec("UPDATE \"SucData\" SET \"Suc\" = 'Yağma' WHERE \"Kod\" = 1");
    QVERIFY(seen(*t));
    QCOMPARE(t->fieldByName("Suc")->text(), QString("Yağma"));
}

// Another table of this program on the same register is another workstation too; a table's
// own writes are not taken for others'.
void TestLiveRefresh::anotherTableOfThisProgram() {
    REGISTER();
    reg.addSurnames({"Kaya"});
    auto a = reg.open();
    auto b = reg.open();
    a->append();
    a->fieldByName("Soyadi")->setText("Demir");
    a->post();
    QVERIFY(seen(*b));
    QCOMPARE(shown(*b), QStringList({"Kaya", "Demir"}));
    QCOMPARE(shown(*a), QStringList({"Kaya", "Demir"}));
    QCOMPARE(kodOf(*a), QString("2"));
    b->first();
    b->edit();
    b->fieldByName("Adi")->setText("Ali");
    b->post();
    QTRY_COMPARE_WITH_TIMEOUT(a->displayText(0, a->fieldByName("Adi")->index()), QString("Ali"),
                              kSeenMs);
    QCOMPARE(kodOf(*a), QString("2"));
}

// A register made before the tables sent notices: its owner's open adds the trigger; a user who
// may not add it still sees the changes, polled from the history.
void TestLiveRefresh::serverTableMadeBeforeNotices() {
    TOVEK_REQUIRE_SERVER();
    PgCluster& cluster = PgCluster::instance();
    const Register reg(true);
    const QString dropNotices = "DROP TRIGGER \"TakipData_Notify\" ON \"TakipData\"";
    reg.exec(dropNotices);
    server::grantRoles(reg.uri(), {"TakipData", "SucData"});
    cluster.exec(reg.uri(), "DROP ROLE IF EXISTS katip; CREATE ROLE katip LOGIN IN ROLE " +
                                QString(server::kWritingRole));
    const QString db = reg.uri().section('/', 3).section('?', 0, 0);
    {
        auto t = tables::makeTable(cluster.uri(db, "katip"), tables::kRecordTable);
        t->open();
        reg.addSurnames({"Kaya"});
        QVERIFY(seen(*t));
        QCOMPARE(t->recordCount(), 1);
    }
    {
        auto owner = reg.open();
        reg.addSurnames({"Demir"});
        QVERIFY(seen(*owner));
        QCOMPARE(owner->recordCount(), 2);
    }
    // The trigger is back: the drop works again.
    reg.exec(dropNotices);
}

// A connection the server dropped is quiet until the user's next operation makes it again; from
// then on the notices come again.
void TestLiveRefresh::lostServerConnectionListensAgain() {
    TOVEK_REQUIRE_SERVER();
    PgCluster& cluster = PgCluster::instance();
    const Register reg(true);
    auto t = reg.open();
    reg.addSurnames({"Kaya"});
    QVERIFY(seen(*t));  // the table listens
    cluster.exec(cluster.uri(),
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                     reg.uri().section('/', 3).section('?', 0, 0) + "'");
    QSignalSpy seenSpy(t.get(), &Table::changesSeen);
    QTest::qWait(kHeldMs);
    QCOMPARE(seenSpy.count(), 0);
    reg.addSurnames({"Demir"});
    t->refresh();
    QCOMPARE(t->recordCount(), 2);
    reg.addSurnames({"Şahin"});
    QVERIFY(seen(*t));
    QCOMPARE(shown(*t), QStringList({"Kaya", "Demir", "Şahin"}));
}

// A TRUNCATE leaves no history: the view is read again whole.
void TestLiveRefresh::serverTableTruncated() {
    TOVEK_REQUIRE_SERVER();
    const Register reg(true);
    reg.addSurnames({"Kaya", "Demir"});
    auto t = reg.open();
    reg.exec("TRUNCATE \"TakipData\"");
    QVERIFY(seen(*t));
    QCOMPARE(t->recordCount(), 0);
    QVERIFY(t->bof() && t->eof());
}

// On the server a change is numbered when it is made and seen when it commits: a change made
// first and committed after another still shows.
void TestLiveRefresh::serverChangeCommittedAfterALaterOne_data() {
    QTest::addColumn<bool>("openedBetween");  // the table opens between the two changes
    QTest::newRow("open before") << false;
    QTest::newRow("opened between") << true;
}

void TestLiveRefresh::serverChangeCommittedAfterALaterOne() {
    TOVEK_REQUIRE_SERVER();
    QFETCH(bool, openedBetween);
    const Register reg(true);
    reg.addSurnames({"Kaya", "Demir"});
    std::unique_ptr<Table> t;
    if (!openedBetween) t = reg.open();
    pg::Connection slow(reg.uri(), QString());
    slow.exec("BEGIN; UPDATE \"TakipData\" SET \"Adi\" = 'Önce' WHERE \"Kod\" = 1");
    reg.exec("UPDATE \"TakipData\" SET \"Adi\" = 'Sonra' WHERE \"Kod\" = 2");
    if (openedBetween)
        t = reg.open();
    else
        QVERIFY(seen(*t));
    const int adi = t->fieldByName("Adi")->index();
    QCOMPARE(t->displayText(1, adi), QString("Sonra"));
    slow.exec("COMMIT");
    QVERIFY(seen(*t));
    QCOMPARE(t->displayText(0, adi), QString("Önce"));
    // The late change is taken in once: the next change elsewhere leaves the current record be.
    QSignalSpy current(t.get(), &Table::recordChanged);
    reg.exec("UPDATE \"TakipData\" SET \"Adi\" = 'Üçüncü' WHERE \"Kod\" = 2");
    QVERIFY(seen(*t));
    QCOMPARE(t->displayText(1, adi), QString("Üçüncü"));
    QCOMPARE(current.count(), 0);
}

// A rolled back change leaves its number unused for good; the changes after it are still taken
// in one by one, without reading the view again.
void TestLiveRefresh::serverRolledBackChange() {
    TOVEK_REQUIRE_SERVER();
    const Register reg(true);
    reg.addSurnames({"Kaya", "Demir"});
    auto t = reg.open();
    reg.exec("BEGIN; UPDATE \"TakipData\" SET \"Adi\" = 'Hiç' WHERE \"Kod\" = 2; ROLLBACK");
    QSignalSpy view(t.get(), &Table::viewChanged);
    QSignalSpy records(t.get(), &Table::recordsChanged);
    const int adi = t->fieldByName("Adi")->index();
    for (const QString name : {"Bir", "İki", "Üç"}) {
        reg.exec("UPDATE \"TakipData\" SET \"Adi\" = '" + name + "' WHERE \"Kod\" = 2");
        QVERIFY(seen(*t));
        QCOMPARE(t->displayText(1, adi), name);
    }
    QCOMPARE(view.count(), 0);
    QCOMPARE(records.count(), 3);
}

QTEST_GUILESS_MAIN(TestLiveRefresh)
#include "tst_liverefresh.moc"
