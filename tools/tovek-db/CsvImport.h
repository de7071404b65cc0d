#pragma once

#include "Error.h"
#include "FieldDef.h"
#include "Row.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Reads the bytes of a CSV file (see Csv.cpp) into rows of a table, checking every value: a
// header line of field names, then one record per line in the locale-free texts of
// fieldvalue::portableText(). Every fault is thrown as Error with a message that names the
// file, the line where the record starts and the field. A file is read afresh, a piece at a
// time, by each step, so that what the import holds does not grow with the file.
struct CsvImportOptions {
    // A text longer than its field is cut to the field's size, and counted, not refused.
    bool truncate = false;
    // A file given as code page 1254 is read so even when it looks like UTF-8.
    bool force = false;
};

class CsvImport {
public:
    using Options = CsvImportOptions;

    // The file fileName; a UTF-8 byte order mark before the header is dropped. fields must
    // outlive the import.
    CsvImport(QString fileName, const FieldDefs& fields, textencoding::Encoding encoding,
              Options options = {});
    // The bytes data, as a file fileName (which only names it in messages) would hold them.
    CsvImport(QString fileName, QByteArray data, const FieldDefs& fields,
              textencoding::Encoding encoding, Options options = {});

    // Reads the header line: which field each column holds.
    void readHeader();

    // Reads every record after the header, calling sink with each (when given) in the file's
    // order; returns how many there are. An EDatabaseError from sink is thrown on as Error
    // naming the file and the line. Needs readHeader() first.
    qint64 forEachRow(const std::function<void(int line, const Row&)>& sink);

    // Per field, how many values the last forEachRow() cut to the field's size (--truncate).
    const std::vector<qint64>& cutValues() const { return m_cut; }

    // What keeps text from being a value of a file: a control character; empty when nothing
    // does. Export checks its values with it too.
    static QString controlCharacterFault(const QString& text);

    // The number of characters of text as a field's size counts them.
    static qsizetype characterCount(const QString& text);

private:
    // The file opened for a new reading, past a UTF-8 byte order mark that is dropped. Throws
    // Error when it cannot be read.
    std::unique_ptr<QIODevice> openData() const;
    // Decodes the bytes of one value into text; returns what is wrong with them (not the file's
    // encoding, a control character), or an empty text when nothing is.
    QString decodeValue(const QByteArray& bytes, QString* text) const;
    // Refuses a file given as code page 1254 that is valid UTF-8 holding letters beyond ASCII.
    void refuseUtf8LookAlike() const;
    int firstLineOf(std::size_t column, qint64 number) const;
    Error failure(int line, int column, const QString& message) const;
    Error unreadable(const QString& reason) const;

    QString m_fileName;
    QByteArray m_data;  // when the import reads bytes, not the file
    const FieldDefs& m_fields;
    bool m_fromFile;
    textencoding::Encoding m_encoding;
    Options m_options;
    std::vector<qint64> m_cut;
    std::vector<int> m_columns;  // per column of the file, the index of its field
};
