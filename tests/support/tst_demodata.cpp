// The demo records: the same seed gives the same records, every value suits its field, the
// words are Turkish, the shares of optional fields are about right and the dates follow each
// other as in a real file.
#include "DemoData.h"
#include "TableDefs.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

using Record = std::vector<QVariant>;

// Large enough for the measured shares to settle within the tolerances in shares_data().
constexpr int kRecords = 20000;

int column(const char* name) {
    const FieldDefs& fields = tables::recordFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == QLatin1String(name)) return static_cast<int>(i);
    // A misspelled field name ends the whole program, so it cannot pass for a null value.
    qFatal("no field %s", name);
}

// The reference points into record, so it must not outlive it.
const QVariant& value(const Record& record, const char* name) {
    return record[static_cast<std::size_t>(column(name))];
}

// A null value gives an empty string here and an invalid date in date().
QString text(const Record& record, const char* name) {
    return value(record, name).toString();
}
QDate date(const Record& record, const char* name) {
    return value(record, name).toDate();
}

// In the order in which they are filled: Tckimlik0 is the tenth, not the first.
const char* const kCoDefendants[] = {"Tckimlik1", "Tckimlik2", "Tckimlik3", "Tckimlik4",
                                     "Tckimlik5", "Tckimlik6", "Tckimlik7", "Tckimlik8",
                                     "Tckimlik9", "Tckimlik0"};

// Empty when the number is a well-formed national id, else what is wrong with it.
QString nationalIdProblem(double id) {
    // The ids are stored as doubles, which hold 11-digit whole numbers exactly, so the cast below
    // loses nothing.
    if (id != std::floor(id)) return QStringLiteral("has a fraction");
    const QString digits = QString::number(static_cast<qint64>(id));
    if (digits.size() != 11) return QStringLiteral("has %1 digits").arg(digits.size());
    int d[11];
    for (int i = 0; i < 11; ++i) d[i] = digits.at(i).digitValue();
    if (d[0] == 0) return QStringLiteral("starts with 0");
    const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
    const int even = d[1] + d[3] + d[5] + d[7];
    // The remainder can be negative in C++, hence the + 10 and second % 10: odd 1 and even 36 give
    // -29, then -9, then 1. For 10000000146 odd is 2 and even 0, so 14 % 10 gives the tenth digit
    // 4; the first ten digits then add up to 6, the last digit.
    if (((odd * 7 - even) % 10 + 10) % 10 != d[9]) return QStringLiteral("wrong tenth digit");
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += d[i];
    if (sum % 10 != d[10]) return QStringLiteral("wrong last digit");
    return {};
}

// One generator makes all the records in turn, so a record depends on the seed and on its place in
// the sequence.
std::vector<Record> generate(std::uint64_t seed, int count) {
    DemoRecordGenerator generator(seed);
    std::vector<Record> records(static_cast<std::size_t>(count));
    for (Record& r : records) generator.next(r);
    return records;
}

bool isUpperSurname(const QString& s) {
    // The comparison with toLower() rejects text without any letters that have case, and the
    // length check keeps a lone initial from counting as an upper-case surname.
    return s.size() > 1 && s == s.toUpper() && s != s.toLower();
}

}  // namespace

// Checks the generator mostly by statistics and rules over one large sample, rather than against a
// stored list. Qt Test runs the private slots in the order declared, and a slot ending in _data
// supplies the rows for the one it is named after.
class TestDemoData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_records = generate(2002, kRecords); }
    void sameSeedSameRecords_data();
    void sameSeedSameRecords();
    void valuesSuitTheirFields();
    void fixedFields();
    void turkishLettersInSurnames_data();
    void turkishLettersInSurnames();
    void upperCaseSurnamesAndInitials();
    void shares_data();
    void shares();
    void colours();
    void coDefendantsFromTheFirst();
    void nationalIds();
    void datesInOrder();
    void crimeNames();

private:
    // Filled once by initTestCase() and only read afterwards, so the tests do not depend on each
    // other's order.
    std::vector<Record> m_records;
};

