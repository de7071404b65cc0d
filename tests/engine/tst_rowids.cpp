// Sorting row ids, and ordering their places, against a plain comparison sort, on the shapes the
// lookups give: runs of ascending ids one after another (a prefix over several keys), dense or
// spread over a large range, small sets, negative ids and ids past 32 bits.
#include "RowIds.h"

#include <QTest>

#include <algorithm>
#include <random>

Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

// count ids of [low, low + range), unique, as runs of ascending ids, the runs in random order.
std::vector<qint64> runs(qint64 low, qint64 range, std::size_t count, int runCount) {
    std::mt19937_64 random(7);
    std::vector<qint64> ids;
    std::vector<bool> taken(std::size_t(range), false);
    while (ids.size() < count) {
        const qint64 at = qint64(random() % quint64(range));
        if (taken[std::size_t(at)]) continue;
        taken[std::size_t(at)] = true;
        ids.push_back(low + at);
    }
    std::vector<std::vector<qint64>> parts(static_cast<std::size_t>(runCount));
    for (qint64 id : ids) parts[std::size_t(random() % quint64(runCount))].push_back(id);
    ids.clear();
    for (auto& part : parts) {
        std::sort(part.begin(), part.end());
        ids.insert(ids.end(), part.begin(), part.end());
    }
    return ids;
}

}  // namespace

class TestRowIds : public QObject {
    Q_OBJECT
private slots:
    void sortsAsAComparisonSort_data();
    void sortsAsAComparisonSort();
};

void TestRowIds::sortsAsAComparisonSort_data() {
    QTest::addColumn<std::vector<qint64>>("ids");
    QTest::newRow("none") << std::vector<qint64>{};
    QTest::newRow("one") << std::vector<qint64>{42};
    QTest::newRow("sorted") << std::vector<qint64>{1, 2, 5, 9};
    QTest::newRow("a few, reversed") << std::vector<qint64>{9, 5, 2, 1};
    QTest::newRow("dense runs") << runs(1, 20000, 15000, 12);
    // A large register: one id in sixty of ten million, as a common prefix finds.
    QTest::newRow("runs over a large range") << runs(1, 10000000, 160000, 40);
    QTest::newRow("a few thousand spread far") << runs(1, 10000000, 5000, 30);
    QTest::newRow("negative ids") << runs(-50000, 60000, 20000, 7);
    QTest::newRow("ids past 32 bits") << runs((qint64(1) << 33) - 3000, 90000, 30000, 9);
}

// The sort, and the order of the ids' places, which gives the same ids in turn.
void TestRowIds::sortsAsAComparisonSort() {
    QFETCH(std::vector<qint64>, ids);
    std::vector<qint64> expected = ids;
    std::sort(expected.begin(), expected.end());
    std::vector<qint64> inOrder;
    for (std::uint32_t place : rowIdOrder(ids)) inOrder.push_back(ids[place]);
    QVERIFY(inOrder == expected);
    sortRowIds(ids);
    QVERIFY(ids == expected);
}

QTEST_GUILESS_MAIN(TestRowIds)
#include "tst_rowids.moc"
