/*
 * Turns an expression's text into a list of terms and later joins their values into one string.
 * parse() scans left to right, wanting a term and then either the end or a plus sign, and throws
 * at the first mismatch. bind() has to run before fields can give values: it keeps the source and
 * each field's index, which evaluate() then uses without looking names up again.
 */
#include "ReportExpression.h"

#include "Error.h"
#include "ReportDataSource.h"

namespace {

Error invalid(const QString& text, const QString& why) {
    return Error(QStringLiteral("Invalid expression \"%1\": %2").arg(text, why));
}

}  // namespace

ReportExpression ReportExpression::parse(const QString& text) {
    ReportExpression e;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipSpaces = [&] {
        while (i < n && text[i].isSpace()) ++i;
    };
    for (;;) {
        skipSpaces();
        // Reached for an empty text and also after a trailing plus sign, as in 'A' +.
        if (i >= n) throw invalid(text, QStringLiteral("a term is missing"));
        Term term;
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n) throw invalid(text, QStringLiteral("a quote is not closed"));
                if (text[i] == QLatin1Char('\'')) {
                    // A doubled quote is tested before a closing one, so 'it''s' gives it's and
                    // '''' gives a single quote.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                        term.text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                term.text += text[i++];
            }
        } else if (c == QLatin1Char('[')) {
            // The first closing bracket ends the name, so it may hold spaces or a plus sign but no
            // closing bracket. [Count] stays a field, while a bare Count becomes the function.
            const qsizetype end = text.indexOf(QLatin1Char(']'), i);
            if (end < 0) throw invalid(text, QStringLiteral("a bracket is not closed"));
            term.kind = Term::Kind::Field;
            term.text = text.mid(i + 1, end - i - 1).trimmed();
            if (term.text.isEmpty()) throw invalid(text, QStringLiteral("a field has no name"));
            i = end + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_'))) ++i;
            term.text = text.mid(start, i - start);
            if (term.text.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0)
                term.kind = Term::Kind::Count;
            else if (term.text.compare(QLatin1String("PageNumber"), Qt::CaseInsensitive) == 0)
                term.kind = Term::Kind::PageNumber;
            else
                term.kind = Term::Kind::Field;
        } else {
            throw invalid(text, QStringLiteral("unexpected '%1'").arg(c));
        }
        e.m_terms.push_back(term);
        skipSpaces();
        if (i >= n) break;
        if (text[i] != QLatin1Char('+'))
            throw invalid(text, QStringLiteral("'+' expected before '%1'").arg(text.mid(i)));
        ++i;
    }
    return e;
}

void ReportExpression::bind(const ReportDataSource* source) {
    m_source = source;
    // Starts true and is only cleared below, so COUNT + PageNumber stays a number, while one
    // literal, even an empty one, makes the value text.
    m_numberOrDate = true;
    for (Term& t : m_terms) {
        if (t.kind == Term::Kind::Literal) m_numberOrDate = false;
        if (t.kind != Term::Kind::Field) continue;
        t.field = source ? source->fieldIndex(t.text) : -1;
        // With a null source the first field throws here, before source is dereferenced below; an
        // expression without fields binds to nullptr without error.
        if (t.field < 0) throw Error(QStringLiteral("Field '%1' not found").arg(t.text));
        if (!source->isNumberOrDate(t.field)) m_numberOrDate = false;
    }
}

QString ReportExpression::evaluate(int count, int page) const {
    QString result;
    for (const Term& t : m_terms) {
        switch (t.kind) {
            case Term::Kind::Literal:
                result += t.text;
                break;
            case Term::Kind::Field:
                // Until bind() has set a source, fields add nothing.
                if (m_source) result += m_source->fieldText(t.field);
                break;
            case Term::Kind::Count:
                result += QString::number(count);
                break;
            case Term::Kind::PageNumber:
                result += QString::number(page);
                break;
        }
    }
    return result;
}
