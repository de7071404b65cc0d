#include "FieldValue.h"

#include "DateFormat.h"
#include "EDatabaseError.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace fieldvalue {
namespace {

// Up to kFloatDigits significant digits, an exponent written as "E" followed by its sign only when
// negative ("1E20", "1,5E-7").
QString formatFloat(double v, QChar separator) {
    QString s = QString::number(v, 'g', kFloatDigits);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        if (exponent.startsWith(QLatin1Char('+'))) exponent.remove(0, 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (negative) exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
        s = mantissa + QLatin1Char('E') + (negative ? QLatin1String("-") : QLatin1String("")) +
            exponent;
    }
    if (separator != QLatin1Char('.')) s.replace(QLatin1Char('.'), separator);
    return s;
}

// The number rounded half away from zero to a whole number, in all its digits (the shortest
// that read back as the same number, then zeros): the display format "###########" has no
// limit of digits, and a value beyond 64-bit integers must not wrap. Zero shows no sign.
QString formatWhole(double v) {
    const double whole = std::round(v);
    return QString::number(whole == 0 ? 0.0 : whole, 'f', QLocale::FloatingPointShortest);
}

// Reads a number written with the given decimal separator: digits, one separator, an optional
// sign and exponent. Nothing else (no spaces inside, no grouping, no "inf" or "nan"). The C
// library's locale, which the application object sets from the environment, plays no part. A
// number whose size lies beyond the normal floats (infinite, or below the smallest normal one,
// where a float keeps fewer digits or none) is none either.
bool parseFloat(const QString& text, QChar separator, double* out,
                int* significantDigits = nullptr) {
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        if (c == separator)
            ascii += '.';
        else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                 c == QLatin1Char('-') || c == QLatin1Char('e') || c == QLatin1Char('E'))
            ascii += char(c.unicode());
        else
            return false;
    }
    // from_chars reads no plus sign; a plus may stand where a minus may.
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    if (begin != end && *begin == '+' && (begin + 1 == end || begin[1] != '-')) ++begin;
    double v = 0;
    const auto [stop, error] = std::from_chars(begin, end, v);
    if (error != std::errc() || stop != end || !std::isfinite(v) ||
        (v != 0 && std::abs(v) < std::numeric_limits<double>::min()))
        return false;
    *out = v;
    if (significantDigits) {
        // From the first digit that is not zero to the last one, in the digits before the exponent.
        std::string digits;
        for (const char* c = begin; c != end && *c != 'e' && *c != 'E'; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        const std::size_t first = digits.find_first_not_of('0');
        *significantDigits =
            first == std::string::npos ? 0 : int(digits.find_last_not_of('0') - first + 1);
    }
    return true;
}

// Direction controls change the order in which the text around them is shown: a name holding
// one shows its letters in another order than they are stored, sorted and searched.
bool isDirectionControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The text with each direction control (stored by another tool) replaced by a visible mark.
QString withVisibleMarks(QString text) {
    for (QChar& c : text)
        if (isDirectionControl(c)) c = QChar::ReplacementCharacter;
    return text;
}

bool isBlankDate(const QString& text, QChar separator) {
    for (QChar c : text)
        if (c != separator && c != QLatin1Char(' ') && c != QLatin1Char('_')) return false;
    return true;
}

QVariant textValue(const FieldDef& def, const QString& text) {
    if (text.isEmpty()) return {};
    const auto control = std::find_if(text.begin(), text.end(), isDirectionControl);
    if (control != text.end())
        throw EDatabaseError(QStringLiteral("The text for field '%1' holds the direction control "
                                            "character U+%2, which shows it in another order than "
                                            "it is stored")
                                 .arg(def.name, QString::number(control->unicode(), 16).toUpper()));
    return def.size > 0 ? cutToSize(text, def.size) : text;
}

[[noreturn]] void readOnly(const FieldDef& def) {
    throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
}

}  // namespace

QChar decimalSeparator() {
    const QString separator = QLocale().decimalPoint();
    return separator.size() == 1 ? separator[0] : QLatin1Char('.');
}

double toFloat(const QVariant& stored, bool* ok) {
    bool converted = false;
    double v = 0;
    switch (stored.typeId()) {
        case QMetaType::Double:
            v = stored.toDouble();
            converted = true;
            break;
        case QMetaType::LongLong:
            v = double(stored.toLongLong());
            converted = true;
            break;
        case QMetaType::QString:
            converted = parseFloat(stored.toString().trimmed(), QLatin1Char('.'), &v);
            break;
        default:
            break;
    }
    if (ok) *ok = converted;
    return converted ? v : 0;
}

