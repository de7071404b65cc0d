// The file is PDF 1.4: a catalog, the page list, an information dictionary, per page one page
// object and its content stream (Flate), per font face a Type 0 font with Identity-H encoding
// over a CIDFontType2 whose glyph ids are the embedded TrueType font's, with the widths of the
// glyphs used and a ToUnicode map so that the text can be searched and copied. Coordinates are
// points from the paper's bottom-left corner; millimetres from its top-left become them here.
#include "PdfFile.h"

#include "Error.h"
#include "ReportLayout.h"

#include <QHash>
#include <QIODevice>
#include <QRawFont>

#include <zlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <map>

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// write() gathers this much before the device is called.
constexpr qsizetype kFlushBytes = 1 << 20;
constexpr int kCompression = 1;  // zlib's fastest: the pages are many and alike
constexpr int kDirect = 0x250;   // characters looked up directly: Latin, every Turkish letter

// The TrueType tables a viewer may need to draw the glyphs, in the order of their tags.
const char* const kTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                               "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};

// A number with up to three decimals (a thousandth of a point is far below what shows).
void appendNumber(QByteArray& out, double value) {
    // Works in whole thousandths, so no exponent can appear, which PDF does not allow. 12.5
    // becomes 12500 and prints as "12.5"; -0.0004 rounds to 0 and prints without a sign.
    long long n = std::llround(value * 1000);
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n / 1000).ptr;
    out.append(digits, end - digits);
    int rest = int(n % 1000);
    if (rest == 0) return;
    out += '.';
    // Stops when nothing is left, which drops trailing zeros but keeps leading ones: a rest of 50
    // gives "05".
    for (int unit = 100; rest != 0; unit /= 10) {
        out += char('0' + rest / unit);
        rest %= unit;
    }
}

// Four digits are one two-byte code: a glyph id in a page's text, or a UTF-16 unit in a title or
// ToUnicode map. Only the low 16 bits are written.
void appendHex4(QByteArray& out, unsigned value) {
    static const char hex[] = "0123456789ABCDEF";
    out += hex[(value >> 12) & 15];
    out += hex[(value >> 8) & 15];
    out += hex[(value >> 4) & 15];
    out += hex[value & 15];
}

QByteArray number(double value) {
    QByteArray out;
    appendNumber(out, value);
    return out;
}

QByteArray deflate(const QByteArray& data) {
    // size goes in as the room in out, zlib's worst case for this input, and comes back as the
    // bytes used; out is then cut to it.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  kCompression) != Z_OK)
        throw Error(QStringLiteral("the page could not be compressed"));
    out.resize(qsizetype(size));
    return out;
}

// A text string of the information dictionary: UTF-16 with its byte order mark, in hex.
QByteArray textString(const QString& text) {
    QByteArray out = "<FEFF";
    // Goes by UTF-16 units, so surrogate pairs pass through as they are: "AB" gives
    // <FEFF00410042>.
    for (QChar c : text) appendHex4(out, c.unicode());
    return out + '>';
}

quint32 bigEndian32(const char* p) {
    return quint32(uchar(p[0])) << 24 | quint32(uchar(p[1])) << 16 | quint32(uchar(p[2])) << 8 |
           quint32(uchar(p[3]));
}

