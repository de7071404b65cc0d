// Code page 1254: the byte table, the undefined bytes, and encoding of text outside the page.
#include "Cp1254.h"

#include <QSet>
#include <QTest>

namespace {

// The seven bytes this page gives no character. undefinedBytes() takes its rows from this list and
// roundTripOfEveryDefinedByte() leaves these bytes out, so a change here also needs the literal 7
// in that test changed.
const QList<int> kUndefinedBytes = {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E};

// Builds a byte string from int values, so a byte such as 0xD0 can be written without a cast and
// mixed with character literals, as in {'a', byte, 'b'}. Each value must fit in one byte: char(v)
// keeps just the low eight bits.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

}  // namespace

// Holds three functions to one contract: decode() gives one character a byte, encode() goes back
// and writes '?' for what has no byte, and canEncode() tells beforehand whether that will happen.
// Most tests check two or three of them on the same text, so they cannot drift apart unnoticed.
class TestCp1254 : public QObject {
    Q_OBJECT

private slots:
    void asciiIsItself();
    // Qt Test calls a slot ending in _data before the test it is named after, to fill its rows; it
    // does not run as a test itself.
    void decodeByte_data();
    void decodeByte();
    void undefinedBytes_data();
    void undefinedBytes();
    void roundTripOfEveryDefinedByte();
    void latin1PlacesTakenByTurkish_data();
    void latin1PlacesTakenByTurkish();
    void turkishText_data();
    void turkishText();
    void encodable_data();
    void encodable();
    void unencodable_data();
    void unencodable();
};

void TestCp1254::asciiIsItself() {
    // Starts at 0, so a NUL must pass as a character of its own, not as the end of the text.
    for (int b = 0; b < 0x80; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(cp1254::decode(one), QString(QChar(b)));
        QCOMPARE(cp1254::encode(QString(QChar(b))), one);
    }
}