QDate toDate(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QString) return {};
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

QVariant fromDate(const QDate& date) {
    if (!date.isValid()) return {};
    return date.toString(Qt::ISODate);
}

QString cutToSize(const QString& text, int size) {
    qsizetype i = 0;
    for (int count = 0; i < text.size() && count < size; ++count)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                                : 1;
    return i >= text.size() ? text : text.left(i);
}

// Values shown as they are stored may hold what typing refuses.
QString displayText(const FieldDef& def, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid()) return {};
    switch (def.kind) {
        case FieldKind::Float: {
            bool ok = false;
            const double v = toFloat(stored, &ok);
            if (!ok) return withVisibleMarks(stored.toString());
            if (!def.displayFormat.isEmpty()) return formatWhole(v);
            return formatFloat(v, decimalSeparator());
        }
        case FieldKind::Date: {
            if (stored.typeId() != QMetaType::QString) return stored.toString();
            const QString iso = stored.toString();
            char16_t shown[10];
            return dateformat::isoToShort(reinterpret_cast<const char16_t*>(iso.utf16()),
                                          std::size_t(iso.size()), shown)
                       ? QString(reinterpret_cast<const QChar*>(shown), 10)
                       : withVisibleMarks(iso);
        }
        default:
            return withVisibleMarks(stored.toString());
    }
}

QString editText(const FieldDef& def, const QVariant& stored) {
    return displayText(def, stored);
}

// A float typed with the given decimal separator; empty text is null. A float keeps 15
// significant digits, and is shown with them: a number with more would be stored other than
// typed, and so would one beyond the range of normal floats.
QVariant floatFrom(const FieldDef& def, const QString& text, QChar separator) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const auto refused = [&](const QString& why) {
        QString message = QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                              .arg(text, def.name);
        if (!why.isEmpty()) message += QStringLiteral(": ") + why;
        return EDatabaseError(message);
    };
    double v = 0;
    int digits = 0;
    if (!parseFloat(t, separator, &v, &digits)) throw refused({});
    if (digits > kFloatDigits)
        throw refused(
            QStringLiteral("a float holds at most %1 significant digits").arg(kFloatDigits));
    return v;
}

QVariant fromText(const FieldDef& def, const QString& text) {
    switch (def.kind) {
        case FieldKind::Float:
            return floatFrom(def, text, decimalSeparator());
        case FieldKind::Date: {
            if (isBlankDate(text, dateformat::shortDate().separator)) return {};
            const QDate d = dateformat::parse(text);
            if (!d.isValid())
                throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(text));
            return fromDate(d);
        }
        case FieldKind::AutoInc:
            readOnly(def);
        default:
            return textValue(def, text);
    }
}

QVariant fromPortableText(const FieldDef& def, const QString& text) {
    switch (def.kind) {
        case FieldKind::Float:
            return floatFrom(def, text, QLatin1Char('.'));
        case FieldKind::Date: {
            const QString t = text.trimmed();
            if (t.isEmpty()) return {};
            // Only the text a date is stored as is read: four digits of the year, two of the
            // month and two of the day (read by hand: an import reads millions of them).
            const auto digits = [&](int from, int n) {
                int v = 0;
                for (int i = from; i < from + n; ++i) {
                    if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return -1;
                    v = v * 10 + (t[i].unicode() - '0');
                }
                return v;
            };
            const bool shaped =
                t.size() == 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-');
            // A text that is not all digits there gives -1, which QDate would take as a year.
            const int year = shaped ? digits(0, 4) : -1;
            const int month = shaped ? digits(5, 2) : -1;
            const int day = shaped ? digits(8, 2) : -1;
            if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
                throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(text));
            return t;
        }
        case FieldKind::AutoInc: {
            const QString t = text.trimmed();
            if (t.isEmpty()) return {};
            bool ok = false;
            const qint64 v = t.toLongLong(&ok);
            if (!ok || v <= 0 || v > kLargestRecordNumber)
                throw EDatabaseError(
                    QStringLiteral("'%1' is not a valid record number for field '%2': record "
                                   "numbers run from 1 to %3, which leaves room for the numbers "
                                   "of new records")
                        .arg(text, def.name)
                        .arg(kLargestRecordNumber));
            return v;
        }
        default:
            return textValue(def, text);
    }
}

QString portableText(const FieldDef& def, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid()) return {};
    if (def.kind == FieldKind::Float) {
        bool ok = false;
        const double v = toFloat(stored, &ok);
        return ok ? QString::number(v, 'g', QLocale::FloatingPointShortest) : stored.toString();
    }
    return stored.toString();
}

}  // namespace fieldvalue
