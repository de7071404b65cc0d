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
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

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
};
