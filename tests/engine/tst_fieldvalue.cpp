// Field texts: conversions, refusals, cuts, the whole-number format and the short date format,
// and numbers and dates shown in a locale reading back as they were.
#include "DateFormat.h"
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "TableDefs.h"

#include <QLocale>
#include <QTest>

namespace {

// Two locales that disagree on the decimal separator, a comma in Turkish and a point in English,
// so code that ignored the default locale would fail the rows of one of them.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Finds the definition by a linear search over the names. The result refers to the entry in the
// table's own list, not to the name passed in, so callers may pass the bytes of a temporary and
// keep the reference afterwards.
const FieldDef& def(const char* name) {
    for (const FieldDef& f : tables::recordFields())
        if (f.name == QLatin1String(name)) return f;
    // qFatal ends the whole program, so a misspelt field name stops the run instead of failing one
    // row, and no return is needed after the loop.
    qFatal("no field %s", name);
}

// Folds three outcomes into one string, so a data row needs a single expected column: the shown
// text, "null" for a null value, or "error: " and the message. It compares what is shown and not
// the raw value; numbersReadBackInLocale() checks the stored number itself.
QString stored(const char* field, const QString& text) {
    try {
        const QVariant v = fieldvalue::fromText(def(field), text);
        return v.isNull() ? QStringLiteral("null") : fieldvalue::displayText(def(field), v);
    } catch (const EDatabaseError& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

}  // namespace

// The default locale and the short date format are global to the process, and the conversions
// under test depend on them. Qt Test pairs each slot with the slot of the same name ending in
// _data and runs it once per row, so a row that changes either setting would leak into the next
// one without cleanup().
class TestFieldValue : public QObject {
    Q_OBJECT

private slots:
    // The rows are written in English numbers and Turkish dates; the locale rows set their own.
    void initTestCase() { cleanup(); }
    // Runs after each row, also when a failed check has left the test function early. Qt Test
    // doesn't call it before the first one, which is why initTestCase() does.
    void cleanup() {
        QLocale::setDefault(kEnglish);
        // The first member puts the day before the month, the second is the separator: true and
        // '.' give dd.MM.yyyy, false and '/' give MM/dd/yyyy.
        dateformat::setShortDate({true, QLatin1Char('.')});
    }
    void recordFields();
    void typedText_data();
    void typedText();
    void storedValuesShown_data();
    void storedValuesShown();
    void localePatterns_data();
    void localePatterns();
    void monthFirstFormat();
    void numbersReadBackInLocale_data();
    void numbersReadBackInLocale();
    void separatorsOfLocale_data();
    void separatorsOfLocale();
    void datesReadBackInLocale_data();
    void datesReadBackInLocale();
    void portableText_data();
    void portableText();
};

// Pins the field list by position as well as by name, so inserting or moving a field fails here
// even when the total stays the same.
void TestFieldValue::recordFields() {
    const FieldDefs& f = tables::recordFields();
    // The cast gives both sides the type int, since QCOMPARE wants matching types.
    QCOMPARE(int(f.size()), 55);
    QCOMPARE(f[0].name, "Sno");
    QCOMPARE(f[38].name, "Kod");
    QCOMPARE(f[38].kind, FieldKind::AutoInc);
    QCOMPARE(f[42].name, "Tckimlik1");
    QCOMPARE(f[51].name, "Tckimlik0");
    QCOMPARE(f[51].displayFormat, "###########");
    QCOMPARE(f[39].displayFormat, "");  // Tckimlikno shows its fraction
    QCOMPARE(f[54].name, "Sucmah");
    // An edit mask doesn't decide the kind: this field has the same mask as the date field Dtarih
    // but holds plain text. The last row of typedText_data() relies on that.
    QCOMPARE(def("Tahyapan").editMask, "!99/99/0000;1;_");
    QCOMPARE(def("Tahyapan").kind, FieldKind::String);
    QCOMPARE(def("Dtarih").editMask, "!99/99/0000;1;_");
    // Joining name and size into one string checks the order, the names and the sizes of the text
    // fields in a single comparison. A text field added to the table has to be added to this
    // string at its place.
    QStringList sizes;
    for (const FieldDef& d : f)
        if (d.kind == FieldKind::String) sizes << QString("%1 %2").arg(d.name).arg(d.size);
    QCOMPARE(
        sizes.join(", "),
        "Soyadi 20, Adi 20, Babaadi 20, Anaadi 20, Dyeri 20, Il 12, Ilce 12, Mah 20, Sucu 40, "
        "Makam 20, "
        "Kno 5, Hno 5, Cno 5, Shno 5, Orgutu 30, Sucyeri 20, Tahyapan 20, Muzekcinsi 20, No 10, "
        "Gkil 20, Gkilce 20, Yil 4, Fisno 10, Fisnedeni 10, Dosyano 10, Cetvelsira 10, Takipno 10, "
        "Csteslimno 10, Cezakarari 40, Dusunceler 50, Renk 10, Vergirop 30, Tasgor 30, KizSayadi "
        "20, "
        "Sucilce 20, Sucmah 20");
}

// Each row goes through stored() under the settings of cleanup(): a decimal point, and dates as
// dd.MM.yyyy.
void TestFieldValue::typedText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");  // display text after storing, "null", or "error: …"
    // The size counts characters and not bytes: Ş takes two bytes in UTF-8, so a cut at 20 bytes
    // would leave 10 of them. Text that is too long is cut without an error.
    QTest::newRow("surname of 25 cut to 20") << "Soyadi" << QString(25, u'Ş') << QString(20, u'Ş');
    QTest::newRow("remark of 60 cut to 50") << "Dusunceler" << QString(60, 'a') << QString(50, 'a');
    QTest::newRow("crime name keeps 40") << "Sucu" << QString(40, 'c') << QString(40, 'c');
    QTest::newRow("empty text is null") << "Soyadi"
                                        << ""
                                        << "null";
    // A single blank counts as text here, unlike in a float field, where blanks alone give null.
    QTest::newRow("blank text is kept") << "Soyadi"
                                        << " "
                                        << " ";
    // The emoji is two UTF-16 units but one character. With size 4 the text keeps a, b, the emoji
    // and c, five units in all; a cut by units would lose the c, and in other texts could split a
    // pair.
    QTest::newRow("wide character counts once")
        << "Yil" << QString::fromUtf8("ab😀cd") << QString::fromUtf8("ab😀c");
    QTest::newRow("float empty is null, not zero") << "Tckimlikno"
                                                   << ""
                                                   << "null";
    QTest::newRow("float blanks are null") << "Tckimlikno"
                                           << "   "
                                           << "null";
    QTest::newRow("float with fraction shows it") << "Tckimlikno"
                                                  << "12345678901.5"
                                                  << "12345678901.5";
    // Half to even would give 12345678902 here too, as 12345678901 is odd. The row with -2.5 in
    // numbersReadBackInLocale_data() is the one that tells the two rules apart.
    QTest::newRow("co-defendant rounds") << "Tckimlik1"
                                         << "12345678901.5"
                                         << "12345678902";
    QTest::newRow("co-defendant rounds down") << "Tckimlik1"
                                              << "12345678901.4"
                                              << "12345678901";
    // The magnitude is beyond the range of a signed 64-bit integer, about 9.22e18, so rounding by
    // way of such an integer would overflow.
    QTest::newRow("co-defendant beyond 64 bits rounds") << "Tckimlik1"
                                                        << "-1e20"
                                                        << "-100000000000000000000";
    QTest::newRow("exponent") << "Tckimlikno"
                              << "1E3"
                              << "1000";
    // Without a whole-number format a value this large is shown with an exponent, while the
    // fifteen digits of 123456789012345 are still written out.
    QTest::newRow("large exponent") << "Tckimlikno"
                                    << "1e20"
                                    << "1E20";
    QTest::newRow("signs") << "Tckimlikno"
                           << "-5"
                           << "-5";
    QTest::newRow("float letters refused")
        << "Tckimlikno"
        << "12a"
        << "error: '12a' is not a valid floating point value for field 'Tckimlikno'";
    // Number parsers commonly accept "inf"; here it has to be refused like letters, and so does
    // 1e999, which overflows a double.
    QTest::newRow("float inf refused")
        << "Tckimlikno"
        << "inf"
        << "error: 'inf' is not a valid floating point value for field 'Tckimlikno'";
    QTest::newRow("float overflow refused")
        << "Tckimlikno"
        << "1e999"
        << "error: '1e999' is not a valid floating point value for field 'Tckimlikno'";
    QTest::newRow("fifteen significant digits kept") << "Sno"
                                                     << "123456789012345"
                                                     << "123456789012345";
    // The four leading zeros and the three trailing ones don't count: 14 digits before the point
    // and one after it make 15, just within the limit.
    QTest::newRow("leading and trailing zeros are no digits of a float")
        << "Sno"
        << "000012345678901234.5000"
        << "12345678901234.5";
    // One digit over the limit. The message then adds the reason, which the rows for letters and
    // overflow lack.
    QTest::newRow("sixteen significant digits refused")
        << "Sno"
        << "1234567890123456"
        << "error: '1234567890123456' is not a valid floating point value for field 'Sno': a "
           "float holds at most 15 significant digits";
    // The limit holds for fields with the whole-number format too. It concerns digits and not
    // size: -1e20 has one significant digit and is accepted in the same field.
    QTest::newRow("twenty digits refused, not rounded")
        << "Tckimlik1"
        << "12345678901234567890"
        << "error: '12345678901234567890' is not a valid floating point value for field "
           "'Tckimlik1': a float holds at most 15 significant digits";
    // The zero before the point isn't counted, which leaves 16 digits.
    QTest::newRow("sixteen digits of a fraction refused")
        << "Tckimlikno"
        << "0.1234567890123456"
        << "error: '0.1234567890123456' is not a valid floating point value for field "
           "'Tckimlikno': a float holds at most 15 significant digits";
    // As a double this becomes 0, so accepting it would store a different number from the one
    // typed.
    QTest::newRow("too close to zero refused, not stored as zero")
        << "Tckimlikno"
        << "1e-400"
        << "error: '1e-400' is not a valid floating point value for field 'Tckimlikno'";
    // A double can still hold this, but only as a subnormal with fewer significant bits, so
    // fifteen digits could no longer be relied on.
    QTest::newRow("below the smallest normal float refused")
        << "Sno"
        << "1e-310"
        << "error: '1e-310' is not a valid floating point value for field 'Sno'";
    // The smallest normal double is about 2.2250738585072014e-308. This fifteen-digit value lies
    // just above it, so it marks the accepted side of the limit.
    QTest::newRow("the smallest normal float") << "Sno"
                                               << "2.22507385850721e-308"
                                               << "2.22507385850721E-308";
    // The refusal of tiny values must look at the digits and not just at a result of 0, or a true
    // zero would be refused along with 1e-400.
    QTest::newRow("zero with a large negative exponent") << "Sno"
                                                         << "0e-400"
                                                         << "0";
    QTest::newRow("direction override refused")
        << "Soyadi" << QString::fromUtf8("Ali\u202Eveli")
        << "error: The text for field 'Soyadi' holds the direction control character U+202E, "
           "which shows it in another order than it is stored";
    QTest::newRow("direction isolate refused")
        << "Adi" << QString::fromUtf8("\u2067Ayşe")
        << "error: The text for field 'Adi' holds the direction control character U+2067, "
           "which shows it in another order than it is stored";
    // The mark is the fifth character of a field of size 4. The check has to come before the cut,
    // or the mark would be dropped in silence and 1999 stored.
    QTest::newRow("direction mark beyond the size refused too")
        << "Yil" << QString::fromUtf8("1999\u202A")
        << "error: The text for field 'Yil' holds the direction control character U+202A, "
           "which shows it in another order than it is stored";
    // U+202F directly follows the refused range U+202A to U+202E, so this guards its upper end.
    QTest::newRow("the space after the overrides is taken")
        << "Soyadi" << QString::fromUtf8("a\u202Fb") << QString::fromUtf8("a\u202Fb");
    // The refusal is about control characters, not about the direction of the script.
    QTest::newRow("right-to-left letters are taken")
        << "Soyadi" << QString::fromUtf8("\u05D0\u05D1") << QString::fromUtf8("\u05D0\u05D1");
    QTest::newRow("date") << "Dtarih"
                          << "07.01.2002"
                          << "07.01.2002";
    // The mask leaves a blank for a missing first digit, so " 7" must read as 7; the date is then
    // shown with zeros.
    QTest::newRow("date with blanks from the mask") << "Dtarih"
                                                    << " 7. 1.2002"
                                                    << "07.01.2002";
    // A mask with nothing filled in leaves just blanks and separators. That counts as no date, not
    // as a wrong one.
    QTest::newRow("empty mask text is null") << "Dtarih"
                                             << "  .  .    "
                                             << "null";
    QTest::newRow("mask placeholders are null") << "Dtarih"
                                                << "__.__.____"
                                                << "null";
    QTest::newRow("date empty is null") << "Tarih"
                                        << ""
                                        << "null";
    QTest::newRow("two-digit year") << "Dtarih"
                                    << "07.01.02"
                                    << "07.01.2002";
    QTest::newRow("leap day") << "Dtarih"
                              << "29.02.2000"
                              << "29.02.2000";
    QTest::newRow("no leap day") << "Dtarih"
                                 << "29.02.2001"
                                 << "error: '29.02.2001' is not a valid date";
    QTest::newRow("month 13") << "Dtarih"
                              << "01.13.2001"
                              << "error: '01.13.2001' is not a valid date";
    // A partly filled mask is an error, in contrast to the wholly unfilled one above. Treating it
    // as null would lose what was typed.
    QTest::newRow("unfilled year") << "Dtarih"
                                   << "07.01.20__"
                                   << "error: '07.01.20__' is not a valid date";
    // The separator has to be the one of the current short date format, even where the digits
    // would make a valid date.
    QTest::newRow("wrong separator") << "Dtarih"
                                     << "07/01/2002"
                                     << "error: '07/01/2002' is not a valid date";
    QTest::newRow("letters") << "Suctarihi"
                             << "dün"
                             << "error: 'dün' is not a valid date";
    QTest::newRow("masked text field takes any text") << "Tahyapan"
                                                      << "07.01.2002"
                                                      << "07.01.2002";
}

void TestFieldValue::typedText() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(stored(field.toLatin1().constData(), text), result);
}

