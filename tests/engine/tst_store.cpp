// The store contract, the same over every kind of store: reads and scans by row id, folded
// keys, snapshots, and the refused write of a record another store changed or deleted.
#include "Connection.h"
#include "EDatabaseError.h"
#include "MemoryStore.h"
#include "PgCluster.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "SqliteStore.h"
#include "TableFile.h"
#include "TestDatabase.h"
#include "TurkishFold.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The values index both a Row and the field list below, so the two orders must match: kTutar is 3,
// the fourth field.
enum { kKod, kAd, kIl, kTutar };

const FieldDefs& storeFields() {
    // The last flag is set for Ad alone, the one field that foldedKeys() expects to have a folded
    // key. Il is a string too, so it serves as the text field without one.
    static const FieldDefs fields = {
        {QStringLiteral("Kod"), FieldKind::AutoInc, 0, {}, {}, 0, false},
        {QStringLiteral("Ad"), FieldKind::String, 12, {}, {}, 0, true},
        {QStringLiteral("Il"), FieldKind::String, 8, {}, {}, 0, false},
        {QStringLiteral("Tutar"), FieldKind::Float, 0, {}, {}, 0, false},
    };
    return fields;
}

// Stores of one kind, each opened anew on the same records.
class Records {
public:
    // Makes the backing data once, before a store is opened on it. The memory kind needs no step
    // here, since m_memory is created with the object.
    explicit Records(const QString& kind) : m_kind(kind) {
        if (m_kind == "sqlite") tablefile::create(path(), storeFields());
        if (m_kind == "server") {
            m_server = PgCluster::instance().newDatabase();
            server::createTable(m_server, "Store", storeFields());
        }
    }
    // Every call gives a separate Store on the same backing data, so two calls stand for two users
    // of one table, and a call after a write shows what was really stored.
    std::unique_ptr<Store> open() const {
        if (m_kind == "memory")
            return std::make_unique<MemoryStore>(m_memory, storeFields(), "Table1");
        if (m_kind == "server") return pgstore::open(m_server, "Store", storeFields(), "Table1");
        // A kind that is neither memory nor server ends here, so a misspelt kind would open a
        // table file that the constructor did not create.
        return tablefile::open(path(), storeFields(), "Table1");
    }
    // The server's connection URI, for a server's records.
    const QString& server() const { return m_server; }

private:
    QString path() const { return m_dir.filePath("Store.db"); }

    QString m_kind;
    QString m_server;
    // The directory and its table file are removed with this object, so a test declares its
    // Records before the stores opened from it: locals are destroyed in reverse order.
    QTemporaryDir m_dir;
    // Shared with each MemoryStore that open() makes, which is how two memory stores come to see
    // the same records.
    std::shared_ptr<MemoryRecords> m_memory = std::make_shared<MemoryRecords>();
};

// Kod is passed as null so that the store numbers the record. Fields left out are null as well,
// not empty or zero.
qint64 add(Store& store, const QVariant& ad, const QVariant& il = {}, const QVariant& tutar = {}) {
    Row row{QVariant(), ad, il, tutar};
    return store.insertRow(row);
}

// What a read hands out: per record its id and the asked fields as text ("-" for null).
using Seen = QList<QStringList>;
// The sink keeps a reference to seen, so the list must outlive the read. A negative stopAfter lets
// the read run to its end.
RecordSink collect(Seen& seen, std::size_t fields, int stopAfter = -1) {
    return [&seen, fields, stopAfter](const RecordCursor& r) {
        QStringList record{QString::number(r.id())};
        // The cursor is asked by position in the requested field list, not by field number: after
        // a request for {kAd, kKod}, position 0 is Ad.
        for (std::size_t i = 0; i < fields; ++i)
            record << (r.isNull(int(i)) ? QStringLiteral("-") : r.value(int(i)).toString());
        seen << record;
        // Tested after the record is added, so stopAfter = 2 keeps two records and returns false
        // on the second.
        return stopAfter < 0 || seen.size() < stopAfter;
    };
}

// Every test runs over each kind of store.
void stores_data() {
    // The row tags repeat the kinds because init() decides by the tag, before the test has fetched
    // its data.
    QTest::addColumn<QString>("kind");
    QTest::newRow("memory") << "memory";
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("server") << "server";
}

}  // namespace

