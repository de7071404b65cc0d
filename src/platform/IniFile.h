#pragma once

#include "Error.h"

#include <QString>

// Raised when the file system refuses to write a profile file; the message names the file.
class EIniFileError : public Error {
public:
    using Error::Error;
};

// A profile (INI) file in code page 1254, read and written one key at a time, as the Windows
// profile functions do: sections and keys are matched without regard to case, lines the program
// does not touch are kept as they are, and the file is not held open between calls.
//
// Only a regular file of at most kMaxFileSize bytes is read; reading anything else (a FIFO, a
// device or a link to one, a larger file) gives the defaults, problem() says why, and a write
// refuses it.
class IniFile {
public:
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    // Cp1254: the Windows profile files. Utf8WhenValid: a file that is valid UTF-8 is read and
    // written as UTF-8 (a new or plain ASCII file is), any other in code page 1254; for files
    // that people edit by hand, such as the engine's configuration.
    enum class Encoding { Cp1254, Utf8WhenValid };

    explicit IniFile(QString path, Encoding encoding = Encoding::Cp1254)
        : m_path(std::move(path)), m_encoding(encoding) {}

    const QString& path() const { return m_path; }

    // Why the file cannot be read, naming it; empty when it can or does not exist.
    QString problem() const;

    // The value of key in section, or def when the file, the section or the key is missing.
    // Never fails. Values end at a NUL byte and are cut at 2047 characters.
    QString readString(const QString& section, const QString& key, const QString& def) const;

    // The value as an integer: decimal with an optional sign, or hexadecimal after "0x", "0X"
    // or "$". A missing key or a value of any other form gives def.
    int readInteger(const QString& section, const QString& key, int def) const;

    // Writes key=value into section, creating the file, the section or the key as needed and
    // replacing an existing value in place. The file is rewritten through a temporary file and a
    // rename, so a crash leaves the old or the new file. Throws EIniFileError naming the file
    // when it cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

private:
    QString m_path;
    Encoding m_encoding;
};