void TestDemoData::sameSeedSameRecords_data() {
    QTest::addColumn<quint64>("seed");
    QTest::newRow("0") << quint64(0);
    QTest::newRow("1") << quint64(1);
    QTest::newRow("2002") << quint64(2002);
    QTest::newRow("large") << quint64(0x9e3779b97f4a7c15ull);
}

// Two generators with one seed must agree value by value, and the next seed must give a different
// record at every one of the 300 places.
void TestDemoData::sameSeedSameRecords() {
    QFETCH(quint64, seed);
    const std::vector<Record> first = generate(seed, 300);
    const std::vector<Record> again = generate(seed, 300);
    const std::vector<Record> other = generate(seed + 1, 300);
    int differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        QCOMPARE(first[i].size(), tables::recordFields().size());
        for (std::size_t f = 0; f < first[i].size(); ++f) {
            // The types are compared first because QVariant's equality converts between numbers:
            // an int 1 equals a double 1.0.
            QCOMPARE(first[i][f].typeId(), again[i][f].typeId());
            QCOMPARE(first[i][f], again[i][f]);
        }
        if (first[i] != other[i]) ++differing;
    }
    QCOMPARE(differing, 300);

    // A vector that held a longer record is reused as it is in the tool: no stale values.
    DemoRecordGenerator generator(seed);
    // 80 values must be more than a record has; next() then has to shorten the vector as well as
    // overwrite it, and the comparison below covers both.
    Record reused(80, QVariant(QStringLiteral("stale")));
    for (const Record& expected : first) {
        generator.next(reused);
        QCOMPARE(reused, expected);
    }
}

void TestDemoData::valuesSuitTheirFields() {
    const FieldDefs& fields = tables::recordFields();
    for (const Record& r : m_records) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const FieldDef& def = fields[f];
            const QVariant& v = r[f];
            // Null is allowed for a field of any kind here; how often it may occur is the matter
            // of shares() and fixedFields().
            if (v.isNull()) continue;
            switch (def.kind) {
                case FieldKind::String:
                    QCOMPARE(v.typeId(), QMetaType::QString);
                    // A missing text has to be null, not an empty string, or shares() would count
                    // it as filled.
                    QVERIFY2(!v.toString().isEmpty(), qPrintable(def.name));
                    // size() counts UTF-16 units, so a Turkish letter such as ş counts as one
                    // against the field's size.
                    QVERIFY2(v.toString().size() <= def.size,
                             qPrintable(def.name + QStringLiteral(": ") + v.toString()));
                    QVERIFY2(v.toString().trimmed() == v.toString(), qPrintable(v.toString()));
                    break;
                case FieldKind::Float:
                    QCOMPARE(v.typeId(), QMetaType::Double);
                    break;
                case FieldKind::Date:
                    QCOMPARE(v.typeId(), QMetaType::QDate);
                    QVERIFY(v.toDate().isValid());
                    break;
                // Fields of the remaining kinds get no value from the generator, so one that is
                // not null is an error.
                default:
                    QFAIL(qPrintable(def.name + QStringLiteral(" should stay null")));
            }
        }
    }
}

void TestDemoData::fixedFields() {
    const QStringList crimes = commonCrimeNames();
    // 1 to 99999 without leading zeros.
    const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,4}$"));
    const QRegularExpression serial(QStringLiteral("^[0-9]{4}$"));
    // A year from 1900 to 2099, a slash and a number without leading zeros, as in "2015/37".
    const QRegularExpression fileNumber(QStringLiteral("^(19|20)[0-9]{2}/[1-9][0-9]*$"));
    for (const Record& r : m_records) {
        // Left null in each record.
        for (const char* name : {"Sno", "Kod", "Tahyapan"}) QVERIFY(value(r, name).isNull());
        for (const char* name :
             {"Soyadi",  "Adi",     "Sucu",      "Makam",      "Il",         "Ilce",   "Mah",
              "Sucyeri", "Sucilce", "Sucmah",    "Muzekcinsi", "No",         "Gkil",   "Gkilce",
              "Yil",     "Fisno",   "Fisnedeni", "Dosyano",    "Cetvelsira", "Takipno"})
            QVERIFY2(!text(r, name).isEmpty(), name);
        QVERIFY2(crimes.contains(text(r, "Sucu")), qPrintable(text(r, "Sucu")));
        // Those of these fields that are also in the list above, such as Fisno, cannot be null at
        // this point; the others may be.
        for (const char* name : {"Kno", "Hno", "Cno", "Shno", "Fisno", "Cetvelsira", "Csteslimno"})
            if (!value(r, name).isNull())
                QVERIFY2(digits.match(text(r, name)).hasMatch(), qPrintable(text(r, name)));
        QVERIFY2(serial.match(text(r, "Yil")).hasMatch(), qPrintable(text(r, "Yil")));
        QVERIFY2(fileNumber.match(text(r, "No")).hasMatch(), qPrintable(text(r, "No")));
        QVERIFY2(fileNumber.match(text(r, "Dosyano")).hasMatch(), qPrintable(text(r, "Dosyano")));
        // The year in No is that of the date in Tarih: "2015/37" needs a date in 2015.
        QCOMPARE(text(r, "No").left(4).toInt(), date(r, "Tarih").year());
        // The number and its date are both there or both missing.
        QCOMPARE(value(r, "Csteslimtarihi").isNull(), value(r, "Csteslimno").isNull());
    }
}

