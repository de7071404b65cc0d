#pragma once

#include "FieldDef.h"

#include <QString>

#include <optional>
#include <string>

// A filter expression of the form [Field]='constant'. Two single quotes inside the constant
// stand for one. A constant of two or more characters ending in "*" matches every value that
// begins with the text before the "*"; any other constant, "*" alone included, matches the
// value exactly. The expression is evaluated by the engine itself; its text never becomes SQL.
struct Filter {
    int field = -1;    // index into the table's fields
    QString constant;  // without quotes, with the prefix "*" removed
    bool prefix = false;
    QString foldedConstant;  // the constant folded the Turkish way, for ignoreCase
    std::string constantUtf8;
    std::string foldedUtf8;

    // Parses text against the fields. Empty text (or only blanks) gives std::nullopt: no
    // condition. Throws EDatabaseError, prefixed with component, when the text does not parse
    // or names an unknown field.
    static std::optional<Filter> parse(const QString& text, const FieldDefs& fields,
                                       const QString& component);

    // Whether a value shown as displayText passes; with ignoreCase both sides are folded the
    // Turkish way.
    bool matches(const QString& displayText, bool ignoreCase) const;

    // The same for a display text in UTF-8; scratch is working space kept between calls.
    bool matchesUtf8(const char* text, std::size_t size, bool ignoreCase,
                     std::string& scratch) const;
};
