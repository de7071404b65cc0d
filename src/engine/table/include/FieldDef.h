#pragma once

#include <QString>

#include <vector>

// The kinds of field the program uses, and the stored kinds a table file may hold.
enum class FieldKind {
    String,   // text of at most size characters
    Float,    // 8-byte floating-point number
    Date,     // calendar date
    AutoInc,  // whole number the stored table assigns at the first post
    // Stored kinds that are compatible with the ones above.
    Integer,
    Currency,
    DateTime,
    Time,
    Unknown,
};

// The kind's name as the engine's messages spell it ("String", "Float", ...).
QString fieldKindName(FieldKind kind);

// What a field is: name, kind and the properties bound controls and reports read. A plain value:
// copies may go to any thread.
struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::String;
    int size = 0;            // characters, for String; 0 otherwise
    QString displayFormat;   // "###########" or empty
    QString editMask;        // "!99/99/0000;1;_" or empty
    int displayWidth = 0;    // characters a grid column shows; 0 takes the kind's default
    bool searchKey = false;  // kept with a folded, case-free key in the stored table
};

using FieldDefs = std::vector<FieldDef>;
