#pragma once

#include <QDate>
#include <QString>

// The short date format in which dates are shown and typed: day, month and a four-digit year,
// in the order and with the separator of the system's locale. A locale whose short format
// does not end in the year (or has no single-character separator) gives the Turkish
// "dd.MM.yyyy".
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

}  // namespace dateformat