void TestDemoData::turkishLettersInSurnames_data() {
    QTest::addColumn<QString>("letter");
    for (const char* letter : {"ç", "ğ", "ı", "İ", "ö", "ş", "ü", "Ç", "Ö", "Ş", "Ü", "Ğ", "I"})
        QTest::newRow(letter) << QString::fromUtf8(letter);
}

void TestDemoData::turkishLettersInSurnames() {
    QFETCH(QString, letter);
    int surnames = 0, names = 0;
    for (const Record& r : m_records) {
        // contains() is case-sensitive here, so ç and Ç are separate rows and each must occur by
        // itself.
        if (text(r, "Soyadi").contains(letter)) ++surnames;
        if ((text(r, "Adi") + text(r, "Babaadi") + text(r, "Anaadi")).contains(letter)) ++names;
    }
    QVERIFY2(surnames > 0, qPrintable(letter));
    // Given names have no Ğ nor a capital I at the start, the rest occur there too.
    if (letter != QStringLiteral("Ğ") && letter != QStringLiteral("I"))
        QVERIFY2(names > 0, qPrintable(letter));
}

// Sorts the surnames into those wholly in capitals and those with just an initial capital, checks
// the spelling of both, and counts the initials to see that common letters lead.
void TestDemoData::upperCaseSurnamesAndInitials() {
    QHash<QChar, int> initials;
    int upper = 0;
    for (const Record& r : m_records) {
        const QString surname = text(r, "Soyadi");
        if (isUpperSurname(surname)) {
            ++upper;
            // Turkish upper case: no dotless ı or dotted i left over, and no plain I for an i.
            QVERIFY2(!surname.contains(QChar(u'ı')) && !surname.contains(QChar(u'i')),
                     qPrintable(surname));
        } else {
            // The initial must be a capital and the rest must not change under toLower(), so mixed
            // case such as "YILmaz" fails.
            QVERIFY2(surname.at(0).isUpper() && surname.mid(1) == surname.mid(1).toLower(),
                     qPrintable(surname));
        }
        ++initials[surname.at(0)];
    }
    // About 2 in 100 are expected: with 20000 records, 201 to 599 pass.
    QVERIFY2(upper > kRecords / 100 && upper < kRecords * 3 / 100,
             qPrintable(QString::number(upper)));
    // Upper-cased the Turkish way: "YILMAZ" with a plain I, "ÇELİK" with a dotted one.
    bool dotted = false, dotless = false;
    for (const Record& r : m_records) {
        const QString surname = text(r, "Soyadi");
        // Ordinary surnames are passed over, since a capital at their start would set the flags
        // without showing how a whole word is converted.
        if (!isUpperSurname(surname)) continue;
        dotted = dotted || surname.contains(QChar(u'İ'));
        dotless = dotless || surname.contains(QLatin1Char('I'));
    }
    QVERIFY(dotted);
    QVERIFY(dotless);
    // An initial that never occurred is missing from the hash, and value() gives 0 for it.
    for (QChar c : {u'Q', u'W', u'X'}) QCOMPARE(initials.value(c), 0);
    // The comparison is strict, so even with no J at all each of these letters must occur at least
    // once.
    for (const char* common : {"K", "Y", "A", "Ş", "Ç", "Ö"})
        QVERIFY2(initials.value(QString::fromUtf8(common).at(0)) > 10 * initials.value(u'J'),
                 common);
    QVERIFY(initials.value(u'K') > initials.value(u'F'));
}

