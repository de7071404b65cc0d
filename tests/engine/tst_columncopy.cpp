// The compact copy of a text field against the records it was made from, over row ids that are
// dense (a value found by its id's place in their range) and spread wide (ids kept sorted), with
// empty values, gaps, and the writes of the table laid over it.
#include "ColumnCopy.h"
#include "MemoryStore.h"

#include <QTest>

#include <map>

namespace {

const FieldDefs& fields() {
    static const FieldDefs defs = {
        {QStringLiteral("Ad"), FieldKind::String, 20, {}, {}, 0, true},
    };
    return defs;
}

// The ids the copy must hold, with their values; it holds no other.
using Expected = std::map<qint64, QVariant>;

void compare(const ColumnCopy& copy, const Expected& expected, qint64 last) {
    for (qint64 id = 0; id <= last; ++id) {
        QVariant value;
        QString text;
        const auto it = expected.find(id);
        const bool held = copy.find(id, &value);
        QCOMPARE(copy.findText(id, &text), held);
        QVERIFY2(held == (it != expected.end()), qPrintable(QString::number(id)));
        if (!held) continue;
        QCOMPARE(value, it->second);
        QCOMPARE(text, it->second.toString());
    }
}

}  // namespace

class TestColumnCopy : public QObject {
    Q_OBJECT
private slots:
    void holdsWhatWasReadAndWritten_data();
    void holdsWhatWasReadAndWritten();
};

void TestColumnCopy::holdsWhatWasReadAndWritten_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("step");
    QTest::newRow("dense ids") << qint64(5) << qint64(1);
    QTest::newRow("every other id") << qint64(5) << qint64(2);
    QTest::newRow("ids spread wide") << qint64(5) << qint64(10);
}

void TestColumnCopy::holdsWhatWasReadAndWritten() {
    QFETCH(qint64, first);
    QFETCH(qint64, step);
    const QStringList names = {"Kaya", "Şahin", "Kaya", "Öz"};
    auto records = std::make_shared<MemoryRecords>();
    Expected expected;
    qint64 id = first;
    for (int n = 0; n < 200; ++id, ++n) {
        if (n % 17 == 3) continue;  // a gap
        const QVariant value = n % 11 == 4 ? QVariant() : QVariant(names[n % names.size()]);
        records->rows[id * step] = Row{value};
        expected[id * step] = value;
    }
    records->lastId = id * step;
    MemoryStore store(records, fields(), QStringLiteral("T"));
    ColumnCopy copy;
    copy.load(store, 0);
    compare(copy, expected, records->lastId + 5);

    // The table's writes: a changed record, one in a gap, new ones after and before the rest.
    for (const auto& [written, value] :
         std::map<qint64, QVariant>{{first * step, QVariant("Yeni")},
                                    {(first + 3) * step, QVariant("Boşluk")},
                                    {(first + 10) * step, QVariant()},
                                    {records->lastId + 3, QVariant("Son")},
                                    {1, QVariant("İlk")}}) {
        copy.set(written, value);
        expected[written] = value;
    }
    compare(copy, expected, records->lastId + 5);
}

QTEST_GUILESS_MAIN(TestColumnCopy)
#include "tst_columncopy.moc"
