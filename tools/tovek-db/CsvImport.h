#pragma once

#include "Error.h"
#include "FieldDef.h"
#include "Store.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Reads the bytes of a CSV file (see Csv.cpp) into rows of a table, checking every value: a
// header line of field names, then one record per line in the locale-free texts of
// fieldvalue::portableText(). Every fault is thrown as Error with a message that names the
// file, the line where the record starts and the field.
class CsvImport {
public:
    // fileName only names the file in messages; a UTF-8 byte order mark before the header is
    // dropped. fields must outlive the import.
    CsvImport(QString fileName, QByteArray data, const FieldDefs& fields,
              textencoding::Encoding encoding);

    // Reads the header line: which field each column holds.
    void readHeader();

    // Reads every record after the header, calling sink with each (when given) in the file's
    // order; returns how many there are. An EDatabaseError from sink is thrown on as Error
    // naming the file and the line. Needs readHeader() first.
    qint64 forEachRow(const std::function<void(int line, const Row&)>& sink);

private:
    // Decodes the bytes of one value into text; returns what is wrong with them (not the file's
    // encoding, a control character), or an empty text when nothing is.
    QString decodeValue(const QByteArray& bytes, QString* text) const;
    Error failure(int line, int column, const QString& message) const;

    QString m_fileName;
    QByteArray m_data;
    const FieldDefs& m_fields;
    textencoding::Encoding m_encoding;
    std::vector<int> m_columns;  // per column of the file, the index of its field
};
