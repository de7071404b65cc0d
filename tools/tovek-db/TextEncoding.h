#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The encodings of the files the tool reads and writes: UTF-8, and the Turkish code page 1254
// of files from older programs.
namespace textencoding {

enum class Encoding { Utf8, Cp1254 };

// The encoding a command line names: "utf-8" (or "utf8"), "cp1254" (or "windows-1254"), in
// any case; std::nullopt for any other name.
std::optional<Encoding> named(const QString& name);

// Decodes bytes into text; false when they are not valid UTF-8 (every byte is valid in 1254).
bool decode(const QByteArray& bytes, Encoding encoding, QString* text);

// Whether every character of text has a byte sequence in the encoding.
bool canEncode(const QString& text, Encoding encoding);

QByteArray encode(const QString& text, Encoding encoding);

}  // namespace textencoding