// Values other tools may have left in a table file show as they are.
void TestFieldValue::storedValuesShown_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    QTest::newRow("integer in a float field") << "Tckimlikno" << QVariant(qint64(42)) << "42";
    // Text that reads as a number is formatted like a number, so the whole-number format rounds
    // 7.6 to 8. The next row shows the fallback: text that isn't a number stays as it is.
    QTest::newRow("number text in a float field") << "Tckimlik3" << QVariant("7.6") << "8";
    QTest::newRow("other text in a float field") << "Tckimlikno" << QVariant("yok") << "yok";
    // Dates are held as text in the form yyyy-MM-dd; here a time follows, and just the date part
    // is shown.
    QTest::newRow("date and time text")
        << "Dtarih" << QVariant("2002-01-07 10:00:00") << "07.01.2002";
    QTest::newRow("other text in a date field")
        << "Dtarih" << QVariant("bilinmiyor") << "bilinmiyor";
    QTest::newRow("number in a text field") << "Kno" << QVariant(qint64(123)) << "123";
    QTest::newRow("null") << "Soyadi" << QVariant() << "";
    // Another tool may store what typing refuses: it shows as a mark, in its place.
    QTest::newRow("direction override shown as a mark")
        << "Soyadi" << QVariant(QString::fromUtf8("Ali\u202Eveli"))
        << QString::fromUtf8("Ali\uFFFDveli");
    // Covers both refused ranges, U+202A to U+202E and U+2066 to U+2069: 5 and 4 make nine marks.
    // Each control gives one mark, so the length of the text doesn't change.
    QTest::newRow("every direction control shown as a mark")
        << "Dusunceler"
        << QVariant(QString::fromUtf8("\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069"))
        << QString(9, QChar(0xFFFD));
    // With the control in front the text is no number, so it is shown as text and needs the same
    // replacement as in a text field. The escape takes exactly four hexadecimal digits, so the 12
    // after it is ordinary text.
    QTest::newRow("direction override in a float field shown as a mark")
        << "Sno" << QVariant(QString::fromUtf8("\u202E12")) << QString::fromUtf8("\uFFFD12");
}