// The expected share of records with the field filled, and how far the measured one may be off. A
// tolerance of 0 makes the rule exact: Tckimlik0 is filled in no record and Tckimlikno in every
// one.
void TestDemoData::shares_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("share");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("Babaadi") << "Babaadi" << 0.95 << 0.02;
    QTest::newRow("Anaadi") << "Anaadi" << 0.92 << 0.02;
    QTest::newRow("KizSayadi") << "KizSayadi" << 0.30 << 0.04;
    QTest::newRow("Dyeri") << "Dyeri" << 0.97 << 0.02;
    QTest::newRow("Orgutu") << "Orgutu" << 0.20 << 0.04;
    QTest::newRow("Csteslimtarihi") << "Csteslimtarihi" << 0.40 << 0.02;
    QTest::newRow("Tutuklanmatarihi") << "Tutuklanmatarihi" << 0.20 << 0.02;
    QTest::newRow("Cezakarari") << "Cezakarari" << 0.30 << 0.04;
    QTest::newRow("Dusunceler") << "Dusunceler" << 0.25 << 0.02;
    QTest::newRow("Renk") << "Renk" << 0.90 << 0.02;
    QTest::newRow("Vergirop") << "Vergirop" << 0.92 << 0.03;
    QTest::newRow("Tasgor") << "Tasgor" << 0.85 << 0.03;
    QTest::newRow("Tckimlik1") << "Tckimlik1" << 0.10 << 0.02;
    QTest::newRow("Tckimlik0") << "Tckimlik0" << 0.0 << 0.0;
    QTest::newRow("Tckimlikno") << "Tckimlikno" << 1.0 << 0.0;
}

void TestDemoData::shares() {
    QFETCH(QString, field);
    QFETCH(double, share);
    QFETCH(double, tolerance);
    const QByteArray name = field.toLatin1();
    int filled = 0;
    for (const Record& r : m_records)
        if (!value(r, name.constData()).isNull()) ++filled;
    const double measured = double(filled) / kRecords;
    // For 0.95 with 0.02, from 18600 to 19400 of the 20000 records may be filled. The 1e-9 keeps a
    // count right on the limit from failing through rounding.
    QVERIFY2(std::abs(measured - share) <= tolerance + 1e-9,
             qPrintable(QStringLiteral("%1 filled in %2 of the records").arg(field).arg(measured)));
}

void TestDemoData::colours() {
    const QStringList allowed = {QStringLiteral("Sarı"), QStringLiteral("Mavi"),
                                 QStringLiteral("Turuncu"), QStringLiteral("Beyaz")};
    QSet<QString> seen;
    for (const Record& r : m_records) {
        if (value(r, "Renk").isNull()) continue;
        QVERIFY2(allowed.contains(text(r, "Renk")), qPrintable(text(r, "Renk")));
        seen.insert(text(r, "Renk"));
    }
    // Just allowed colours get into the set, so equal sizes mean that each of the four occurs.
    QCOMPARE(seen.size(), allowed.size());
}