class TestStore : public QObject {
    Q_OBJECT

private slots:
    // A row on the server is skipped, saying why, where no server can be started.
    void init() {
        // Runs before each data row. A test without rows has a null tag, which does not equal
        // "server", so the sqlite-only tests at the end pass through.
        if (QTest::currentDataTag() == QByteArray("server")) TOVEK_REQUIRE_SERVER();
    }

    // Qt Test finds a test's rows in the slot named after it with _data added, hence one
    // forwarding slot for each test that runs over all three kinds.
    void readsAndScansByRowId_data() { stores_data(); }
    void readsAndScansByRowId();
    void textOfFields_data() { stores_data(); }
    void textOfFields();
    void foldedKeys_data() { stores_data(); }
    void foldedKeys();
    void snapshotKeepsItsMoment_data() { stores_data(); }
    void snapshotKeepsItsMoment();
    void writeOverAnotherStoresChangeIsRefused_data() { stores_data(); }
    void writeOverAnotherStoresChangeIsRefused();
    void rowIdsAreNeverReused_data() { stores_data(); }
    void rowIdsAreNeverReused();
    void readFoldedInRowIdOrder_data() { stores_data(); }
    void readFoldedInRowIdOrder();
    // This test and the next have no rows: they fill the table with SQL of their own through a
    // Connection to the file, which only the sqlite kind has.
    void readFoldedKeepsStoredKinds();
    void readFoldedOfMuchInParts();
};

void TestStore::readsAndScansByRowId() {
    QFETCH(QString, kind);
    Records records(kind);
    auto store = records.open();
    std::vector<qint64> ids;
    for (const char* ad : {"Ali", "Veli", "Ayşe", "Can", "Naz"}) ids.push_back(add(*store, ad));
    // The expected lists below name the records in the order they were added, which is row-id
    // order only if the ids rise.
    QVERIFY(std::is_sorted(ids.begin(), ids.end()));
    store->deleteRow(ids[2]);
    store->deleteRow(ids[2]);  // gone already: no error
    QCOMPARE(store->rowIds(), (std::vector<qint64>{ids[0], ids[1], ids[3], ids[4]}));

    // The asked fields in the asked order; a deleted id is left out.
    const int adKod[] = {kAd, kKod};
    Seen seen;
    // ids still holds the deleted ids[2], so five ids are asked for and four records come back.
    store->read(ids, adKod, collect(seen, 2));
    const QString id0 = QString::number(ids[0]), id1 = QString::number(ids[1]),
                  id3 = QString::number(ids[3]), id4 = QString::number(ids[4]);
    QCOMPARE(seen,
             (Seen{{id0, "Ali", id0}, {id1, "Veli", id1}, {id3, "Can", id3}, {id4, "Naz", id4}}));
    seen.clear();
    const std::vector<qint64> far{ids[0], ids[4] + 1000};  // not close together
    store->read(far, adKod, collect(seen, 2));
    QCOMPARE(seen, (Seen{{id0, "Ali", id0}}));
    seen.clear();
    store->read(ids, adKod, collect(seen, 2, 2));  // the sink stops the read
    QCOMPARE(seen.size(), 2);

    // The scan starts at ids[1] and includes it. Both orders must give the same set of records.
    for (const Store::Order order : {Store::Order::Stored, Store::Order::Any}) {
        seen.clear();
        const int ad[] = {kAd};
        store->scan(ids[1], ad, order, collect(seen, 1));
        // Order::Any promises no order, so the records are sorted before the comparison, by number
        // and not by text, where "10" would come before "9".
        std::sort(seen.begin(), seen.end(), [](const QStringList& a, const QStringList& b) {
            return a[0].toLongLong() < b[0].toLongLong();
        });
        QCOMPARE(seen, (Seen{{id1, "Veli"}, {id3, "Can"}, {id4, "Naz"}}));
    }
    seen.clear();
    // With no fields asked for, the cursor still gives the record's id, and the sink stops the
    // scan at the first record.
    store->scan(0, {}, Store::Order::Stored, collect(seen, 0, 1));
    QCOMPARE(seen, (Seen{{id0}}));
}