void TestFieldValue::storedValuesShown() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    QCOMPARE(fieldvalue::displayText(def(field.toLatin1().constData()), value), display);
}

// From a locale's pattern just the order of day and month and a one-character separator are kept.
// Widths are normalised: M/d/yy becomes MM/dd/yyyy, which fits an edit mask with fixed places.
void TestFieldValue::localePatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("format");
    QTest::newRow("Turkish") << "d.MM.yyyy"
                             << "dd.MM.yyyy";
    QTest::newRow("German two-digit year") << "dd.MM.yy"
                                           << "dd.MM.yyyy";
    QTest::newRow("US") << "M/d/yy"
                        << "MM/dd/yyyy";
    QTest::newRow("British") << "dd/MM/yyyy"
                             << "dd/MM/yyyy";
    QTest::newRow("Dutch dashes") << "dd-MM-yyyy"
                                  << "dd-MM-yyyy";
    // From here on the patterns can't be expressed as an order and one separator: year first, a
    // month name, a separator of two characters, or nothing at all. Each falls back to dd.MM.yyyy
    // as a whole, so the dashes of this pattern are not kept.
    QTest::newRow("ISO, year first") << "yyyy-MM-dd"
                                     << "dd.MM.yyyy";
    QTest::newRow("month name") << "d MMM yyyy"
                                << "dd.MM.yyyy";
    QTest::newRow("two-character separator") << "dd. MM. yyyy"
                                             << "dd.MM.yyyy";
    QTest::newRow("empty") << ""
                           << "dd.MM.yyyy";
}

