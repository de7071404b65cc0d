// The CSV reader reading a file a piece at a time: whatever the pieces, the same records, the
// same lines and the same faults as from the whole file at once.
#include "Csv.h"

#include <QBuffer>
#include <QTest>

namespace {

// The records of a reader, or its fault, as one text to compare.
QString readAll(csv::Reader& reader) {
    QString text;
    csv::Record record;
    try {
        while (reader.next(record)) {
            text += QStringLiteral("%1:").arg(record.line);
            for (const QByteArray& cell : record.cells)
                text += QLatin1Char('[') + QString::fromUtf8(cell) + QLatin1Char(']');
            text += QLatin1Char('\n');
        }
    } catch (const csv::SyntaxError& e) {
        text += QStringLiteral("fault %1/%2: %3").arg(e.line).arg(e.cell).arg(e.message);
    }
    return text;
}

}  // namespace

class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
};

void TestCsvReader::piecesReadAsTheWhole_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("records");  // as readAll() shows them
    QTest::newRow("plain, CR LF") << QByteArray("a,b\r\nc,d\r\n") << "1:[a][b]\n2:[c][d]\n";
    QTest::newRow("LF and CR alone, empty lines")
        << QByteArray("a\n\n\rb\r\r\nc") << "1:[a]\n4:[b]\n6:[c]\n";
    QTest::newRow("quoted line ends count as lines")
        << QByteArray("\"x\r\ny\",z\r\n\"p\rq\nr\"\r\nlast")
        << "1:[x\r\ny][z]\n3:[p\rq\nr]\n6:[last]\n";
    QTest::newRow("doubled quotes")
        << QByteArray("\"a\"\"b\",\"\"\"\",\"\"\n") << "1:[a\"b][\"][]\n";
    QTest::newRow("a final comma, and one at the very end")
        << QByteArray("a,\r\nb,") << "1:[a][]\n2:[b][]\n";
    QTest::newRow("empty values") << QByteArray(",,\n") << "1:[][][]\n";
    QTest::newRow("long values") << (QByteArray(40, 'x') + ",\"" + QByteArray(40, 'y') + "\"\n")
                                 << ("1:[" + QString(40, QLatin1Char('x')) + "][" +
                                     QString(40, QLatin1Char('y')) + "]\n");
    QTest::newRow("no closing quote")
        << QByteArray("a\n\"b\r\nc") << "1:[a]\nfault 2/0: the quoted value has no closing quote";
    QTest::newRow("text after the closing quote")
        << QByteArray("a,\"b\"c\n")
        << "fault 1/1: text follows the closing quote of a quoted value";
    QTest::newRow("a quote inside a value")
        << QByteArray("x\ny,a\"b\n")
        << "1:[x]\nfault 2/1: a quote inside a value that is not quoted (quote the whole value "
           "and double the quote)";
}

void TestCsvReader::piecesReadAsTheWhole() {
    QFETCH(QByteArray, data);
    QFETCH(QString, records);
    csv::Reader whole(data);
    QCOMPARE(readAll(whole), records);
    // Pieces of every size up to the whole: every byte once at a piece's edge.
    for (qsizetype piece = 1; piece <= data.size(); ++piece) {
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        csv::Reader reader(buffer, piece);
        QVERIFY2(readAll(reader) == records, qPrintable(QStringLiteral("pieces of %1").arg(piece)));
    }
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