void TestCp1254::decodeByte_data() {
    // The column names and types must match the QFETCH lines in decodeByte(); a mismatch shows up
    // only when the test runs.
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    // The Turkish letters.
    QTest::newRow("0xD0 G breve") << 0xD0 << 0x011E;
    QTest::newRow("0xDD I dot") << 0xDD << 0x0130;
    QTest::newRow("0xDE S cedilla") << 0xDE << 0x015E;
    QTest::newRow("0xF0 g breve") << 0xF0 << 0x011F;
    QTest::newRow("0xFD dotless i") << 0xFD << 0x0131;
    QTest::newRow("0xFE s cedilla") << 0xFE << 0x015F;
    // The Windows block.
    QTest::newRow("0x80 euro") << 0x80 << 0x20AC;
    QTest::newRow("0x82 low single quote") << 0x82 << 0x201A;
    QTest::newRow("0x83 f hook") << 0x83 << 0x0192;
    QTest::newRow("0x84 low double quote") << 0x84 << 0x201E;
    QTest::newRow("0x85 ellipsis") << 0x85 << 0x2026;
    QTest::newRow("0x86 dagger") << 0x86 << 0x2020;
    QTest::newRow("0x87 double dagger") << 0x87 << 0x2021;
    QTest::newRow("0x88 circumflex") << 0x88 << 0x02C6;
    QTest::newRow("0x89 per mille") << 0x89 << 0x2030;
    QTest::newRow("0x8A S caron") << 0x8A << 0x0160;
    QTest::newRow("0x8B single left angle quote") << 0x8B << 0x2039;
    QTest::newRow("0x8C OE") << 0x8C << 0x0152;
    QTest::newRow("0x91 left single quote") << 0x91 << 0x2018;
    QTest::newRow("0x92 right single quote") << 0x92 << 0x2019;
    QTest::newRow("0x93 left double quote") << 0x93 << 0x201C;
    QTest::newRow("0x94 right double quote") << 0x94 << 0x201D;
    QTest::newRow("0x95 bullet") << 0x95 << 0x2022;
    QTest::newRow("0x96 en dash") << 0x96 << 0x2013;
    QTest::newRow("0x97 em dash") << 0x97 << 0x2014;
    QTest::newRow("0x98 small tilde") << 0x98 << 0x02DC;
    QTest::newRow("0x99 trade mark") << 0x99 << 0x2122;
    QTest::newRow("0x9A s caron") << 0x9A << 0x0161;
    QTest::newRow("0x9B single right angle quote") << 0x9B << 0x203A;
    QTest::newRow("0x9C oe") << 0x9C << 0x0153;
    QTest::newRow("0x9F Y diaeresis") << 0x9F << 0x0178;
    // Latin-1 places the Turkish letters leave alone.
    QTest::newRow("0xA0 no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("0xA3 pound") << 0xA3 << 0x00A3;
    QTest::newRow("0xC7 C cedilla") << 0xC7 << 0x00C7;
    QTest::newRow("0xD6 O diaeresis") << 0xD6 << 0x00D6;
    QTest::newRow("0xDC U diaeresis") << 0xDC << 0x00DC;
    QTest::newRow("0xDF sharp s") << 0xDF << 0x00DF;
    QTest::newRow("0xE7 c cedilla") << 0xE7 << 0x00E7;
    QTest::newRow("0xF6 o diaeresis") << 0xF6 << 0x00F6;
    QTest::newRow("0xFC u diaeresis") << 0xFC << 0x00FC;
    QTest::newRow("0xFF y diaeresis") << 0xFF << 0x00FF;
}

void TestCp1254::decodeByte() {
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    const QString decoded = cp1254::decode(bytes({byte}));
    // QCOMPARE leaves the function when it fails, so at(0) below is not reached with an empty
    // result.
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(int(decoded.at(0).unicode()), codePoint);
    QCOMPARE(cp1254::encode(decoded), bytes({byte}));
    QVERIFY(cp1254::canEncode(decoded));
}

void TestCp1254::undefinedBytes_data() {
    QTest::addColumn<int>("byte");
    // addRow formats the name, giving rows such as "0x81" that tell which byte failed.
    for (int b : kUndefinedBytes) QTest::addRow("0x%X", b) << b;
}

void TestCp1254::undefinedBytes() {
    QFETCH(int, byte);
    // The neighbours show that the bad byte becomes exactly one U+FFFD and takes no other byte
    // with it. For 0x81 the bytes 61 81 62 decode to a, U+FFFD, b and encode to 61 3F 62: the byte
    // itself is lost on the way back.
    const QString decoded = cp1254::decode(bytes({'a', byte, 'b'}));
    QCOMPARE(decoded, QStringLiteral("a\uFFFDb"));
    // The replacement character itself has no byte.
    QCOMPARE(cp1254::encode(decoded), QByteArray("a?b"));
    QVERIFY(!cp1254::canEncode(decoded));
}

void TestCp1254::roundTripOfEveryDefinedByte() {
    QByteArray all;
    for (int b = 0; b < 0x100; ++b)
        if (!kUndefinedBytes.contains(b)) all.append(char(b));
    QCOMPARE(all.size(), 256 - 7);

    const QString decoded = cp1254::decode(all);
    QCOMPARE(decoded.size(), all.size());
    QSet<QChar> distinct;
    for (QChar c : decoded) {
        QVERIFY2(c != QChar(0xFFFD), qPrintable(QString::number(c.unicode(), 16)));
        // With the equal sizes above, this shows that every byte becomes one whole UTF-16 unit,
        // never half of a pair.
        QVERIFY(!c.isSurrogate());
        distinct.insert(c);
    }
    QCOMPARE(distinct.size(), decoded.size());  // no two bytes share a character
    QVERIFY(cp1254::canEncode(decoded));
    QCOMPARE(cp1254::encode(decoded), all);
}

// Code points below 0x100 whose byte of the same value belongs to a Turkish letter. U+00D0 may not
// become byte 0xD0, which reads back as U+011E, so an encoder that copied small values straight
// through would fail here.
void TestCp1254::latin1PlacesTakenByTurkish_data() {
    QTest::addColumn<int>("codePoint");
    QTest::newRow("eth") << 0x00D0;
    QTest::newRow("Y acute") << 0x00DD;
    QTest::newRow("thorn") << 0x00DE;
    QTest::newRow("small eth") << 0x00F0;
    QTest::newRow("small y acute") << 0x00FD;
    QTest::newRow("small thorn") << 0x00FE;
}

void TestCp1254::latin1PlacesTakenByTurkish() {
    QFETCH(int, codePoint);
    const QString text{QChar(char16_t(codePoint))};
    QVERIFY(!cp1254::canEncode(text));
    QCOMPARE(cp1254::encode(text), QByteArray("?"));
}

void TestCp1254::turkishText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("program caption")
        << QStringLiteral("Tovek2002 İş") << QByteArray("Tovek2002 \xDD\xFE");
    QTest::newRow("small letters")
        << QStringLiteral("çğıöşü") << QByteArray("\xE7\xF0\xFD\xF6\xFE\xFC");
    QTest::newRow("capital letters")
        << QStringLiteral("ÇĞİÖŞÜ") << QByteArray("\xC7\xD0\xDD\xD6\xDE\xDC");
    QTest::newRow("dotted and dotless i") << QStringLiteral("iIıİ") << QByteArray("iI\xFD\xDD");
    QTest::newRow("city") << QStringLiteral("Kahramanmaraş-Merkez")
                          << QByteArray("Kahramanmara\xFE-Merkez");
    // Empty text counts as encodable and gives no bytes.
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCp1254::turkishText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QVERIFY(cp1254::canEncode(text));
    QCOMPARE(cp1254::encode(text), encoded);
    QCOMPARE(cp1254::decode(encoded), text);
}