void TestFieldValue::localePatterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, format);
    QCOMPARE(dateformat::fromLocalePattern(pattern).pattern(), format);
}

void TestFieldValue::monthFirstFormat() {
    dateformat::setShortDate({false, QLatin1Char('/')});
    QCOMPARE(stored("Dtarih", "01/07/2002"), "01/07/2002");
    // The round trip above would pass with day and month swapped on both ways. Comparing with the
    // seventh of January proves that the month was read first.
    QCOMPARE(fieldvalue::toDate(fieldvalue::fromText(def("Dtarih"), "01/07/2002")),
             QDate(2002, 1, 7));
    // A month of 13 is refused and not retried as a day.
    QCOMPARE(stored("Dtarih", "13/01/2002"), "error: '13/01/2002' is not a valid date");
    // cleanup() restores this as well, which also covers a failed check that leaves the function
    // before this line.
    dateformat::setShortDate({true, QLatin1Char('.')});
}

// Every form in which a number is shown, in the locale the program runs in, is typed back as
// the same stored value: the whole-number format stores the number it shows.
void TestFieldValue::numbersReadBackInLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("readBack");
    // Adds one row per locale, so each number is tested with both separators. The expected value
    // after reading back is separate from the original, since the whole-number format may change
    // it.
    const auto row = [](const char* name, const char* field, double value, const char* turkish,
                        const char* english, double readBack) {
        QTest::addRow("%s, Turkish", name) << kTurkish << field << value << turkish << readBack;
        QTest::addRow("%s, English", name) << kEnglish << field << value << english << readBack;
    };
    // For numbers that must survive unchanged: the value expected back is the value itself.
    const auto same = [&](const char* name, const char* field, double value, const char* turkish,
                          const char* english) {
        row(name, field, value, turkish, english, value);
    };
    same("fraction", "Tckimlikno", 5.25, "5,25", "5.25");
    same("identity number", "Tckimlikno", 12345678901.0, "12345678901", "12345678901");
    same("identity number with a fraction", "Tckimlikno", 12345678901.5, "12345678901,5",
         "12345678901.5");
    // Seven digits before the separator and eight after it make 15, the most that typing accepts.
    // A display with more digits couldn't be typed back.
    same("fifteen significant digits", "Sno", 1234567.12345678, "1234567,12345678",
         "1234567.12345678");
    same("negative fraction", "Sno", -0.75, "-0,75", "-0.75");
    same("large value, exponent", "Tckimlikno", 1e20, "1E20", "1E20");
    same("large value with a fraction, exponent", "Tckimlikno", -2.5e20, "-2,5E20", "-2.5E20");
    same("small value, negative exponent", "Sno", 1.5e-7, "1,5E-7", "1.5E-7");
    // The largest fifteen-digit number a double can hold. The largest double, about
    // 1.7976931348623157e308, would round to 1.79769313486232E308 at fifteen digits, and that text
    // overflows when read.
    same("the largest float", "Tckimlikno", 1.79769313486231e308, "1,79769313486231E308",
         "1.79769313486231E308");
    same("whole-number format", "Tckimlik1", 98765432109.0, "98765432109", "98765432109");
    same("whole-number format, negative", "Tckimlik0", -42.0, "-42", "-42");
    same("whole-number format beyond 64 bits", "Tckimlik2", 1e20, "100000000000000000000",
         "100000000000000000000");
    row("whole-number format rounds a fraction", "Tckimlik3", 12345678901.6, "12345678902",
        "12345678902", 12345678902.0);
    // Half to even would give -2 here, so this row fixes the rule as half away from zero.
    row("whole-number format rounds a negative half away", "Tckimlik4", -2.5, "-3", "-3", -3.0);
    // The rounded result must be shown as 0, without the minus sign of the original.
    row("whole-number format, below minus one half", "Tckimlik5", -0.4, "0", "0", 0.0);
}