void TestStore::textOfFields() {
    QFETCH(QString, kind);
    Records records(kind);
    auto store = records.open();
    const qint64 id = add(*store, "Işıl Çağ", QVariant(), 2.5);
    const int fields[] = {kAd, kIl, kTutar};
    int calls = 0;
    store->read(std::vector<qint64>{id}, fields, [&](const RecordCursor& r) {
        ++calls;
        // QCOMPARE and QVERIFY leave the function with a plain return when they fail, which does
        // not compile in a lambda returning bool. The inner lambda returns nothing and so can hold
        // them.
        [&] {
            // The text is a view of UTF-8 bytes, so its size counts bytes: "Işıl Çağ" has 8
            // letters but takes more bytes than that.
            QCOMPARE(QString::fromUtf8(r.text(0).data(), qsizetype(r.text(0).size())),
                     QString("Işıl Çağ"));
            QVERIFY(!r.isNull(0));
            QVERIFY(r.isNull(1));
            QVERIFY(r.text(1).empty());
            QCOMPARE(r.value(2).toDouble(), 2.5);
        }();
        return true;
    });
    // The checks above run inside the callback and would pass unnoticed if it were not called at
    // all.
    QCOMPARE(calls, 1);
}

void TestStore::foldedKeys() {
    QFETCH(QString, kind);
    Records records(kind);
    auto store = records.open();
    QVERIFY(store->hasFoldedKey(kAd));
    QVERIFY(!store->hasFoldedKey(kIl));
    const qint64 isik = add(*store, "Işık");
    const qint64 small = add(*store, "ışık");
    const qint64 ipek = add(*store, "İpek");
    // A record whose Ad is null; it must be missing from the scan of the keys further down.
    add(*store, QVariant());
    const qint64 iz = add(*store, "iz");
    const qint64 cam = add(*store, "Çam");
    QCOMPARE(store->findFolded(kAd, turkish::fold("IŞIK"), false),
             (std::vector<qint64>{isik, small}));
    QCOMPARE(store->findFolded(kAd, turkish::fold("İ"), true), (std::vector<qint64>{ipek, iz}));
    // An exact lookup: İpek begins with "ip" but is not equal to it, so nothing is found.
    QCOMPARE(store->findFolded(kAd, "ip", false), std::vector<qint64>{});

    // Every key but the empty field's, in the order of their bytes.
    QList<QPair<QByteArray, qint64>> keys;
    store->scanFoldedKeys(kAd, [&](std::string_view key, qint64 id) {
        // The bytes are copied into the list because a string_view does not own them.
        keys.append({QByteArray(key.data(), qsizetype(key.size())), id});
    });
    QList<QPair<QByteArray, qint64>> expected{{turkish::fold("Işık").toUtf8(), isik},
                                              {turkish::fold("ışık").toUtf8(), small},
                                              {turkish::fold("İpek").toUtf8(), ipek},
                                              {QByteArray("iz"), iz},
                                              {turkish::fold("Çam").toUtf8(), cam}};
    // Pairs compare by key first and id second. Işık and ışık have the same key, so they are
    // expected in id order, isik before small.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(keys, expected);
}

void TestStore::snapshotKeepsItsMoment() {
    QFETCH(QString, kind);
    Records records(kind);
    auto store = records.open();
    const qint64 a = add(*store, "Ali");
    const qint64 b = add(*store, "Veli");
    const std::unique_ptr<Store> snapshot = store->snapshot();
    add(*store, "Can");
    store->deleteRow(a);
    // updateRow takes the record as it was read and then as it should become. With the insertion
    // and the deletion above, all three kinds of write follow the snapshot.
    store->updateRow(b, Row{b, "Veli", {}, {}}, Row{b, "Vedat", {}, {}});
    // Can's number is expected to be the one right after b.
    QCOMPARE(store->rowIds(), (std::vector<qint64>{b, b + 1}));
    QCOMPARE(snapshot->rowIds(), (std::vector<qint64>{a, b}));
    Seen seen;
    const int ad[] = {kAd};
    snapshot->read(std::vector<qint64>{a, b}, ad, collect(seen, 1));
    QCOMPARE(seen, (Seen{{QString::number(a), "Ali"}, {QString::number(b), "Veli"}}));
    // A lookup by key has to go by the snapshot's moment too: the store itself now holds Vedat in
    // this record.
    QCOMPARE(snapshot->findFolded(kAd, "veli", false), std::vector<qint64>{b});
}