void append32(QByteArray& out, quint32 v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void append16(QByteArray& out, quint16 v) {
    out += char(v >> 8);
    out += char(v);
}

// The font file made again from its tables.
QByteArray trueTypeFile(const QRawFont& font) {
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    // Tables the font lacks are left out, and the order of kTables carries over to the directory,
    // which must be sorted by tag.
    for (const char* tag : kTables)
        if (QByteArray data = font.fontTable(tag); !data.isEmpty()) tables.emplace_back(tag, data);
    const auto count = quint16(tables.size());
    // The directory's binary search fields: the largest power of two not above count, and its
    // logarithm. With 14 tables power is 8 and log 3, so the fields are 128, 3 and 96.
    quint16 power = 1, log = 0;
    while (power * 2 <= count) power *= 2, ++log;
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, count);
    append16(out, quint16(power * 16));
    append16(out, log);
    append16(out, quint16(count * 16 - power * 16));
    // The first table follows the 12-byte header and one 16-byte entry per table: at 236 for 14
    // tables.
    quint32 offset = 12 + 16 * quint32(count);
    for (auto& [tag, data] : tables) {
        const qsizetype length = data.size();
        // Tables start on four-byte boundaries: 10 bytes get two zeros, 12 get none. The checksum
        // and the next offset count the padding, while the entry keeps the unpadded length taken
        // above.
        data.append((4 - length % 4) % 4, '\0');
        quint32 sum = 0;
        for (qsizetype i = 0; i < data.size(); i += 4) sum += bigEndian32(data.constData() + i);
        out += tag;
        append32(out, sum);
        append32(out, offset);
        append32(out, quint32(length));
        offset += quint32(data.size());
    }
    for (const auto& table : tables) out += table.second;
    return out;
}

}  // namespace

// One font face of the file: its glyphs by character and the glyphs its pages used.
struct PdfFile::Face {
    explicit Face(const QFont& font) : raw(QRawFont::fromFont(font)) {
        // writeFont() relies on this size: it scales advances, ascent, descent and cap height as
        // font units.
        raw.setPixelSize(raw.unitsPerEm());  // advances in font units
        name = raw.familyName().remove(QLatin1Char(' ')).toLatin1();
        if (const QString style = raw.styleName(); style != QLatin1String("Regular"))
            name += '-' + style.toLatin1().replace(' ', "");
        // -1 means not looked up yet; 0 is a valid answer, the font's glyph for missing
        // characters.
        direct.fill(-1);
    }

    // The glyph of one character: count is 2 for a surrogate pair.
    quint32 glyph(const char16_t* chars, int count) {
        // The Turkish letter U+0130 is below kDirect and uses the array; the euro sign U+20AC and
        // every surrogate pair use the hash.
        const bool latin = count == 1 && chars[0] < kDirect;
        if (latin && direct[chars[0]] >= 0) return quint32(direct[chars[0]]);
        const char32_t key = count == 1 ? chars[0] : QChar::surrogateToUcs4(chars[0], chars[1]);
        if (!latin)
            if (auto it = other.constFind(key); it != other.constEnd()) return it.value();
        quint32 glyphs[2] = {0, 0};
        // In: the room in glyphs. Out: how many were found.
        int found = 2;
        raw.glyphIndexesForChars(reinterpret_cast<const QChar*>(chars), count, glyphs, &found);
        const quint32 g = found > 0 ? glyphs[0] : 0;
        if (latin)
            direct[chars[0]] = int(g);
        else
            other.insert(key, g);
        // Reached once per character, as later calls return from the caches above. Where two
        // characters share a glyph the first one stays, and copied text gives that one.
        unicode.try_emplace(g, key);
        return g;
    }

    QRawFont raw;
    QByteArray name;
    std::array<int, kDirect> direct;
    QHash<char32_t, quint32> other;
    std::map<quint32, char32_t> unicode;  // the glyphs used, with the character of each
    int type0 = 0, cid = 0, descriptor = 0, file = 0, toUnicode = 0;  // object numbers
};