void TestFieldValue::numbersReadBackInLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(double, readBack);
    // Has to come before the first conversion, since display and reading both follow the default
    // locale.
    QLocale::setDefault(locale);
    const FieldDef& d = def(field.toLatin1().constData());
    QCOMPARE(fieldvalue::displayText(d, value), shown);
    // The text offered for editing must equal the text shown, so that leaving it unchanged and
    // storing it means the same number.
    QCOMPARE(fieldvalue::editText(d, value), shown);
    // Reading is done in a try block because a refusal here is a test failure, and the exception
    // must not escape from the slot. QFAIL returns, so typed isn't compared when nothing was read.
    QVariant typed;
    try {
        typed = fieldvalue::fromText(d, shown);
    } catch (const EDatabaseError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // Compares the stored number itself. The check after it shows that a second display changes
    // nothing: 12345678901.6 is shown as 12345678902, stored as that and shown as that again.
    QCOMPARE(typed, QVariant(readBack));
    QCOMPARE(fieldvalue::displayText(d, typed), shown);
}

// A number is typed with the locale's decimal separator only; the other locale's separator
// and grouping, which no number is shown with, are refused.
void TestFieldValue::separatorsOfLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Each refused row fills in its own text, since the message quotes what was typed, not a
    // converted form.
    const QString refused =
        QStringLiteral("error: '%1' is not a valid floating point value for field 'Tckimlikno'");
    QTest::newRow("Turkish comma") << kTurkish << "1,5"
                                   << "1,5";
    // A missing zero before the separator is accepted, and the display adds it.
    QTest::newRow("Turkish comma first") << kTurkish << ",5"
                                         << "0,5";
    QTest::newRow("Turkish comma in an exponent") << kTurkish << "2,5e+3"
                                                  << "2500";
    // Must be an error: taking the point as grouping and skipping it would turn 1.5 into 15.
    QTest::newRow("Turkish point refused") << kTurkish << "1.5" << refused.arg("1.5");
    QTest::newRow("Turkish grouping refused") << kTurkish << "1.234,5" << refused.arg("1.234,5");
    QTest::newRow("Turkish two commas refused") << kTurkish << "1,2,3" << refused.arg("1,2,3");
    QTest::newRow("English point") << kEnglish << "1.5"
                                   << "1.5";
    QTest::newRow("English comma refused") << kEnglish << "1,5" << refused.arg("1,5");
    QTest::newRow("English grouping refused") << kEnglish << "1,234.5" << refused.arg("1,234.5");
}