void TestStore::writeOverAnotherStoresChangeIsRefused() {
    QFETCH(QString, kind);
    Records records(kind);
    auto mine = records.open();
    auto other = records.open();
    const qint64 id = add(*mine, "Ali", "Van");
    // The record as mine last saw it. It goes stale with the other store's write on the next line.
    const Row read{id, "Ali", "Van", {}};
    other->updateRow(id, read, Row{id, "Ali", "Muş", {}});
    // The two writes touch different fields, Il and Ad, and the second is still refused: the whole
    // record is compared, not just the fields being changed.
    QCOMPARE(errorOf([&] {
                 mine->updateRow(id, read, Row{id, "Alp", "Van", {}});
             }),
             QString("Table1: Couldn't perform the edit because another user changed the record"));
    Seen seen;
    const int adIl[] = {kAd, kIl};
    mine->read(std::vector<qint64>{id}, adIl, collect(seen, 2));
    QCOMPARE(seen, (Seen{{QString::number(id), "Ali", "Muş"}}));  // nothing written
    other->deleteRow(id);
    QCOMPARE(errorOf([&] {
                 // The old row passed here is the one last stored, with "Muş", so the deletion is
                 // the sole reason for the refusal.
                 mine->updateRow(id, Row{id, "Ali", "Muş", {}}, read);
             }),
             QString("Table1: Couldn't perform the edit because another user deleted the record"));
    QCOMPARE(mine->rowIds(), std::vector<qint64>{});
}

void TestStore::rowIdsAreNeverReused() {
    QFETCH(QString, kind);
    Records records(kind);
    auto store = records.open();
    add(*store, "Ali");
    const qint64 last = add(*store, "Veli");
    // Deleting the highest number is the telling case: numbering by the largest id present plus
    // one would hand it out again.
    store->deleteRow(last);
    Row row{QVariant(), "Can", {}, {}};
    const qint64 next = store->insertRow(row);
    QVERIFY(next > last);
    QCOMPARE(row[kKod].toLongLong(), next);  // the auto-increment field gets the row's number
    auto reopened = records.open();
    QCOMPARE(reopened->rowIds(), (std::vector<qint64>{last - 1, next}));
}

// A lookup through a folded key hands out its records in row-id order, though the key gives them
// in its own order, whether the key's index holds every field asked for or not.
void TestStore::readFoldedInRowIdOrder() {
    QFETCH(QString, kind);
    Records records(kind);
    auto store = records.open();
    add(*store, "Kuzu");
    // The matches get the ids 2, 4 and 5 as kaya, KARA and Kaan, while their keys sort as kaan,
    // kara, kaya. Records handed out in key order would therefore come exactly reversed.
    const QString kaya = QString::number(add(*store, "kaya", "Van"));
    add(*store, "Ali");
    const QString kara = QString::number(add(*store, "KARA"));
    const QString kaan = QString::number(add(*store, "Kaan", "Muş"));
    const QString ka = turkish::fold("ka");
    const auto lookup = [&](const QString& folded, bool prefix, std::vector<int> fields,
                            int stopAfter = -1) {
        Seen seen;
        store->readFolded(kAd, folded, prefix, fields, collect(seen, fields.size(), stopAfter));
        return seen;
    };
    QCOMPARE(lookup(ka, true, {kKod, kAd}),
             (Seen{{kaya, kaya, "kaya"}, {kara, kara, "KARA"}, {kaan, kaan, "Kaan"}}));
    QCOMPARE(lookup(ka, true, {kAd}), (Seen{{kaya, "kaya"}, {kara, "KARA"}, {kaan, "Kaan"}}));
    QCOMPARE(lookup(ka, true, {}), (Seen{{kaya}, {kara}, {kaan}}));
    // Kod and Ad were enough for the lookups above; this one also needs Il, a field without a
    // folded key. KARA has none, shown as "-".
    QCOMPARE(lookup(ka, true, {kIl, kAd}),
             (Seen{{kaya, "Van", "kaya"}, {kara, "-", "KARA"}, {kaan, "Muş", "Kaan"}}));
    // Stopping after two must give the two lowest ids, not the first two keys.
    QCOMPARE(lookup(ka, true, {kAd}, 2), (Seen{{kaya, "kaya"}, {kara, "KARA"}}));
    QCOMPARE(lookup(turkish::fold("KARA"), false, {kKod, kAd}), (Seen{{kara, kara, "KARA"}}));
    QCOMPARE(lookup(turkish::fold("kb"), true, {kKod, kAd}), Seen{});
}

