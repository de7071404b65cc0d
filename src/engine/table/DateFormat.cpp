/*
 * Formats and parses short dates by one format shared by the whole program. current() holds it:
 * the system locale's pattern sets it at first use and setShortDate() replaces it, after which
 * format() and parse() follow the new one. A pattern that does not fit gives the default ShortDate
 * instead of an error.
 */
#include "DateFormat.h"

#include <QLocale>
#include <QStringList>

namespace dateformat {
namespace {

ShortDate& current() {
    static ShortDate format = fromLocalePattern(QLocale::system().dateFormat(QLocale::ShortFormat));
    return format;
}

}  // namespace

QString ShortDate::pattern() const {
    const QString sep(separator);
    return dayFirst ? QLatin1String("dd") + sep + QLatin1String("MM") + sep + QLatin1String("yyyy")
                    : QLatin1String("MM") + sep + QLatin1String("dd") + sep + QLatin1String("yyyy");
}

const ShortDate& shortDate() {
    return current();
}

void setShortDate(const ShortDate& format) {
    current() = format;
}

ShortDate fromLocalePattern(const QString& pattern) {
    // Reduce the pattern to its letters' order and the characters between them.
    QString order;
    QStringList separators;
    QString between;
    for (QChar c : pattern) {
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            // A run of one letter counts once: "d.MM.yyyy" gives the order "dMy" and the
            // separators "." and ".". Characters before the first letter or after the last run are
            // dropped.
            if (order.isEmpty() || order.back() != c) {
                if (!order.isEmpty()) separators << between;
                order += c;
                between.clear();
            }
        } else if (!order.isEmpty()) {
            between += c;
        }
    }
    ShortDate result;  // the Turkish format
    // "M/d/yy" fits and gives month first with '/'. "yyyy-MM-dd" has the order "yMd" and "d. M.
    // yyyy" has separators of two characters, so both keep the default.
    const bool fits = (order == QLatin1String("dMy") || order == QLatin1String("Mdy")) &&
                      separators.size() == 2 && separators[0].size() == 1 &&
                      separators[0] == separators[1] && !separators[0][0].isLetterOrNumber() &&
                      !separators[0][0].isSpace();
    if (fits) {
        result.dayFirst = order.startsWith(QLatin1Char('d'));
        result.separator = separators[0][0];
    }
    return result;
}

QString format(const QDate& date) {
    return date.isValid() ? date.toString(current().pattern()) : QString();
}

QDate parse(const QString& text) {
    const ShortDate& f = current();
    const QStringList parts = text.split(f.separator);
    if (parts.size() != 3) return {};
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        bool ok = false;
        const int maxLength = i == 2 ? 4 : 2;
        if (part.isEmpty() || part.size() > maxLength) return {};
        // toInt() alone would also take a sign, as in "+5".
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
        numbers[i] = part.toInt(&ok);
        if (!ok) return {};
        if (i == 2 && part.size() <= 2) {
            // Two-digit year: the nearest year in the window around today.
            const int thisYear = QDate::currentDate().year();
            // In 2024 the window runs from 1974 to 2073: 73 stays 2073, while 74 becomes 2074 and
            // drops to 1974. In 2060 the other correction applies: 05 becomes 2005, then 2105.
            int year = thisYear - thisYear % 100 + numbers[2];
            if (year > thisYear + 49) year -= 100;
            if (year <= thisYear - 51) year += 100;
            numbers[2] = year;
        } else if (i == 2 && part.size() == 3) {
            return {};
        }
    }
    const int day = f.dayFirst ? numbers[0] : numbers[1];
    const int month = f.dayFirst ? numbers[1] : numbers[0];
    return QDate(numbers[2], month, day);  // invalid when the day or month is out of range
}

}  // namespace dateformat
