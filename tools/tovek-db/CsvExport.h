#pragma once

#include "FieldDef.h"
#include "TextEncoding.h"

#include <QString>
#include <QVariant>

// How a stored value is written to a CSV file so that import-csv gives it back unchanged.
namespace csvexport {

// The text of a stored value in a file, or what keeps it from one: a value that the program
// itself cannot store (written by another tool) has no text that imports as the same value.
struct Text {
    QString text;   // the value's text; with a fault, the nearest text that imports
    QString fault;  // empty when text imports as the stored value
};

Text textOf(const FieldDef& def, const QVariant& stored, textencoding::Encoding encoding);

}  // namespace csvexport
