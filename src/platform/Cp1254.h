#pragma once

#include <QByteArray>
#include <QString>

// The Windows Turkish code page 1254, which the register's older files and the settings file use.
namespace cp1254 {

// Decodes bytes of code page 1254. The seven bytes the code page leaves undefined (0x81, 0x8D,
// 0x8E, 0x8F, 0x90, 0x9D, 0x9E) decode to U+FFFD.
QString decode(const QByteArray& bytes);

// True when every character of text has a byte in code page 1254.
bool canEncode(const QString& text);

// Encodes text; a character without a byte in the code page becomes '?'.
QByteArray encode(const QString& text);

}  // namespace cp1254
