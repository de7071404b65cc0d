/*
 * Maps a command line's encoding name to one of two encodings and converts text either way,
 * handing code page 1254 to cp1254 and UTF-8 to Qt.
 */
#include "TextEncoding.h"

#include "Cp1254.h"

#include <QStringDecoder>

namespace textencoding {

std::optional<Encoding> named(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8")) return Encoding::Utf8;
    if (n == QLatin1String("cp1254") || n == QLatin1String("windows-1254")) return Encoding::Cp1254;
    return std::nullopt;
}

bool decode(const QByteArray& bytes, Encoding encoding, QString* text) {
    if (encoding == Encoding::Cp1254) {
        *text = cp1254::decode(bytes);
        return true;
    }
    // Each value is decoded on its own: a byte order mark inside it is a character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    *text = decoder.decode(bytes);
    // Asked only after the assignment above, which runs the conversion. Stateless makes a sequence
    // cut off at the end an error too. On false, *text has already been overwritten.
    return !decoder.hasError();
}

bool canEncode(const QString& text, Encoding encoding) {
    if (encoding == Encoding::Cp1254) return cp1254::canEncode(text);
    // Lone surrogates have no UTF-8 form.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high half followed by a low one is skipped as a pair: D83D DE00 passes, DE00 D83D
        // fails at its first unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// Has no way to report a character the encoding lacks; canEncode tells that beforehand.
QByteArray encode(const QString& text, Encoding encoding) {
    return encoding == Encoding::Cp1254 ? cp1254::encode(text) : text.toUtf8();
}

}  // namespace textencoding
