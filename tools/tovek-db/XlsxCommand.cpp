// tovek-db export-xlsx: a table as a spreadsheet, for the office programs clerks open exports
// in, written by libxlsxwriter. Every cell has the kind of its field: text fields are text cells
// (a register number "0427" stays "0427", where a spreadsheet reading CSV would make it 427),
// dates are date cells shown dd.mm.yyyy, numbers are numbers. The field names are a bold header
// row that stays in view, and each column is as wide as its content.
#include "Command.h"
#include "Database.h"
#include "FieldValue.h"
#include "Output.h"
#include "Progress.h"
#include "RecordStream.h"
#include "Staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The widest column a spreadsheet is given, in characters.
constexpr int kMaxColumnWidth = 60;

// Closes the workbook at the end of every way out; a workbook that was not finished is written
// under its temporary name only, which is then removed.
class Workbook {
public:
    // Rows go to a temporary file beside the workbook as they are written, so that the memory
    // stays the same whatever the number of records; a large /tmp in memory would not.
    explicit Workbook(const QString& path)
        : m_path(path), m_folder(QFile::encodeName(QFileInfo(path).absolutePath())) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_folder.data();
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book) throw Error(QStringLiteral("cannot create %1").arg(path));
    }
    ~Workbook() {
        if (m_book) workbook_close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    // Writes the file; throws Error naming it and the reason when it cannot be written.
    void close() {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            throw Error(QStringLiteral("cannot write %1: %2")
                            .arg(m_path, QString::fromUtf8(lxw_strerror(error))));
    }

private:
    QString m_path;
    QByteArray m_folder;  // where the rows wait
    lxw_workbook* m_book = nullptr;
};

// A worksheet's rows, less the header row.
constexpr qint64 kMostRecords = 1048575;

// records: how many there are, 0 where that is not known.
Error tooManyRecords(qint64 records) {
    const QString how = records > 0 ? QStringLiteral("%1 records are").arg(records)
                                    : QStringLiteral("the records are");
    return Error(QStringLiteral("%1 more than a worksheet holds (%2, besides the header row); "
                                "nothing was exported: choose fewer with --filter, or use "
                                "export-csv")
                     .arg(how)
                     .arg(kMostRecords));
}

void check(lxw_error error, qint64 record) {
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("record %1: %2; nothing was exported")
                        .arg(record)
                        .arg(QString::fromUtf8(lxw_strerror(error))));
}

}  // namespace

int runExportXlsx(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption filter = filterOption();
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption quiet = quietOption();
    parser.addOption(filter);
    parser.addOption(database);
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("TABLE"),
                                 QStringLiteral("TakipData.DB or SucData.db."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The .xlsx file."));
    if (!parseArguments(parser, *findCommand(QStringLiteral("export-xlsx")), arguments, 2, 2))
        return 0;

    const QString tableName = database::tableName(parser.positionalArguments().at(0));
    const QString target = QFileInfo(parser.positionalArguments().at(1)).absoluteFilePath();
    RecordStream records(parser.value(database), tableName);
    if (parser.isSet(filter)) records.setFilter(parser.value(filter));
    records.open();
    // Refused before anything is written where the count is known; otherwise at the record
    // beyond.
    const qint64 known = records.knownCount();
    if (known > kMostRecords) throw tooManyRecords(known);

    // libxlsxwriter writes numbers with the C library's printf, which follows the locale: in the
    // Turkish one "0,7" would make the file unreadable. The file's notation is the C one.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    const auto restore = qScopeGuard([&numeric] { std::setlocale(LC_NUMERIC, numeric.c_str()); });

    // Written under a temporary name beside the file, which it replaces only when whole.
    const QString temporary = staging::temporarySibling(target, QStringLiteral("export"));
    qint64 count = 0;
    Progress progress(parser.isSet(quiet));
    try {
        Workbook book(temporary);
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Kayitlar");
        lxw_format* header = workbook_add_format(book.get());
        format_set_bold(header);
        lxw_format* text = workbook_add_format(book.get());
        format_set_num_format(text, "@");
        lxw_format* date = workbook_add_format(book.get());
        format_set_num_format(date, "dd.mm.yyyy");

        const FieldDefs& fields = records.fields();
        std::vector<int> widths(fields.size());
        std::vector<int> all;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const QByteArray name = fields[c].name.toUtf8();
            check(worksheet_write_string(sheet, 0, lxw_col_t(c), name.constData(), header), 0);
            widths[c] = int(fields[c].name.size());
            all.push_back(int(c));
        }
        worksheet_freeze_panes(sheet, 1, 0);

        progress.begin(QStringLiteral("exporting"), known);
        records.forEach(all, [&](const RecordCursor& r) {
            if (count == kMostRecords) throw tooManyRecords(0);
            progress.advance(count++);
            const lxw_row_t row = lxw_row_t(count);
            for (std::size_t c = 0; c < fields.size(); ++c) {
                const FieldDef& def = fields[c];
                const QVariant stored = r.value(int(c));
                if (stored.isNull()) continue;
                const lxw_col_t col = lxw_col_t(c);
                bool number = false;
                const double value = fieldvalue::toFloat(stored, &number);
                const QDate day = fieldvalue::toDate(stored);
                if ((def.kind == FieldKind::Float || def.kind == FieldKind::AutoInc) && number) {
                    check(worksheet_write_number(sheet, row, col, value, nullptr), count);
                } else if (def.kind == FieldKind::Date && day.isValid()) {
                    lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0};
                    check(worksheet_write_datetime(sheet, row, col, &when, date), count);
                } else {
                    // Text, and what another tool stored that does not fit its field's kind.
                    const QByteArray utf8 = fieldvalue::portableText(def, stored).toUtf8();
                    check(worksheet_write_string(sheet, row, col, utf8.constData(), text), count);
                }
                widths[c] = std::max(widths[c], int(fieldvalue::displayText(def, stored).size()));
            }
            return true;
        });
        for (std::size_t c = 0; c < fields.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                 std::min(widths[c], kMaxColumnWidth) + 2, nullptr);
        progress.note(QStringLiteral("saving"));
        book.close();
        staging::sync(temporary);
        if (!QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner))
            throw Error(QStringLiteral("cannot make %1 private").arg(temporary));
        // One step: an existing file is replaced whole or not at all.
        if (::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(target).constData()) != 0)
            throw Error(QStringLiteral("cannot move %1 to %2").arg(temporary, target));
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    output::line(
        QStringLiteral("exported %1 records of %2 to %3").arg(count).arg(tableName, target));
    return 0;
}
