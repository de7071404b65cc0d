#pragma once

#include <QString>

#include <vector>

class ReportDataSource;

// An expression of a report element, parsed once: terms joined by "+" into one text. A term is
// a literal in single quotes (two quotes stand for one), a field as [Name] or Name, COUNT (the
// detail bands printed so far in this composition, this one included) or PageNumber (the
// current page). Numbers print as plain digits. Names of functions ignore case.
class ReportExpression {
public:
    // Throws Error "Invalid expression ..." for text that is no such expression.
    static ReportExpression parse(const QString& text);

    // Resolves the fields against source; throws Error "Field '...' not found" for a field it
    // lacks (also when source is nullptr).
    void bind(const ReportDataSource* source);

    // The value at a print: count and page as described above; fields from the current record
    // of the source given to bind().
    QString evaluate(int count, int page) const;

    // Whether the value is a number or a date: every term is COUNT, PageNumber or a field of
    // numbers or dates. A literal makes it text. Known once bound.
    bool isNumberOrDate() const { return m_numberOrDate; }

private:
    struct Term {
        enum class Kind { Literal, Field, Count, PageNumber } kind = Kind::Literal;
        QString text;  // the literal, or the field's name
        int field = -1;
    };

    std::vector<Term> m_terms;
    const ReportDataSource* m_source = nullptr;
    bool m_numberOrDate = false;
};