void TestCp1254::encodable_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("Aranan kişi kaydı: 12/05/2002");
    QTest::newRow("nul character") << QString(QChar(0));
    // One character for each defined byte from 0x80 to 0x9F: 32 places less the seven undefined
    // make 25.
    QTest::newRow("windows punctuation") << QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹Œ‘’“”•–—˜™š›œŸ");
    QTest::newRow("no-break space and signs") << QStringLiteral("\u00A0§©®°±µ¶·¿×÷");
}

void TestCp1254::encodable() {
    QFETCH(QString, text);
    QVERIFY(cp1254::canEncode(text));
    const QByteArray encoded = cp1254::encode(text);
    QCOMPARE(encoded.size(), text.size());
    // A '?' here would mean a replaced character, so the rows of this test must not contain a
    // question mark themselves.
    QVERIFY(!encoded.contains('?'));
    QCOMPARE(cp1254::decode(encoded), text);
}

void TestCp1254::unencodable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("greek") << QStringLiteral("αβγ") << QByteArray("???");
    QTest::newRow("cyrillic in a word") << QStringLiteral("Ad: Иван") << QByteArray("Ad: ????");
    QTest::newRow("chinese") << QStringLiteral("日本 İş") << QByteArray("?? \xDD\xFE");
    // The expected bytes are two literals because a hex escape runs on through every hex digit:
    // "\xF3d" would be read as one escape. Ł and ź become '?', ó is 0xF3.
    QTest::newRow("latin extended") << QStringLiteral("Łódź")
                                    << QByteArray(
                                           "?\xF3"
                                           "d?");
    QTest::newRow("replacement character") << QStringLiteral("\uFFFD") << QByteArray("?");
    // U+1F600 is two UTF-16 units, D83D DE00, yet gives one '?': four units in, three bytes out.
    QTest::newRow("surrogate pair is one character")
        << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    QTest::newRow("two surrogate pairs")
        << QStringLiteral("\U0001F600\U0001D11E") << QByteArray("??");
    // The lone halves are joined in as QChar because a string literal cannot name a surrogate. The
    // b must survive: a high half without its low half may not swallow the next character.
    QTest::newRow("lone high surrogate")
        << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")) << QByteArray("a?b");
    QTest::newRow("lone low surrogate")
        << (QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b")) << QByteArray("a?b");
    QTest::newRow("high surrogate at the end")
        << (QStringLiteral("ş") + QChar(0xD83D)) << QByteArray("\xFE?");
    // The first D83D stands alone and the second pairs with DE00, so three units give two '?', not
    // three or one.
    QTest::newRow("two high surrogates then low")
        << (QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00)) << QByteArray("??");
}

// There is no decoding back here: once '?' is written, the character it replaced cannot be
// recovered.
void TestCp1254::unencodable() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QVERIFY(!cp1254::canEncode(text));
    QCOMPARE(cp1254::encode(text), encoded);
}

// Runs the tests without an application object, so code called from here must not need one.
QTEST_APPLESS_MAIN(TestCp1254)
#include "tst_cp1254.moc"