void TestFieldValue::separatorsOfLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, result);
    // stored() both reads and shows in this locale, so the accepted rows expect the locale's own
    // separator in the result too.
    QLocale::setDefault(locale);
    QCOMPARE(stored("Tckimlikno", text), result);
}

// A date shown in a locale's short date format is typed back as the same date, also with the
// blanks the edit mask leaves for a day or month of one digit.
void TestFieldValue::datesReadBackInLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("masked");
    QTest::newRow("Turkish") << kTurkish << "2002-01-07"
                             << "07.01.2002"
                             << " 7. 1.2002";
    QTest::newRow("Turkish, end of year") << kTurkish << "1999-12-31"
                                          << "31.12.1999"
                                          << "31.12.1999";
    // The same stored date as in the first row, but with the month first. In the masked column the
    // blanks therefore stand before month 1 and then day 7.
    QTest::newRow("English") << kEnglish << "2002-01-07"
                             << "01/07/2002"
                             << " 1/ 7/2002";
}

void TestFieldValue::datesReadBackInLocale() {
    QFETCH(QLocale, locale);
    // This local variable hides the helper function stored() for the rest of the slot, which is
    // why the conversions are called directly below.
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, masked);
    // Takes the route from the locale's own short pattern, so the test also depends on the date
    // patterns in Qt's locale data. The default locale isn't touched: dates follow the short date
    // format alone.
    dateformat::setShortDate(
        dateformat::fromLocalePattern(locale.dateFormat(QLocale::ShortFormat)));
    const FieldDef& d = def("Dtarih");
    QCOMPARE(fieldvalue::displayText(d, stored), shown);
    // Comparing with a QVariant of text also fixes the stored type: a date is kept as yyyy-MM-dd
    // text and not as a QDate.
    QCOMPARE(fieldvalue::fromText(d, shown), QVariant(stored));
    QCOMPARE(fieldvalue::fromText(d, masked), QVariant(stored));
}

