// tovek-db query: the records of a table as the program shows them, one line each, in the same
// notation on every computer.
#include "Command.h"
#include "Database.h"
#include "DateFormat.h"
#include "FieldValue.h"
#include "Output.h"
#include "RecordStream.h"
#include "TableDefs.h"

#include <QLocale>

#include <charconv>
#include <string>

namespace {

// A display text on one line of the output: tabs and line breaks would split it.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// Appends the display text of a value stored as text that shows as its own bytes, as most do:
// a text of letters of one or two bytes in UTF-8 without control characters, or a date. False,
// with line as it was, for any other, which takes the long way.
bool appendPlain(const FieldDef& def, std::string_view utf8, std::string& line) {
    if (def.kind == FieldKind::Date) {
        char shown[10];
        if (!dateformat::isoToShort(utf8.data(), utf8.size(), shown)) return false;
        line.append(shown, 10);
        return true;
    }
    if (def.kind != FieldKind::String) return false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const uchar b = uchar(utf8[i]);
        if (b >= 0x20 && b < 0x80) continue;
        if (b < 0xC2 || b > 0xDF || i + 1 == utf8.size() || (uchar(utf8[i + 1]) & 0xC0) != 0x80)
            return false;
        ++i;
    }
    line.append(utf8);
    return true;
}

}  // namespace

int runQuery(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption filter = filterOption();
    const QCommandLineOption fieldsOption(
        QStringLiteral("fields"),
        QStringLiteral(
            "The fields to print, separated by commas (default: all, in the table's order)."),
        QStringLiteral("A,B,..."));
    const QCommandLineOption tableOption(
        QStringLiteral("table"),
        QStringLiteral("The table: %1 (the default) or %2.")
            .arg(QLatin1String(tables::kRecordTable), QLatin1String(tables::kCrimeTable)),
        QStringLiteral("NAME"), QLatin1String(tables::kRecordTable));
    const QCommandLineOption database = databaseOption();
    parser.addOption(filter);
    parser.addOption(fieldsOption);
    parser.addOption(tableOption);
    parser.addOption(database);
    if (!parseArguments(parser, *findCommand(QStringLiteral("query")), arguments, 0, 0)) return 0;
    database::readOnlyWhereUnwritable();

    // Whatever the locale: numbers with ".", dates as dd.MM.yyyy, the forms the program falls
    // back to where the locale has none of its own. A filter's constants are matched against
    // these texts, so a command line means the same everywhere.
    QLocale::setDefault(QLocale::c());
    dateformat::setShortDate(dateformat::ShortDate{});

    RecordStream records(parser.value(database), database::tableName(parser.value(tableOption)));
    std::vector<int> fields;
    if (parser.isSet(fieldsOption)) {
        for (const QString& name : parser.value(fieldsOption).split(QLatin1Char(',')))
            fields.push_back(records.fieldIndex(name.trimmed()));
    } else {
        for (std::size_t i = 0; i < records.fields().size(); ++i) fields.push_back(int(i));
    }
    if (parser.isSet(filter)) records.setFilter(parser.value(filter));
    records.open(/*oneRead=*/true);

    QStringList header;
    for (int f : fields) header << records.fields()[std::size_t(f)].name;
    output::line(header.join(QLatin1Char('\t')));
    std::string line;
    records.forEach(fields, [&](const RecordCursor& r) {
        line.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) line += '\t';
            const FieldDef& def = records.fields()[std::size_t(fields[i])];
            if (r.isText(int(i)) ? appendPlain(def, r.text(int(i)), line) : r.isNull(int(i)))
                continue;
            const QVariant value = r.value(int(i));
            if (def.kind == FieldKind::AutoInc && value.typeId() == QMetaType::LongLong) {
                // A record number, as shown.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, value.toLongLong());
                line.append(digits, end.ptr);
            } else {
                line += oneLine(fieldvalue::displayText(def, value)).toStdString();
            }
        }
        line += '\n';
        output::write(line);
        return true;
    });
    return 0;
}
