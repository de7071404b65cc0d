// The records of a lookup held in memory: handed out in row-id order with each value as it was
// held, over a dense range of ids and over a few ids spread far apart.
#include "HeldRows.h"

#include <QTest>

#include <limits>

namespace {

using Kind = HeldRows::Kind;

// Per record handed out: its id, and the value asked for as type name, text and kind.
QStringList handedOut(HeldRows& held, int stopAfter = -1) {
    QStringList seen;
    held.handOut({0, 1}, [&](const RecordCursor& r) {
        const QVariant v = r.value(1);
        seen << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(r.id())
                    .arg(r.value(0).toLongLong())
                    .arg(QString::fromLatin1(v.typeName()), v.toString())
                    .arg(r.isNull(1)   ? "null"
                         : r.isText(1) ? "text"
                                       : "other")
                    .arg(QString::fromUtf8(r.text(1).data(), qsizetype(r.text(1).size())));
        return stopAfter < 0 || seen.size() < stopAfter;
    });
    return seen;
}

}  // namespace

class TestHeldRows : public QObject {
    Q_OBJECT

private slots:
    void handedOutInRowIdOrder_data();
    void handedOutInRowIdOrder();
    void longTextWhole();
};

void TestHeldRows::handedOutInRowIdOrder_data() {
    QTest::addColumn<qint64>("base");
    QTest::addColumn<qint64>("spread");
    QTest::newRow("dense") << qint64(1) << qint64(1);
    QTest::newRow("far apart") << qint64(-5) << (std::numeric_limits<qint64>::max() / 8);
}

void TestHeldRows::handedOutInRowIdOrder() {
    QFETCH(qint64, base);
    QFETCH(qint64, spread);
    const auto id = [&](int n) { return base + n * spread; };
    HeldRows held;
    held.add(id(4), Kind::Text, "Kaya");
    held.add(id(1), Kind::Integer, "123");
    held.add(id(3), Kind::Null, {});
    held.add(id(2), Kind::Float, "0.1", 0.1);
    held.add(id(0), Kind::Blob, "ab");
    const auto line = [&](int n, const QString& rest) {
        return QStringLiteral("%1 %1 %2").arg(id(n)).arg(rest);
    };
    const QStringList all{line(0, "QByteArray ab other ab"), line(1, "qlonglong 123 other 123"),
                          line(2, "double 0.1 other 0.1"), line(3, "  null "),
                          line(4, "QString Kaya text Kaya")};
    HeldRows again = held;
    QCOMPARE(handedOut(held), all);
    QCOMPARE(handedOut(again, 2), all.mid(0, 2));  // the sink stops it
}

// A text longer than a length byte says, among short ones.
void TestHeldRows::longTextWhole() {
    const std::string longText(70000, 'x');
    HeldRows held;
    held.add(2, Kind::Text, "a");
    held.add(1, Kind::Text, longText);
    held.add(3, Kind::Text, std::string(254, 'y'));
    QStringList texts;
    held.handOut({1}, [&](const RecordCursor& r) {
        texts << r.value(0).toString();
        return true;
    });
    QCOMPARE(texts, (QStringList{QString::fromStdString(longText), "a", QString(254, 'y')}));
}

QTEST_GUILESS_MAIN(TestHeldRows)
#include "tst_heldrows.moc"
