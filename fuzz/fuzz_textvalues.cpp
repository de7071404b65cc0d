// The texts of float and date fields: typed (short date format, the locale's decimal
// separator), portable (files) and stored. Input: one byte choosing the short date format
// (bit 0: month first, bits 1-2: the separator) and the locale of numbers (bit 3: Turkish, else
// C), then a text in UTF-8, tried in every conversion. Checks that a text is read or refused with
// EDatabaseError, and that what reads as a value is shown as a text that reads back to that same
// value.
#include "DateFormat.h"
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "FuzzCheck.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

FieldDef field(FieldKind kind, const char* format = "") {
    FieldDef def;
    def.name = QStringLiteral("F");
    def.kind = kind;
    def.displayFormat = QLatin1String(format);
    return def;
}

std::optional<QVariant> tryRead(QVariant (*read)(const FieldDef&, const QString&),
                                const FieldDef& def, const QString& text) {
    try {
        return read(def, text);
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

// A typed value is shown as a text that types in as the same shown value: floats are shown with
// 15 significant digits, so it is the shown text, not the double, that comes back. (Near the
// largest double, 15 digits round up beyond it, and that text is refused as too large.) A whole
// number shown is the value rounded.
void checkTyped(const FieldDef& def, const QString& text) {
    const std::optional<QVariant> value = tryRead(fieldvalue::fromText, def, text);
    if (!value || value->isNull()) return;
    const QString shown = fieldvalue::displayText(def, *value);
    const std::optional<QVariant> again = tryRead(fieldvalue::fromText, def, shown);
    if (def.kind == FieldKind::Float && std::abs(value->toDouble()) > 1.797693134862315e308) return;
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(fieldvalue::displayText(def, *again) == shown);
    if (def.kind == FieldKind::Date) FUZZ_CHECK(*again == *value);
    if (!def.displayFormat.isEmpty()) {
        const double v = value->toDouble();
        FUZZ_CHECK(std::abs(again->toDouble() - v) <= std::max(0.5, std::abs(v) * 1e-15));
    }
}

// A value read from a file is written to a file as a text that reads back as the same value.
void checkPortable(const FieldDef& def, const QString& text) {
    const std::optional<QVariant> value = tryRead(fieldvalue::fromPortableText, def, text);
    if (!value || value->isNull()) return;
    const QString written = fieldvalue::portableText(def, *value);
    FUZZ_CHECK(tryRead(fieldvalue::fromPortableText, def, written) == value);
}

// A stored date the fast conversion shows is the date QDate reads, in the short format. (QDate
// also reads texts the conversion leaves as they are, such as "2001-02,28"; those are shown as
// stored.) The UTF-8 and UTF-16 forms of the conversion agree.
void checkStoredDate(const QString& iso) {
    char16_t shown[10];
    const bool ok = dateformat::isoToShort(reinterpret_cast<const char16_t*>(iso.utf16()),
                                           std::size_t(iso.size()), shown);
    if (ok) {
        const QDate date = fieldvalue::toDate(iso);
        FUZZ_CHECK(date.isValid());
        FUZZ_CHECK(QString(reinterpret_cast<const QChar*>(shown), 10) == dateformat::format(date));
    }
    const QByteArray utf8 = iso.toUtf8();
    char shown8[10];
    const bool ok8 = dateformat::isoToShort(utf8.constData(), std::size_t(utf8.size()), shown8);
    if (utf8.size() == iso.size()) {
        FUZZ_CHECK(ok8 == ok);
        if (ok)
            FUZZ_CHECK(QByteArray(shown8, 10) ==
                       QString(reinterpret_cast<const QChar*>(shown), 10).toUtf8());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char kSeparators[] = {'.', '/', '-', '.'};
    dateformat::ShortDate format;
    format.dayFirst = !(data[0] & 1);
    format.separator = QLatin1Char(kSeparators[(data[0] >> 1) & 3]);
    dateformat::setShortDate(format);
    QLocale::setDefault((data[0] & 8) ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale::c());
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const FieldDef plain = field(FieldKind::Float);
    const FieldDef whole = field(FieldKind::Float, "###########");
    const FieldDef date = field(FieldKind::Date);
    const FieldDef number = field(FieldKind::AutoInc);
    for (const FieldDef* def : {&plain, &whole, &date}) checkTyped(*def, text);
    for (const FieldDef* def : {&plain, &date, &number}) checkPortable(*def, text);

    // The format a locale's pattern gives has a separator of its own, and its pattern gives it
    // back.
    const dateformat::ShortDate fromLocale = dateformat::fromLocalePattern(text);
    FUZZ_CHECK(!fromLocale.separator.isLetterOrNumber() && !fromLocale.separator.isSpace());
    const dateformat::ShortDate again = dateformat::fromLocalePattern(fromLocale.pattern());
    FUZZ_CHECK(again.dayFirst == fromLocale.dayFirst && again.separator == fromLocale.separator);

    const QDate parsed = dateformat::parse(text);
    if (parsed.isValid()) FUZZ_CHECK(dateformat::parse(dateformat::format(parsed)) == parsed);
    checkStoredDate(text);

    // Values another tool stored as text are shown, whatever they hold.
    for (const FieldDef* def : {&plain, &whole, &date}) fieldvalue::displayText(*def, text);
    return 0;
}
