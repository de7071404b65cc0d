#pragma once

#include "Primitive.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class ReportLayout;

// A PDF file of report pages, written as they come: each page goes out, compressed, before the
// next one is taken, and the fonts follow the last page, each embedded whole once. Text is drawn
// with the glyphs of the report's fonts at their advance widths (report text is neither kerned
// nor shaped beyond one glyph per character), lines and rectangles as the painter back end
// draws them. Made and used on one thread.
class PdfFile {
public:
    // Writes to out, which stays open until finish(); pages of the layout's paper, its title.
    PdfFile(QIODevice& out, const ReportLayout& layout);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Adds a page drawing primitives (in mm); throws Error when the output fails.
    void addPage(const std::vector<Primitive>& primitives);
    // Writes the fonts, the page list and the index; throws Error when the output fails.
    void finish();

    int pageCount() const { return int(m_pages.size()); }

private:
    struct Face;

    int allocate();
    void beginObject(int id);
    void write(const QByteArray& bytes);
    void writeStream(int id, const QByteArray& dictionary, const QByteArray& data);
    void flush();
    void text(const Primitive& p, QByteArray& out);
    void pen(double width, LineStyle style, QByteArray& out);
    void writeFont(const Face& face);

    QIODevice& m_out;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;  // by object number; 0 is not used
    std::vector<int> m_pages;
    double m_width;   // points
    double m_height;  // points
    QString m_title;
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<int> m_faceOf;     // by the layout's font
    std::vector<double> m_sizeOf;  // points, by the layout's font
    int m_resources;
    // What the page being drawn has set.
    int m_font = -1;
    double m_penWidth = -1;
    LineStyle m_penStyle = LineStyle::Solid;
};
