#pragma once

#include <QDate>
#include <QString>

#include <algorithm>
#include <cstddef>

// The short date format in which dates are shown and typed: day, month and a four-digit year,
// in the order and with the separator of the system's locale. A locale whose short format
// does not end in the year (or has no single-character separator) gives the Turkish
// "dd.MM.yyyy".
//
// Threads: every function may be called from any thread once the format is settled: the first
// shortDate() and every setShortDate() happen on the main thread before other threads read it.
namespace dateformat {

struct ShortDate {
    bool dayFirst = true;
    QChar separator = QLatin1Char('.');

    QString pattern() const;  // as QDate::toString() takes it, e.g. "dd.MM.yyyy"
};

// The format taken from the system locale at first use, or the one set last.
const ShortDate& shortDate();
void setShortDate(const ShortDate& format);

// The format a QLocale short date pattern gives (exposed for tests).
ShortDate fromLocalePattern(const QString& pattern);

// The date as text in the short format; empty for an invalid date.
QString format(const QDate& date);

// Reads text typed in the short format: day and month of one or two digits and a year of four
// (or two, taken in the century window of the last 50 / next 49 years), separated by the
// separator; blanks around the numbers, such as those an edit mask leaves, are ignored.
// Returns an invalid date when the text is not a valid date.
QDate parse(const QString& text);

// Writes a stored date "YYYY-MM-DD…" (UTF-8 or UTF-16 code units) in the short format into
// out, 10 units, without QDate's parser and formatter: scans and reports handle a million of
// them. False, with out untouched, when the text is no valid date.
template <typename Char>
bool isoToShort(const Char* iso, std::size_t size, Char* out) {
    if (size < 10 || iso[4] != Char('-') || iso[7] != Char('-')) return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (iso[i] < Char('0') || iso[i] > Char('9')) return false;
    const auto number = [&](int at, int digits) {
        int n = 0;
        for (int i = 0; i < digits; ++i) n = n * 10 + int(iso[at + i] - Char('0'));
        return n;
    };
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2))) return false;
    const ShortDate& f = shortDate();
    const char16_t s = f.separator.unicode();
    const Char sep = (sizeof(Char) == 1 && s >= 0x80) ? Char('.') : Char(s);
    const Char* first = f.dayFirst ? iso + 8 : iso + 5;
    const Char* second = f.dayFirst ? iso + 5 : iso + 8;
    const Char shown[10] = {first[0], first[1], sep,    second[0], second[1],
                            sep,      iso[0],   iso[1], iso[2],    iso[3]};
    std::copy(shown, shown + 10, out);
    return true;
}

}  // namespace dateformat