// A value another program stored in a text field reads back as it is stored, whichever way the
// lookup goes.
void TestStore::readFoldedKeepsStoredKinds() {
    Records records("sqlite");
    {
        auto store = records.open();
        add(*store, "1a");
    }
    const QString path = records.open()->fileName();
    {
        tablefile::Connection c(path, false, "Table1", false);
        // Rows 2 to 4, after the engine's own row 1. The blob x'3141' holds the bytes of "1A";
        // text affinity converts numbers but leaves blobs as they are.
        c.exec("INSERT INTO Store (Ad, Il) VALUES (123, 'x'), (1.5, 'y'), (x'3141', 'z')");
    }
    auto store = records.open();
    // The second list adds Il, which the key does not cover, so both ways of the lookup run. Ad
    // stays last in each list, where the callback looks for it.
    for (const std::vector<int>& fields : {std::vector<int>{kKod, kAd}, {kIl, kKod, kAd}}) {
        QStringList seen;
        store->readFolded(kAd, "1", true, fields, [&](const RecordCursor& r) {
            const int ad = int(fields.size()) - 1;
            const QVariant v = r.value(ad);
            seen << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(r.id())
                        .arg(QString::fromLatin1(v.typeName()), v.toString())
                        .arg(r.isText(ad) ? "text" : "other")
                        .arg(QString::fromUtf8(r.text(ad).data(), qsizetype(r.text(ad).size())));
            return true;
        });
        // A text field's affinity stores numbers as text.
        QCOMPARE(seen, (QStringList{"1 QString 1a text 1a", "2 QString 123 text 123",
                                    "3 QString 1.5 text 1.5", "4 QByteArray 1A other 1A"}));
    }
}

// A lookup whose records would take more memory than one read holds reads them in parts,
// each in row-id order, and hands out every record once, long texts whole.
void TestStore::readFoldedOfMuchInParts() {
    Records records("sqlite");
    const QString path = records.open()->fileName();
    constexpr int kMany = 8000;  // of 4 KB each: more than a read holds
    {
        tablefile::Connection c(path, false, "Table1", false);
        // Row i holds 'k', then 8000 - i in five digits, then 4000 letters a: row 1 starts with
        // k07999 and row 8000 with k00000. Keys fall as ids rise, so key order is the reverse of
        // the order expected.
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < %1) INSERT INTO Store (Ad) SELECT 'k' || "
                              "printf('%05d', %1 - i) || replace(hex(zeroblob(2000)), '0', 'a') "
                              "FROM n")
                   .arg(kMany));
    }
    auto store = records.open();
    const int fields[] = {kKod, kAd};
    qint64 last = 0;
    int seen = 0;
    bool whole = true;
    store->readFolded(kAd, "k", true, fields, [&](const RecordCursor& r) {
        // Demanding the id after the last one shows a gap, a repeat or a wrong order, also where
        // one part ends and the next begins. The result is gathered in a flag and checked after
        // the read.
        whole = whole && r.id() == last + 1 && r.value(0).toLongLong() == r.id() &&
                r.value(1).toString() ==
                    QStringLiteral("k%1").arg(kMany - r.id(), 5, 10, QLatin1Char('0')) +
                        QString(4000, 'a');
        last = r.id();
        ++seen;
        return true;
    });
    QVERIFY(whole);
    // Needed besides the flag, which would stay true if the read ended early.
    QCOMPARE(seen, kMany);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
