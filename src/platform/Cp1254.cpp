// Windows code page 1254 (Turkish). Bytes 0x00-0x7F are ASCII. 0x80-0x9F hold the Windows
// punctuation and a few Latin letters, with seven bytes left undefined; 0xA0-0xFF are Latin-1
// except six places that carry the Turkish letters Ğ İ Ş ğ ı ş instead of Ð Ý Þ ð ý þ.
// Every byte decodes to one character, so decoding never changes the length of a text.
#include "Cp1254.h"

#include <QHash>

#include <array>

namespace {

constexpr char16_t kUndefined = 0xFFFD;

// The characters of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    // 0x80
    0x20AC,
    kUndefined,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,  //
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    kUndefined,
    kUndefined,
    kUndefined,
    // 0x90
    kUndefined,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,  //
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    kUndefined,
    kUndefined,
    0x0178,
    // 0xA0
    0x00A0,
    0x00A1,
    0x00A2,
    0x00A3,
    0x00A4,
    0x00A5,
    0x00A6,
    0x00A7,  //
    0x00A8,
    0x00A9,
    0x00AA,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x00AF,
    // 0xB0
    0x00B0,
    0x00B1,
    0x00B2,
    0x00B3,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,  //
    0x00B8,
    0x00B9,
    0x00BA,
    0x00BB,
    0x00BC,
    0x00BD,
    0x00BE,
    0x00BF,
    // 0xC0
    0x00C0,
    0x00C1,
    0x00C2,
    0x00C3,
    0x00C4,
    0x00C5,
    0x00C6,
    0x00C7,  //
    0x00C8,
    0x00C9,
    0x00CA,
    0x00CB,
    0x00CC,
    0x00CD,
    0x00CE,
    0x00CF,
    // 0xD0: Ğ at 0xD0, İ at 0xDD, Ş at 0xDE
    0x011E,
    0x00D1,
    0x00D2,
    0x00D3,
    0x00D4,
    0x00D5,
    0x00D6,
    0x00D7,  //
    0x00D8,
    0x00D9,
    0x00DA,
    0x00DB,
    0x00DC,
    0x0130,
    0x015E,
    0x00DF,
    // 0xE0
    0x00E0,
    0x00E1,
    0x00E2,
    0x00E3,
    0x00E4,
    0x00E5,
    0x00E6,
    0x00E7,  //
    0x00E8,
    0x00E9,
    0x00EA,
    0x00EB,
    0x00EC,
    0x00ED,
    0x00EE,
    0x00EF,
    // 0xF0: ğ at 0xF0, ı at 0xFD, ş at 0xFE
    0x011F,
    0x00F1,
    0x00F2,
    0x00F3,
    0x00F4,
    0x00F5,
    0x00F6,
    0x00F7,  //
    0x00F8,
    0x00F9,
    0x00FA,
    0x00FB,
    0x00FC,
    0x0131,
    0x015F,
    0x00FF,
};

// Character -> byte for the characters of 0x80..0xFF.
const QHash<char16_t, char>& highBytes() {
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < int(kHigh.size()); ++i)
            if (kHigh[i] != kUndefined) h.insert(kHigh[i], char(0x80 + i));
        return h;
    }();
    return bytes;
}

// The byte of c, or -1 when the code page has none. Surrogates never have one.
int byteOf(char16_t c) {
    if (c < 0x80) return c;
    const auto& bytes = highBytes();
    const auto it = bytes.constFind(c);
    return it == bytes.constEnd() ? -1 : uchar(*it);
}

}  // namespace

namespace cp1254 {

QString decode(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return text;
}

bool canEncode(const QString& text) {
    for (const QChar c : text)
        if (byteOf(c.unicode()) < 0) return false;
    return true;
}

QByteArray encode(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character outside the code page: one '?' for both halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        const int b = byteOf(c.unicode());
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

}  // namespace cp1254
