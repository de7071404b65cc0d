#pragma once

#include "FieldDef.h"

#include <QDate>
#include <QVariant>

// Conversions between a field's stored value and its texts. A stored value is what the table
// file holds: a null QVariant, qint64, double, QString (text, and dates as "YYYY-MM-DD") or
// QByteArray. Values that do not fit the field's kind (written by another tool) are shown as
// they are rather than hidden.
//
// Threads: every function may be called from any thread; the texts follow the default locale
// and the short date format, which the main thread settles before others read them.
namespace fieldvalue {

// The significant digits a float keeps exactly, and is shown and typed with.
constexpr int kFloatDigits = 15;

// The largest record number a file may give: beyond it the numbers of new records would run out
// (or, held as floats, lose digits).
constexpr qint64 kLargestRecordNumber = 999'999'999'999'999;

// The decimal separator numbers are shown and typed with: the default locale's, which is the
// system's (the locale of the environment) unless QLocale::setDefault chose another; "." where
// that locale's is more than one character. Numbers are shown without grouping.
QChar decimalSeparator();

// The text a grid, a bound control at rest or a report shows. A direction control (which typing
// refuses, but another tool may store) shows as U+FFFD, so that the text keeps its order.
QString displayText(const FieldDef& def, const QVariant& stored);

// The text shown while the value is being edited. With the fields of this register it is the
// display text: the whole-number format applies to both.
QString editText(const FieldDef& def, const QVariant& stored);

// The stored value for text typed into a bound control. Empty text stores null. Text is cut to
// the field's size and holds no direction control; a float must be a number in the locale's
// notation of at most kFloatDigits significant digits within the range of normal floats, and a
// date a valid date in the short date format. Throws EDatabaseError with the engine's refusal
// message, which names the field.
QVariant fromText(const FieldDef& def, const QString& text);

// The same for the locale-free text of files: numbers with ".", dates as YYYY-MM-DD, record
// numbers from 1 to kLargestRecordNumber.
QVariant fromPortableText(const FieldDef& def, const QString& text);

// The locale-free text of a stored value, as fromPortableText() reads it back.
QString portableText(const FieldDef& def, const QVariant& stored);

// Typed access to a stored value; a null or unconvertible value gives 0 / an invalid date.
double toFloat(const QVariant& stored, bool* ok = nullptr);
QDate toDate(const QVariant& stored);
QVariant fromDate(const QDate& date);  // null for an invalid date

// Text cut to its first size characters (a character outside the 16-bit range counts once).
QString cutToSize(const QString& text, int size);

}  // namespace fieldvalue
