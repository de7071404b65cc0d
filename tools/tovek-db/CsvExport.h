#pragma once

#include "FieldDef.h"
#include "TextEncoding.h"

#include <QString>
#include <QVariant>

#include <string_view>

struct sqlite3;

// How a stored value is written to a CSV file so that import-csv gives it back unchanged.
namespace csvexport {

// The text of a stored value in a file, or what keeps it from one: a value that the program
// itself cannot store (written by another tool) has no text that imports as the same value.
struct Text {
    QString text;   // the value's text; with a fault, the nearest text that imports
    QString fault;  // empty when text imports as the stored value
};

// replacementIsStored: a U+FFFD in the text is a character the file holds, not the engine's
// stand-in for bytes that are not valid UTF-8 (see StoredBytes).
Text textOf(const FieldDef& def, const QVariant& stored, textencoding::Encoding encoding,
            bool replacementIsStored = false);

// The cell of a stored text (UTF-8) that is, as most are, its own text in a file, appended to
// line in the encoding: a text of its field's size without control characters, or a date
// "YYYY-MM-DD". False, with line as it was, for any other: textOf() tells what it needs.
bool appendPlain(const FieldDef& def, std::string_view utf8, textencoding::Encoding encoding,
                 QByteArray& line);

// The engine reads text that is not valid UTF-8 with U+FFFD in place of the bytes at fault. Tells
// those from a U+FFFD the text really holds by asking the table file for the text's own bytes.
class StoredBytes {
public:
    explicit StoredBytes(QString path) : m_path(std::move(path)) {}
    ~StoredBytes();
    StoredBytes(const StoredBytes&) = delete;
    StoredBytes& operator=(const StoredBytes&) = delete;

    // Whether a record of the file holds text, as valid UTF-8, in the field.
    bool holds(const QString& field, const QString& text);

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

}  // namespace csvexport
