// The filter parser and matcher. Input: one byte of flags (bit 0: ignore case), then the filter
// text and, after a zero byte, the display text of a value, both UTF-8. Checks that a filter
// either parses or is refused with EDatabaseError, that the QString and the UTF-8 matchers agree,
// and that the filter written for a value matches that value.
#include "EDatabaseError.h"
#include "Filter.h"
#include "FuzzCheck.h"
#include "TableDefs.h"

#include <cstdint>
#include <string>

namespace {

void checkMatchersAgree(const Filter& filter, const QString& value, bool ignoreCase) {
    const QByteArray utf8 = value.toUtf8();
    std::string scratch;
    FUZZ_CHECK(filter.matches(value, ignoreCase) ==
               filter.matchesUtf8(utf8.constData(), std::size_t(utf8.size()), ignoreCase, scratch));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool ignoreCase = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype zero = rest.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? rest : rest.left(zero));
    const QString value = zero < 0 ? QString() : QString::fromUtf8(rest.mid(zero + 1));
    const FieldDefs& fields = tables::recordFields();

    try {
        if (const std::optional<Filter> f = Filter::parse(text, fields, QStringLiteral("Table1"))) {
            FUZZ_CHECK(f->field >= 0 && std::size_t(f->field) < fields.size());
            checkMatchersAgree(*f, value, ignoreCase);
            checkMatchersAgree(*f, text, ignoreCase);
        }
    } catch (const EDatabaseError&) {
    }

    // The constant written with its quotes doubled: it parses and matches the value itself.
    const QString quoted = QStringLiteral("[Soyadi]='%1'").arg(QString(value).replace('\'', "''"));
    const std::optional<Filter> own = Filter::parse(quoted, fields, QStringLiteral("Table1"));
    FUZZ_CHECK(own.has_value());
    FUZZ_CHECK(own->matches(value, false));
    FUZZ_CHECK(own->matches(value, true));
    checkMatchersAgree(*own, value, ignoreCase);
    return 0;
}
