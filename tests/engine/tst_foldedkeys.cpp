// The folded keys held in memory against the store's own lookup, over the same records: equal
// keys kept once with their run of row ids, records without a value, and row ids too large for
// 32 bits from the first record on or from the middle of the keys on.
#include "FoldedKeys.h"
#include "MemoryStore.h"
#include "TurkishFold.h"

#include <QTest>

#include <algorithm>

namespace {

const FieldDefs& fields() {
    static const FieldDefs defs = {
        {QStringLiteral("Ad"), FieldKind::String, 20, {}, {}, 0, true},
    };
    return defs;
}

}  // namespace

class TestFoldedKeys : public QObject {
    Q_OBJECT
private slots:
    void findAgreesWithTheStore_data();
    void findAgreesWithTheStore();
};

void TestFoldedKeys::findAgreesWithTheStore_data() {
    QTest::addColumn<qint64>("firstId");
    QTest::addColumn<qint64>("wideFrom");  // the ids jump past 32 bits at this record
    QTest::newRow("small ids") << qint64(1) << qint64(-1);
    QTest::newRow("ids past 32 bits") << (qint64(1) << 33) << qint64(-1);
    QTest::newRow("ids past 32 bits midway") << qint64(1) << qint64(300);
}

void TestFoldedKeys::findAgreesWithTheStore() {
    QFETCH(qint64, firstId);
    QFETCH(qint64, wideFrom);
    // Names that repeat, in any case, that fold together (I and ı, İ and i), empty ones, and
    // one that is a prefix of others.
    const QStringList names = {"Kaya", "KAYA",  "kaya",  "Kayacı", "Işık",    "ışık", "İpek",
                               "ipek", "Çelik", "celik", "Öz",     "Özdemir", "Ka",   "ğ"};
    auto records = std::make_shared<MemoryRecords>();
    qint64 id = firstId;
    for (int n = 0; n < 600; ++n) {
        if (n == wideFrom) id += qint64(1) << 32;
        const QVariant value = n % 13 == 5 ? QVariant() : QVariant(names[n % names.size()]);
        records->rows[id] = Row{value};
        id += 1 + n % 3;
    }
    records->lastId = id;
    MemoryStore store(records, fields(), QStringLiteral("T"));
    const FoldedKeys keys = FoldedKeys::load(store, 0, 100);
    for (const QString prefix : {"k", "ka", "kaya", "kayac", "kayacı", "ı", "i", "ç", "c", "ö",
                                 "öz", "ğ", "z", "a", "ipek"}) {
        for (const bool isPrefix : {true, false}) {
            std::vector<qint64> found = keys.find(turkish::fold(prefix).toStdString(), isPrefix);
            std::sort(found.begin(), found.end());
            const std::vector<qint64> expected =
                store.findFolded(0, turkish::fold(prefix), isPrefix);
            QVERIFY2(
                found == expected,
                qPrintable(QStringLiteral("%1 %2").arg(prefix).arg(isPrefix ? "prefix" : "exact")));
        }
    }
    QVERIFY(!keys.find("ka", true).empty());
}

QTEST_GUILESS_MAIN(TestFoldedKeys)
#include "tst_foldedkeys.moc"
