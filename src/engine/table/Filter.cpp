// Grammar, blanks allowed between the parts:  '[' name ']' '=' "'" { char | "''" } "'"
#include "Filter.h"

#include "EDatabaseError.h"
#include "TurkishFold.h"

// One cursor, i, moves from left to right and each step refuses what does not fit. The forms that
// matches and matchesUtf8 compare with are computed once at the end, so testing a value never
// folds the constant again.
std::optional<Filter> Filter::parse(const QString& text, const FieldDefs& fields,
                                    const QString& component) {
    const auto refuse = [&](const QString& why) {
        return EDatabaseError::about(
            component, QStringLiteral("Filter expression \"%1\" is not valid: %2").arg(text, why));
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text[i].isSpace()) ++i;
    };
    skipBlanks();
    if (i == n) return std::nullopt;

    if (text[i] != QLatin1Char('['))
        throw refuse(QStringLiteral("expected a field name in brackets"));
    const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
    if (close < 0) throw refuse(QStringLiteral("missing ']'"));
    const QString name = text.mid(i + 1, close - i - 1).trimmed();
    Filter f;
    // The loop runs on after a hit, so of two names that differ only in case the later one is
    // taken. The -1 that field starts with marks an unknown name.
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k].name.compare(name, Qt::CaseInsensitive) == 0) f.field = int(k);
    if (f.field < 0)
        throw EDatabaseError::about(component, QStringLiteral("Field '%1' not found").arg(name));
    i = close + 1;
    skipBlanks();
    if (i == n || text[i] != QLatin1Char('=')) throw refuse(QStringLiteral("expected '='"));
    ++i;
    skipBlanks();
    if (i == n || text[i] != QLatin1Char('\''))
        throw refuse(QStringLiteral("expected a constant in single quotes"));
    ++i;
    QString constant;
    bool closed = false;
    while (i < n) {
        if (text[i] == QLatin1Char('\'')) {
            // A doubled quote has to be recognised before a closing one: 'O''Neil' gives O'Neil,
            // where stopping at the second quote would leave Neil' as stray text.
            if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                constant += QLatin1Char('\'');
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        constant += text[i++];
    }
    if (!closed) throw refuse(QStringLiteral("the constant has no closing quote"));
    skipBlanks();
    if (i != n) throw refuse(QStringLiteral("unexpected text after the constant"));

    // The size is taken after quotes are undoubled, and one star at most is removed: A** becomes
    // the prefix A*.
    if (constant.size() >= 2 && constant.endsWith(QLatin1Char('*'))) {
        constant.chop(1);
        f.prefix = true;
    }
    f.constant = constant;
    f.foldedConstant = turkish::fold(constant);
    f.constantUtf8 = constant.toStdString();
    f.foldedUtf8 = f.foldedConstant.toStdString();
    return f;
}

bool Filter::matches(const QString& displayText, bool ignoreCase) const {
    if (!ignoreCase) return prefix ? displayText.startsWith(constant) : displayText == constant;
    const QString value = turkish::fold(displayText);
    return prefix ? value.startsWith(foldedConstant) : value == foldedConstant;
}

// With ignoreCase the compared view points into scratch, which is cleared first, so nothing of the
// previous value remains.
bool Filter::matchesUtf8(const char* text, std::size_t size, bool ignoreCase,
                         std::string& scratch) const {
    std::string_view value(text, size);
    const std::string& key = ignoreCase ? foldedUtf8 : constantUtf8;
    if (ignoreCase) {
        scratch.clear();
        turkish::foldUtf8(text, size, scratch);
        value = scratch;
    }
    // substr stops at the end of the value, so a value shorter than the key compares unequal
    // instead of being read past its end.
    return prefix ? value.substr(0, key.size()) == key : value == key;
}