// Layout fonts that resolve to the same family share one Face, whatever their size; m_faceOf and
// m_sizeOf are indexed by the layout's font number, as Primitive::font is.
PdfFile::PdfFile(QIODevice& out, const ReportLayout& layout)
    : m_out(out),
      m_offsets(4, -1),  // 1 catalog, 2 pages, 3 information
      m_width(layout.page().paperWidth * kPointsPerMm),
      m_height(layout.page().paperHeight * kPointsPerMm),
      m_title(layout.title()) {
    QHash<QString, int> faces;
    for (int i = 0; i < layout.fontCount(); ++i) {
        const QFont font = layout.font(i).qfont();
        const QString key = QRawFont::fromFont(font).familyName();
        auto it = faces.constFind(key);
        if (it == faces.constEnd()) {
            it = faces.insert(key, int(m_faces.size()));
            m_faces.push_back(std::make_unique<Face>(font));
        }
        m_faceOf.push_back(it.value());
        m_sizeOf.push_back(layout.font(i).pointSize);
    }
    // The numbers are handed out now because every page names the resources, which finish() writes
    // only after the last page. The resources get 4, the first face 5 to 9.
    m_resources = allocate();
    for (auto& face : m_faces) {
        face->type0 = allocate();
        face->cid = allocate();
        face->descriptor = allocate();
        face->file = allocate();
        face->toUnicode = allocate();
    }
    // The four bytes above 127 in the second line mark the file as binary for programs that would
    // otherwise treat it as text.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfFile::~PdfFile() = default;

// Reserves an object number, which is the index of its offset. Each number must later pass through
// beginObject(), or the cross-reference table would list -1 for it.
int PdfFile::allocate() {
    m_offsets.push_back(-1);
    return int(m_offsets.size() - 1);
}

void PdfFile::write(const QByteArray& bytes) {
    m_buffer += bytes;
    // Counts buffered bytes too, so an object's offset is known before the device has received
    // anything of it.
    m_written += bytes.size();
    if (m_buffer.size() >= kFlushBytes) flush();
}

void PdfFile::flush() {
    if (m_buffer.isEmpty()) return;
    // A short write counts as a failure, and the Error passes through whichever method was
    // writing.
    if (m_out.write(m_buffer) != m_buffer.size()) throw Error(m_out.errorString());
    m_buffer.clear();
}

void PdfFile::beginObject(int id) {
    // The offset must be noted before the object's first byte is written.
    m_offsets[std::size_t(id)] = m_written;
    write(QByteArray::number(id) + " 0 obj\n");
}

// data comes already encoded as dictionary says. Length counts data alone, not the line break
// before endstream.
void PdfFile::writeStream(int id, const QByteArray& dictionary, const QByteArray& data) {
    beginObject(id);
    write("<<" + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

void PdfFile::text(const Primitive& p, QByteArray& out) {
    // The font stays set across text blocks of a page, so it is written only when it changes.
    // Sizes differ per layout font even where the face is the same.
    if (p.font != m_font) {
        m_font = p.font;
        out += "/F";
        out += QByteArray::number(m_faceOf[std::size_t(p.font)]);
        out += ' ';
        appendNumber(out, m_sizeOf[std::size_t(p.font)]);
        out += " Tf\n";
    }
    // Tm sets the position outright rather than moving on from the last text, so texts do not
    // depend on each other.
    out += "1 0 0 1 ";
    appendNumber(out, p.origin.x() * kPointsPerMm);
    out += ' ';
    // PDF counts upwards: on A4, 841.89 points high, a baseline 10 mm from the top lands at
    // 813.543.
    appendNumber(out, m_height - p.origin.y() * kPointsPerMm);
    out += " Tm <";
    Face& face = *m_faces[std::size_t(m_faceOf[std::size_t(p.font)])];
    const auto* chars = reinterpret_cast<const char16_t*>(p.text.utf16());
    const qsizetype n = p.text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A pair makes one glyph and both its units are consumed; a surrogate without its partner
        // is looked up alone.
        const bool pair =
            QChar::isHighSurrogate(chars[i]) && i + 1 < n && QChar::isLowSurrogate(chars[i + 1]);
        appendHex4(out, face.glyph(chars + i, pair ? 2 : 1));
        if (pair) ++i;
    }
    out += "> Tj\n";
}

// Writes only what differs from the pen last set on this page. width is in mm and is compared as
// such.
void PdfFile::pen(double width, LineStyle style, QByteArray& out) {
    if (width == m_penWidth && style == m_penStyle) return;
    const double w = width * kPointsPerMm;
    if (width != m_penWidth) {
        appendNumber(out, w);
        out += " w\n";
    }
    // Patterns are measured in pen widths, so a new width needs the pattern again even in the same
    // style. A dotted 0.5 mm pen gives [1.417 2.835]; a solid one gives the empty pattern.
    if (style != m_penStyle || width != m_penWidth) {
        // The patterns of the painter's dotted and dash-dot pens, in pen widths.
        out += '[';
        if (style == LineStyle::Dotted) out += number(w) + ' ' + number(2 * w);
        if (style == LineStyle::DashDot)
            out += number(4 * w) + ' ' + number(2 * w) + ' ' + number(w) + ' ' + number(2 * w);
        out += "] 0 d\n";
    }
    m_penWidth = width;
    m_penStyle = style;
}

void PdfFile::addPage(const std::vector<Primitive>& primitives) {
    // Each page's content starts from a fresh graphics state, so the remembered font and pen must
    // be forgotten, or a page would leave out settings it needs. -1 matches no font number and no
    // real width.
    m_font = -1;
    m_penWidth = -1;
    m_penStyle = LineStyle::Solid;
    QByteArray content = "0 g 0 G 0 J 0 j\n";
    bool inText = false;
    const auto x = [](double mm) { return mm * kPointsPerMm; };
    const auto y = [this](double mm) { return m_height - mm * kPointsPerMm; };
    for (const Primitive& p : primitives) {
        if (p.kind == Primitive::Kind::Text) {
            // Skipped before a text block is opened or closed, so an empty text leaves no trace.
            if (p.text.isEmpty()) continue;
            if (!inText) content += "BT\n";
            inText = true;
            text(p, content);
            continue;
        }
        // Paths may not be drawn inside a text block, so it is closed first; consecutive texts
        // share one block.
        if (inText) content += "ET\n";
        inText = false;
        if (p.kind == Primitive::Kind::Line) {
            pen(p.width, p.style, content);
            appendNumber(content, x(p.line.x1()));
            content += ' ';
            appendNumber(content, y(p.line.y1()));
            content += " m ";
            appendNumber(content, x(p.line.x2()));
            content += ' ';
            appendNumber(content, y(p.line.y2()));
            content += " l S\n";
        } else {
            // re takes the lower-left corner, which is the box's bottom edge once y is turned
            // over.
            QByteArray box = number(x(p.box.left())) + ' ' + number(y(p.box.bottom())) + ' ' +
                             number(p.box.width() * kPointsPerMm) + ' ' +
                             number(p.box.height() * kPointsPerMm) + " re";
            // Filling uses the path up, so the box is given again for its outline. The fill colour
            // goes back to black at once because texts are filled with it.
            content += "1 g " + box + " f 0 g\n";
            pen(p.width, LineStyle::Solid, content);
            content += box + " S\n";
        }
    }
    if (inText) content += "ET\n";
    const int stream = allocate();
    writeStream(stream, " /Filter /FlateDecode", deflate(content));
    const int page = allocate();
    beginObject(page);
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(m_width) + ' ' +
          number(m_height) + "] /Resources " + QByteArray::number(m_resources) + " 0 R /Contents " +
          QByteArray::number(stream) + " 0 R >>\nendobj\n");
    // finish() lists the pages in this order, which is the order a viewer shows them in.
    m_pages.push_back(page);
}

// Can run only after the last page, when face.unicode holds every glyph used. The whole font is
// embedded, so the glyph ids in the pages stay as they are.
void PdfFile::writeFont(const Face& face) {
    // PDF measures glyphs in thousandths of the font size: with 2048 units per em, an advance of
    // 1024 becomes 500.
    const double perUnit = 1000.0 / face.raw.unitsPerEm();
    const QByteArray ref = " 0 R";
    beginObject(face.type0);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + face.name +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(face.cid) + ref +
          "] /ToUnicode " + QByteArray::number(face.toUnicode) + ref + " >>\nendobj\n");

    QByteArray widths;
    QList<quint32> glyphs;
    for (const auto& used : face.unicode) glyphs << used.first;
    const QList<QPointF> advances =
        face.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    // One entry per glyph, its id and then its width; advances has the order of glyphs.
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        widths += QByteArray::number(glyphs[i]) + " [" + number(advances[i].x() * perUnit) + "] ";
    beginObject(face.cid);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor " +
          QByteArray::number(face.descriptor) + ref + " /CIDToGIDMap /Identity /W [" + widths +
          "] >>\nendobj\n");

    const QByteArray head = face.raw.fontTable("head");
    // Reads a signed big-endian 16-bit number of the head table, where the bounding box lies at 36
    // to 43. FE 00 is -512, or -250 at 2048 units per em; a table too short gives 0.
    const auto fontUnits = [&](int at) {
        return head.size() >= at + 2
                   ? number(qint16(quint16(uchar(head[at])) << 8 | uchar(head[at + 1])) * perUnit)
                   : QByteArray("0");
    };
    beginObject(face.descriptor);
    write("<< /Type /FontDescriptor /FontName /" + face.name + " /Flags 32 /FontBBox [" +
          fontUnits(36) + ' ' + fontUnits(38) + ' ' + fontUnits(40) + ' ' + fontUnits(42) +
          "] /ItalicAngle 0 /Ascent " + number(face.raw.ascent() * perUnit) + " /Descent " +
          number(-face.raw.descent() * perUnit) + " /CapHeight " +
          number(face.raw.capHeight() * perUnit) + " /StemV 80 /FontFile2 " +
          QByteArray::number(face.file) + ref + " >>\nendobj\n");

    const QByteArray file = trueTypeFile(face.raw);
    // Length1 is the font's size before compression.
    writeStream(face.file, " /Filter /FlateDecode /Length1 " + QByteArray::number(file.size()),
                deflate(file));

    QByteArray map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = face.unicode.begin();
    while (it != face.unicode.end()) {
        QByteArray block;
        int n = 0;
        // A bfchar block may hold at most 100 entries and begins with their number, so each is
        // built before its heading: 250 glyphs make blocks of 100, 100 and 50.
        for (; it != face.unicode.end() && n < 100; ++it, ++n) {
            block += '<';
            appendHex4(block, it->first);
            block += "> <";
            // The map's values are UTF-16, so U+1F600 is written as D83DDE00.
            if (it->second > 0xFFFF) {
                appendHex4(block, QChar::highSurrogate(it->second));
                appendHex4(block, QChar::lowSurrogate(it->second));
            } else {
                appendHex4(block, unsigned(it->second));
            }
            block += ">\n";
        }
        map += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(face.toUnicode, " /Filter /FlateDecode", deflate(map));
}

