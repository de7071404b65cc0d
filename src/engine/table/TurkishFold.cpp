// The folding is a fixed table of pairs. fold() applies it per character. foldSqlExpression()
// applies the pairs beyond ASCII as nested replace() calls, the Turkish I pair first, and
// leaves the rest of A-Z to lower(), which in SQLite folds ASCII letters only; no pair sees the
// result of an earlier one, so both give the same text. (Nesting a replace() per letter would
// overflow SQLite's parser stack.)
#include "TurkishFold.h"

#include <array>
#include <utility>

namespace turkish {
namespace {

struct Pair {
    char16_t capital;
    char16_t small;
};

// Every capital appears once; no small letter is also a capital.
constexpr std::array<Pair, 35> kPairs = [] {
    std::array<Pair, 35> pairs{};
    std::size_t n = 0;
    pairs[n++] = {u'I', u'\u0131'};  // I -> ı
    pairs[n++] = {u'\u0130', u'i'};  // İ -> i
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        if (c != u'I') pairs[n++] = {c, char16_t(c + 32)};
    pairs[n++] = {u'\u00C7', u'\u00E7'};  // Ç ç
    pairs[n++] = {u'\u011E', u'\u011F'};  // Ğ ğ
    pairs[n++] = {u'\u00D6', u'\u00F6'};  // Ö ö
    pairs[n++] = {u'\u015E', u'\u015F'};  // Ş ş
    pairs[n++] = {u'\u00DC', u'\u00FC'};  // Ü ü
    pairs[n++] = {u'\u00C2', u'\u00E2'};  // Â â
    pairs[n++] = {u'\u00CE', u'\u00EE'};  // Î î
    pairs[n++] = {u'\u00DB', u'\u00FB'};  // Û û
    return pairs;
}();

char16_t foldChar(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c == u'I' ? u'\u0131' : char16_t(c + 32);
    if (c < 0x80) return c;
    for (const Pair& p : kPairs)
        if (p.capital == c) return p.small;
    return c;
}

}  // namespace

QString fold(const QString& text) {
    QString out = text;
    for (QChar& c : out) c = QChar(foldChar(c.unicode()));
    return out;
}

void foldUtf8(const char* text, std::size_t size, std::string& out) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == 'I')
                out += "\xC4\xB1";  // ı
            else
                out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            continue;
        }
        // The capitals of the table are two-byte sequences starting with C3, C4 or C5.
        if (i + 1 < size && (c == 0xC3 || c == 0xC4 || c == 0xC5)) {
            const char16_t code =
                char16_t(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            const char16_t small = foldChar(code);
            if (small != code) {
                if (small < 0x80) {
                    out += char(small);
                } else {
                    out += char(0xC0 | (small >> 6));
                    out += char(0x80 | (small & 0x3F));
                }
                ++i;
                continue;
            }
        }
        out += char(c);
    }
}

QString foldSqlExpression(const QString& column) {
    QString expr = QLatin1Char('"') + column + QLatin1Char('"');
    for (const Pair& p : kPairs) {
        const bool asciiLetter = p.capital >= u'A' && p.capital <= u'Z' && p.capital != u'I';
        if (!asciiLetter)
            expr = QStringLiteral("replace(%1,'%2','%3')")
                       .arg(expr, QString(QChar(p.capital)), QString(QChar(p.small)));
    }
    return QStringLiteral("lower(%1)").arg(expr);
}

// The server's lower() in the "C" collation folds ASCII letters only, as SQLite's does; one
// translate() maps the other pairs at once.
QString foldServerSqlExpression(const QString& column) {
    QString capitals, smalls;
    for (const Pair& p : kPairs) {
        const bool asciiLetter = p.capital >= u'A' && p.capital <= u'Z' && p.capital != u'I';
        if (asciiLetter) continue;
        capitals += QChar(p.capital);
        smalls += QChar(p.small);
    }
    return QStringLiteral("lower(translate(\"%1\", '%2', '%3') COLLATE \"C\")")
        .arg(column, capitals, smalls);
}

}  // namespace turkish
