// The CSV import over arbitrary file contents. Input: one byte of flags (bit 0: code page 1254
// instead of UTF-8, bit 1: the crime table instead of the record table), then the file. Checks
// that a file is either read or refused with Error, that every value read is exported as a text
// that imports to the same value and that export writes without a fault, and that every record
// written back as a line reads the same.
#include "Csv.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "FieldValue.h"
#include "FuzzCheck.h"
#include "TableDefs.h"

#include <cstdint>

namespace {

// The record written as a line of a file reads back as the same values. A line of one empty
// value is an empty line, which the reader skips.
void checkLineReadsBack(const csv::Record& record) {
    if (record.cells.size() == 1 && record.cells[0].isEmpty()) return;
    QStringList values;
    for (const QByteArray& cell : record.cells) values << QString::fromLatin1(cell);
    csv::Reader reader(csv::line(values).toLatin1());
    csv::Record again;
    FUZZ_CHECK(reader.next(again));
    FUZZ_CHECK(again.cells == record.cells);
    FUZZ_CHECK(!reader.next(again));
}

void checkRow(const FieldDefs& fields, const Row& row) {
    FUZZ_CHECK(row.size() == fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (row[i].isNull()) continue;
        const QString text = fieldvalue::portableText(fields[i], row[i]);
        FUZZ_CHECK(fieldvalue::fromPortableText(fields[i], text) == row[i]);
        // Export writes every value that import stores as it is, without a fault.
        const csvexport::Text exported =
            csvexport::textOf(fields[i], row[i], textencoding::Encoding::Utf8, true);
        FUZZ_CHECK(exported.fault.isEmpty() && exported.text == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto encoding =
        (data[0] & 1) ? textencoding::Encoding::Cp1254 : textencoding::Encoding::Utf8;
    const FieldDefs& fields = (data[0] & 2) ? tables::crimeFields() : tables::recordFields();
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    try {
        csv::Reader reader(file);
        csv::Record record;
        while (reader.next(record)) checkLineReadsBack(record);
    } catch (const csv::SyntaxError& e) {
        FUZZ_CHECK(e.line >= 1 && e.cell >= 0);
    }

    try {
        CsvImport import(QStringLiteral("input.csv"), file, fields, encoding);
        import.readHeader();
        int lastLine = 0;
        import.forEachRow([&](int line, const Row& row) {
            FUZZ_CHECK(line > lastLine);
        lastLine = line;
        checkRow(fields, row);
    });
}
catch (const Error& e) {
    FUZZ_CHECK(e.message().startsWith(QLatin1String("input.csv:")));
}
return 0;
}