// The portable form is the exchange form: dates as yyyy-MM-dd and numbers with a decimal point,
// whatever the locale or short date format. The limits on digits, sizes and direction controls are
// the same as for typed text.
void TestFieldValue::portableText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");  // portable text after reading, or "error: …"
    QTest::newRow("date") << "Dtarih"
                          << "2002-01-07"
                          << "2002-01-07";
    QTest::newRow("date typed form refused") << "Dtarih"
                                             << "07.01.2002"
                                             << "error: '07.01.2002' is not a valid date";
    // The remaining rows with odd years make sure the year is four plain digits with a value of at
    // least 1. A looser number parser could take a sign as part of the year.
    QTest::newRow("date before the year one refused") << "Dtarih"
                                                      << "-2001-02-28"
                                                      << "error: '-2001-02-28' is not a valid date";
    QTest::newRow("date with letters for the year refused")
        << "Dtarih"
        << "abcd-01-07"
        << "error: 'abcd-01-07' is not a valid date";
    // The sign stands in place of the first of four digits, so the text has the usual ten
    // characters and a check of the length alone would let it pass.
    QTest::newRow("date with a signed year refused") << "Dtarih"
                                                     << "+200-01-07"
                                                     << "error: '+200-01-07' is not a valid date";
    QTest::newRow("date of the year naught refused") << "Dtarih"
                                                     << "0000-01-07"
                                                     << "error: '0000-01-07' is not a valid date";
    // A leading zero must survive the round trip, or the year would come out with three digits.
    QTest::newRow("date of the first millennium") << "Dtarih"
                                                  << "0999-12-31"
                                                  << "0999-12-31";
    QTest::newRow("float keeps every digit") << "Tckimlikno"
                                             << "12345678901.25"
                                             << "12345678901.25";
    // Portable numbers use a small e and an exponent of at least two digits, where the display
    // writes 1E-7.
    QTest::newRow("float with an exponent") << "Sno"
                                            << "-1e-07"
                                            << "-1e-07";
    QTest::newRow("float with a signed exponent") << "Tckimlikno"
                                                  << "1.5e+20"
                                                  << "1.5e+20";
    QTest::newRow("float comma refused")
        << "Tckimlikno"
        << "1,5"
        << "error: '1,5' is not a valid floating point value for field 'Tckimlikno'";
    QTest::newRow("record number") << "Kod"
                                   << "17"
                                   << "17";
    QTest::newRow("record number not a number")
        << "Kod"
        << "x"
        << "error: 'x' is not a valid record number for field 'Kod': record numbers run from 1 "
           "to 999999999999999, which leaves room for the numbers of new records";
    // The largest accepted number, fifteen nines; the row with 1000000000000000 is the first one
    // above it. Together they fix the limit exactly.
    QTest::newRow("record number, the largest") << "Kod"
                                                << "999999999999999"
                                                << "999999999999999";
    // This is the largest signed 64-bit integer. It can be parsed, so the refusal comes from the
    // range of record numbers and not from an overflow.
    QTest::newRow("record number that leaves no room refused")
        << "Kod"
        << "9223372036854775807"
        << "error: '9223372036854775807' is not a valid record number for field 'Kod': record "
           "numbers run from 1 to 999999999999999, which leaves room for the numbers of new "
           "records";
    QTest::newRow("record number just beyond refused")
        << "Kod"
        << "1000000000000000"
        << "error: '1000000000000000' is not a valid record number for field 'Kod': record "
           "numbers run from 1 to 999999999999999, which leaves room for the numbers of new "
           "records";
    QTest::newRow("float of twenty digits refused")
        << "Sno"
        << "12345678901234567890"
        << "error: '12345678901234567890' is not a valid floating point value for field 'Sno': "
           "a float holds at most 15 significant digits";
    QTest::newRow("float too close to zero refused")
        << "Sno"
        << "1e-400"
        << "error: '1e-400' is not a valid floating point value for field 'Sno'";
    QTest::newRow("direction override refused")
        << "Soyadi" << QString::fromUtf8("\u202DAli")
        << "error: The text for field 'Soyadi' holds the direction control character U+202D, "
           "which shows it in another order than it is stored";
    // Il holds 12 characters, and "Kahramanmara" is exactly 12, so the cut falls before the ş. As
    // with typed text, the rest is dropped without an error.
    QTest::newRow("text cut") << "Il"
                              << "Kahramanmaraş-Merkez"
                              << "Kahramanmara";
}

// The texts of files are the same in every locale.
void TestFieldValue::portableText() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, result);
    const FieldDef& d = def(field.toLatin1().constData());
    // Reads and writes each text under both locales against one expected result. A conversion that
    // followed the default locale would fail with the Turkish comma.
    for (const QLocale& locale : {kTurkish, kEnglish}) {
        QLocale::setDefault(locale);
        QString got;
        try {
            got = fieldvalue::portableText(d, fieldvalue::fromPortableText(d, text));
        } catch (const EDatabaseError& e) {
            got = QStringLiteral("error: ") + e.message();
        }
        QCOMPARE(got, result);
    }
}

// Runs the slots under a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a class with Q_OBJECT declared in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
