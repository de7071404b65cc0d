#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <vector>

// Comma-separated values as the tool reads and writes them (see Csv.cpp for the format).
namespace csv {

// One record as read: its values, still encoded, and the line of the file where it starts.
struct Record {
    int line = 0;  // 1-based physical line
    std::vector<QByteArray> cells;
};

// A file that is not well-formed CSV: the line where the broken record starts, the 0-based
// position of the value at fault in it, and what is wrong.
struct SyntaxError {
    int line = 0;
    int cell = 0;
    QString message;
};

// A file that could not be read: the device's reason.
struct ReadError {
    QString message;
};

// Reads records one by one from the bytes of a file, a piece at a time from a device, so that
// what it holds does not grow with the file. The separators and quotes are ASCII, so the bytes
// may be in any encoding that keeps ASCII as it is (UTF-8, code page 1254).
class Reader {
public:
    explicit Reader(QByteArray data) : m_buffer(std::move(data)) {}
    // Reads device from where it stands, piece bytes at a time; it must outlive the reader.
    explicit Reader(QIODevice& device, qsizetype piece = 1 << 20)
        : m_device(&device), m_piece(piece) {}

    // Reads the next record into record; false at the end of the data. Throws SyntaxError, and
    // ReadError when the device fails.
    bool next(Record& record);

private:
    // The byte at the reading position, reading on from the device when the buffer is through;
    // -1 at the end of the data.
    int peek() {
        if (m_pos >= m_buffer.size() && !fill()) return -1;
        return uchar(m_buffer[m_pos]);
    }
    // Replaces the buffer, which is through, with the next piece of the device; false at its end.
    bool fill();
    void endOfLine();

    QIODevice* m_device = nullptr;
    qsizetype m_piece = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// A value as a file holds it: in double quotes, with its quotes doubled, when it contains a
// comma, a quote, CR or LF; as it is otherwise.
QString quoted(const QString& value);

// One record as a line of a file, ending in CR LF.
QString line(const QStringList& values);

}  // namespace csv