// Completes the file, once, after the last addPage(). Without it the file has no fonts, page list
// or index, and what is still buffered never reaches the device.
void PdfFile::finish() {
    QByteArray fonts;
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        // A face no page used is written too, with no widths and an empty map, since its numbers
        // are already reserved.
        writeFont(*m_faces[i]);
        fonts += " /F" + QByteArray::number(int(i)) + ' ' + QByteArray::number(m_faces[i]->type0) +
                 " 0 R";
    }
    beginObject(m_resources);
    write("<< /Font <<" + fonts + " >> /ProcSet [/PDF /Text] >>\nendobj\n");
    beginObject(1);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    // The page list and the index go out a piece at a time: at a hundred thousand pages and
    // more they would take megabytes as whole texts.
    beginObject(2);
    write("<< /Type /Pages /Kids [");
    for (int page : m_pages) write(QByteArray::number(page) + " 0 R ");
    write("] /Count " + QByteArray::number(pageCount()) + " >>\nendobj\n");
    beginObject(3);
    write("<< /Title " + textString(m_title) + " /Creator " +
          textString(QStringLiteral("Tovek2002")) + " /Producer " +
          textString(QStringLiteral("Tovek2002")) + " >>\nendobj\n");
    // Taken before the table is written, since startxref must point at its first byte.
    const qint64 index = m_written;
    write("xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n");
    // Readers find an entry by its position, so each must be exactly 20 bytes: ten digits and the
    // ten characters after them. No object may be allocated or begun from here on.
    for (std::size_t i = 1; i < m_offsets.size(); ++i)
        write(QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n");
    write("trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) +
          " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(index) + "\n%%EOF\n");
    flush();
}