void TestDemoData::coDefendantsFromTheFirst() {
    // One slot for each possible count, 0 to 10.
    QList<int> byCount(11, 0);
    for (const Record& r : m_records) {
        int count = 0;
        while (count < 10 && !value(r, kCoDefendants[count]).isNull()) ++count;
        // After the first null the rest must be null too: a record with Tckimlik1 and Tckimlik3
        // but no Tckimlik2 has count 1 and fails at i = 2.
        for (int i = count; i < 10; ++i)
            QVERIFY2(value(r, kCoDefendants[i]).isNull(), kCoDefendants[i]);
        for (int i = 0; i < count; ++i) {
            const QString problem = nationalIdProblem(value(r, kCoDefendants[i]).toDouble());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        ++byCount[count];
    }
    for (int count = 1; count <= 4; ++count)
        QVERIFY2(byCount[count] > 0, qPrintable(QString::number(count)));
    // The sample must show each count from 1 to 4 and none above; records without co-defendants
    // are not checked for here.
    for (int count = 5; count <= 10; ++count) QCOMPARE(byCount[count], 0);
}

void TestDemoData::nationalIds() {
    QSet<qint64> ids;
    for (const Record& r : m_records) {
        // A null id converts to 0, which has one digit and so fails the check below.
        const double id = value(r, "Tckimlikno").toDouble();
        const QString problem = nationalIdProblem(id);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QString::number(id, 'f', 0) + QLatin1Char(' ') + problem));
        ids.insert(static_cast<qint64>(id));
    }
    // Ids may repeat, but seldom: at least 19801 different ones are needed among the 20000.
    QVERIFY(ids.size() > kRecords * 99 / 100);
    // A few known numbers, as a check of the check itself.
    QVERIFY(nationalIdProblem(10000000146.0).isEmpty());
    // The valid number with its last digit raised by one, then a number of ten digits.
    QVERIFY(!nationalIdProblem(10000000147.0).isEmpty());
    QVERIFY(!nationalIdProblem(1000000014.0).isEmpty());
}

// Follows each record from birth through offence and warrant to the slip, with the optional dates
// last. Birth must lie between fixed days, and the slip and optional dates may not pass the end of
// 2026.
void TestDemoData::datesInOrder() {
    const QDate firstBirth(1940, 1, 1), lastBirth(2005, 12, 31), last(2026, 12, 31);
    for (const Record& r : m_records) {
        const QDate birth = date(r, "Dtarih");
        const QDate offence = date(r, "Suctarihi");
        const QDate warrant = date(r, "Tarih");
        const QDate slip = date(r, "Fistarihi");
        const QString where = birth.toString(Qt::ISODate) + QLatin1Char(' ') +
                              offence.toString(Qt::ISODate) + QLatin1Char(' ') +
                              warrant.toString(Qt::ISODate);
        QVERIFY2(birth >= firstBirth && birth <= lastBirth, qPrintable(where));
        // Strictly later than the twelfth birthday; an offence on the day itself fails.
        QVERIFY2(offence > birth.addYears(12), qPrintable(where));
        QVERIFY2(warrant > offence, qPrintable(where));
        // The slip may carry the warrant's own date, while the warrant must be at least a day
        // after the offence.
        QVERIFY2(slip >= warrant && slip <= last, qPrintable(where));
        for (const char* later : {"Csteslimtarihi", "Tutuklanmatarihi"}) {
            if (value(r, later).isNull()) continue;
            QVERIFY2(date(r, later) >= warrant && date(r, later) <= last, later);
        }
    }
}

void TestDemoData::crimeNames() {
    const QStringList& names = commonCrimeNames();
    QVERIFY(names.size() >= 35 && names.size() <= 60);
    // A repeated name would shrink the set and make the sizes differ.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString& name : names) {
        QVERIFY(!name.isEmpty());
        QVERIFY2(name.size() <= 40, qPrintable(name));
        QCOMPARE(name.trimmed(), name);
    }
    for (const char* expected :
         {"Kasten Öldürme", "Yağma", "Hırsızlık", "Dolandırıcılık", "Uyuşturucu Ticareti",
          "Silahlı Örgüt Üyeliği", "Resmi Belgede Sahtecilik", "Kaçakçılık", "Rüşvet", "Zimmet",
          "Kasten Yaralama", "Cinsel Saldırı", "Kişiyi Hürriyetinden Yoksun Kılma", "Tehdit",
          "Mala Zarar Verme", "Göçmen Kaçakçılığı", "Terör Örgütü Propagandası"})
        QVERIFY2(names.contains(QString::fromUtf8(expected)), expected);
    // Every name is used by the records.
    QSet<QString> used;
    for (const Record& r : m_records) used.insert(text(r, "Sucu"));
    // Comparing sizes is enough because fixedFields() checks that each Sucu is in the list, and
    // the list was found free of duplicates above.
    QCOMPARE(used.size(), names.size());
}

// Qt Test's own main, so TOVEK_TEST_SKIP has no effect on this program; no widgets are needed.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
