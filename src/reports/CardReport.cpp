/*
 * Lays out a two-panel card as one report band, with each line, caption and value at a fixed
 * position in millimetres. The constructor sets up the page and band, then wraps the band in a
 * Card, whose helpers turn coordinates into report elements. Three functions fill it through that
 * Card: the rules first, then the left panel, then the right. That order matters where text lies
 * over the form-number box. Values are bound to table fields by name through m_record, so a field
 * renamed in the table must be renamed here too.
 */
#include "CardReport.h"

namespace {

// Rules are mostly 5.29 apart, as from 17.07 to 22.36, so a box of 4.23 leaves about 1 mm for the
// line and the gap.
constexpr double kRow = 4.23;      // height of a caption or value box
constexpr double kTallRow = 4.50;  // the same in the right panel

ReportFont arial(double size) {
    return ReportFont{QStringLiteral("Arial"), size};
}

// The card's band with helpers that place its elements by the positions of the form: lines by
// where they run, boxes by left, top, width and height, all in mm from the band's corner.
class Card {
public:
    // Keeps a reference to the band and a pointer to the record without owning either; both must
    // outlive the Card.
    Card(ReportBand& band, ReportDataSource* record) : m_band(band), m_record(record) {}

    // y is the middle of the line: half its thickness is taken off the top, so a thick and a thin
    // rule at the same y share a centre. The ends x1 and x2 are used as given.
    void horizontal(double y, double x1, double x2, LineStyle style = LineStyle::Solid,
                    LineWeight weight = LineWeight::Thin) {
        const double w = lineWidthMm(weight);
        m_band.add(ReportElement::horizontalLine({x1, y - w / 2, x2 - x1, w}, style, weight));
    }
    void vertical(double x, double y1, double y2, LineStyle style = LineStyle::Solid,
                  LineWeight weight = LineWeight::Thin) {
        const double w = lineWidthMm(weight);
        m_band.add(ReportElement::verticalLine({x - w / 2, y1, w, y2 - y1}, style, weight));
    }
    void box(double x1, double y1, double x2, double y2) {
        m_band.add(ReportElement::rectangle({x1, y1, x2 - x1, y2 - y1}));
    }
    // Returns the element already added to the band, so callers can chain further settings such as
    // alignment onto it.
    ReportElement& caption(const QString& text, double x, double y, double width,
                           double height = kRow) {
        return m_band.add(ReportElement::label(text, {x, y, width, height}).withFont(arial(8)));
    }
    // A caption as wide as its text.
    ReportElement& fitted(const QString& text, double x, double y, double height = kTallRow) {
        // Width 0 is a placeholder; withAutoSize() replaces it with the width of the text.
        return caption(text, x, y, 0, height).withAutoSize();
    }
    ReportElement& block(const QStringList& lines, double x, double y, double width, double height,
                         TextAlignment alignment = TextAlignment::Left, double size = 7) {
        return m_band.add(ReportElement::memo(lines, {x, y, width, height})
                              .withFont(arial(size))
                              .withAlignment(alignment));
    }
    ReportElement& value(const char* field, double x, double y, double width,
                         double height = kRow) {
        return m_band.add(
            ReportElement::field(QLatin1String(field), {x, y, width, height}, m_record)
                .withFont(arial(8)));
    }

private:
    ReportBand& m_band;
    ReportDataSource* m_record;
};

void drawLines(Card& c) {
    const auto thick = LineWeight::Thick;
    const auto solid = LineStyle::Solid;
    const auto dotted = LineStyle::Dotted;

    // The left panel: frame, rows, the short rule under the first row, the dotted separator of
    // the caption column and the separators of the form data.
    c.vertical(1.19, 1.06, 119.59, solid, thick);
    // The frame's verticals run from 1.06 to 119.59 and its horizontals from 1.06 to 71.70,
    // closing the panel at x 72.10 and y 119.72.
    c.vertical(72.10, 1.06, 119.59, solid, thick);
    c.horizontal(1.19, 1.06, 71.70, solid, thick);
    c.horizontal(119.72, 1.06, 71.70, solid, thick);
    for (double y : {11.77, 17.07, 22.36, 27.65, 32.94, 38.23, 43.52, 48.82, 54.11, 59.40, 64.69,
                     69.98, 75.27, 80.57, 85.86, 91.15, 102.79, 113.37})
        c.horizontal(y, 1.06, 72.23);
    // Stops at 61.65, just inside the form-number box that starts at 61.38, so the rule meets the
    // box without crossing it.
    c.horizontal(6.22, 1.06, 61.65);
    // Captions end at 27.78 and values start at 29.63, which leaves this line clear between them.
    // It stops at 91.28, where the rows no longer follow the two-column pattern.
    c.vertical(28.71, 1.06, 91.28, dotted);
    for (double x : {17.07, 31.88, 44.58, 57.28}) c.vertical(x, 102.66, 120.12);

    // Runs between the panels, which end at 72.10 and begin at 117.61. It starts above the band's
    // top edge, hence the negative y.
    c.vertical(95.91, -1.06, 117.47, LineStyle::DashDot);

    // The right panel: frame, column rules, registry rules and the accomplices' lines.
    c.vertical(117.61, 1.06, 119.59, solid, thick);
    c.vertical(188.52, 1.06, 119.59, solid, thick);
    c.horizontal(1.19, 117.47, 188.12, solid, thick);
    c.horizontal(119.72, 117.47, 188.12, solid, thick);
    c.vertical(135.60, 1.06, 119.59);
    c.vertical(150.42, 1.06, 119.59);
    for (double y : {17.07, 22.36, 32.94, 43.52, 54.11, 64.69, 75.27, 85.86, 96.44, 107.02, 113.37})
        c.horizontal(y, 117.47, 150.55);
    // Solid because it closes the heading over the accomplices' numbers; the lines below it are
    // dotted.
    c.horizontal(17.07, 150.28, 188.91);
    for (double y : {22.36, 27.65, 32.94, 38.23, 43.52, 48.82, 54.11, 59.40, 64.69, 69.98, 75.27,
                     80.57, 85.86, 91.15, 96.44, 101.73, 107.02, 113.37})
        c.horizontal(y, 150.28, 188.91, dotted);

    // The form-number box, over the rules beneath it; its text comes after it.
    c.box(61.38, 1.06, 71.97, 11.91);
}

void drawLeftPanel(Card& c) {
    struct Row {
        double y;
        const char* caption;
        const char* field;
        double width;
    };
    constexpr double kCaptionX = 2.12;
    constexpr double kCaptionWidth = 25.66;
    constexpr double kValueX = 29.63;
    // Each y lies just under a rule: 17.20 follows the rule at 17.07, and the box ends at 21.43,
    // before the next rule at 22.36. The first three values are narrower because of the
    // form-number box at the top right. Dyeri ends at 53.18 to leave room for Dtarih. The rows at
    // 48.95 and 64.82 are absent here, since they hold several pairs or a different split and are
    // placed below.
    const Row rows[] = {
        {1.32, "T.C. Kim. No.", "Tckimlikno", 32.01},
        {6.61, "Soyadı           ", "Soyadi", 32.01},
        {11.91, "Kız. S. Adı     ", "KizSayadi", 32.01},
        {17.20, "Baba Adı", "Babaadi", 40.48},
        {22.49, "Ana Adı", "Anaadi", 40.48},
        {27.78, "D.Yeri-Kod.ve T.", "Dyeri", 23.55},
        {33.07, "N. Kay.Ol.İli-Kod", "Il", 40.48},
        {38.36, "İlçesi-Kodu", "Ilce", 40.48},
        {43.66, "Mah./Köy", "Mah", 40.48},
        {54.24, "Örgütü/Fraksiyonu", "Orgutu", 40.48},
        {59.53, "Suçu ve Kodu", "Sucu", 40.48},
        {70.11, "Suç T. (G.A.Y)", "Suctarihi", 40.48},
        {75.41, "Tah. Yap. Mkm.", "Makam", 40.48},
        {80.70, "Müz. Cinsi", "Muzekcinsi", 40.48},
        {85.99, "Müz. Tarih ve no", "Tarih", 17.20},
    };
    for (const Row& r : rows) {
        c.caption(QString::fromUtf8(r.caption), kCaptionX, r.y, kCaptionWidth);
        // The exact comparison holds because y comes unchanged from the same literal in the table.
        // Moving the Soyadi row means changing 6.61 here as well, or its value falls back to the
        // normal height.
        c.value(r.field, kValueX, r.y, r.width, r.y == 6.61 ? kTallRow : kRow);
    }
    c.value("Dtarih", 55.03, 27.78, 15.08);
    // Starts where the Tarih value ends, 29.63 + 17.20 = 46.83, and the subtraction puts its right
    // edge at 70.00.
    c.value("No", 46.83, 85.99, 70.00 - 46.83);

    // Three caption and value pairs share this row. Their fields run Cno, Kno, Hno, which differs
    // from the table's order of Kno, Hno, Cno.
    c.caption(QStringLiteral("Cilt No :"), kCaptionX, 48.95, 10.58);
    c.value("Cno", 14.82, 48.95, 8.73);
    c.caption(QStringLiteral("A.Sr.No:"), 29.63, 48.95, 12.70);
    c.value("Kno", 44.45, 48.95, 6.35);
    c.caption(QStringLiteral("Sr.No:"), 52.92, 48.95, 8.47);
    c.value("Hno", 63.24, 48.95, 6.88);

    // Caption and value both sit left of the dotted separator at 28.71; the value ends at 27.52.
    c.caption(QStringLiteral("Suç Yeri :"), kCaptionX, 64.82, 12.96);
    c.value("Sucyeri", 14.82, 64.82, 12.70);

    c.caption(QStringLiteral("Formu Açan"), kCaptionX, 91.28, 19.05);
    // This heading and the next stand over the Gkil and Gkilce values printed at 97.37.
    c.caption(QStringLiteral("İl"), 20.90, 91.28, 9.00)
        .withAlignment(TextAlignment::Centre)
        .withBottomRule();
    c.caption(QStringLiteral("İlçe - Kodu"), 40.22, 91.28, 17.20)
        .withAlignment(TextAlignment::Centre)
        .withBottomRule();

    c.caption(QStringLiteral("Güv. Kv."), kCaptionX, 97.37, 17.20);
    c.value("Gkil", 21.17, 97.37, 17.20);
    c.value("Gkilce", 40.22, 97.37, 21.43);
    c.fitted(QStringLiteral("K.K."), 63.50, 97.10, kRow);

    // Size 5 lets four lines fit the 9.79 mm height inside the box. It must be added after
    // drawLines(), which draws that box.
    c.block({QStringLiteral("ÖRNEK"), QStringLiteral(" NO :1"), QStringLiteral(" BİLGİ"),
             QStringLiteral("FORMU")},
            62.18, 2.12, 8.73, 9.79, TextAlignment::Centre, 5);

    // The form data at the foot: wrapped, centred captions over one value each.
    struct Cell {
        const char* caption;
        double captionX, captionWidth;
        const char* field;
        double valueX, valueWidth;
    };
    // Each entry fits between the verticals of drawLines(): Fisno runs from 19.05 to 30.96,
    // between 17.07 and 31.88. Caption and value have their own left and width, as they need not
    // line up.
    const Cell cells[] = {
        {"Suç Def./Cer. Sıra No", 2.12, 12.96, "Yil", 2.12, 12.96},
        {"Yıl İç. F.No", 16.93, 12.96, "Fisno", 19.05, 11.91},
        {"Form Aç. Nedeni  ", 31.75, 12.96, "Fisnedeni", 33.34, 10.05},
        {"Dosya No.", 46.57, 8.73, "Dosyano", 46.04, 10.05},
        {"Form Tarihi", 57.15, 10.85, "Fistarihi", 58.21, 12.70},
    };
    for (const Cell& cell : cells) {
        // The caption box ends at 103.72 + 10.58 = 114.30, exactly where the value below begins.
        c.block({QString::fromUtf8(cell.caption)}, cell.captionX, 103.72, cell.captionWidth, 10.58,
                TextAlignment::Centre);
        c.value(cell.field, cell.valueX, 114.30, cell.valueWidth);
    }
}

void drawRightPanel(Card& c) {
    constexpr double kValueX = 136.53;
    constexpr double kValueWidth = 12.96;
    // Fixes the value column at 136.53 to 149.49, between the rules at 135.60 and 150.42, so the
    // calls below give just a field and a height position.
    const auto value = [&](const char* field, double y) {
        c.value(field, kValueX, y, kValueWidth, kTallRow);
    };

    c.block({QStringLiteral("Suç Y. Ad.Gör"), QStringLiteral("Kayıt Cetveli"),
             QStringLiteral("Sıra No.")},
            117.65, 4.82, 17.20, 9.26);
    value("Cetvelsira", 10.58);
    c.fitted(QStringLiteral("S.Tak.Dos.No"), 118.00, 17.20);
    value("Takipno", 17.20);
    c.block({QStringLiteral("Ev.C.S.Tes"), QStringLiteral("T.ve No")}, 118.53, 25.40, 15.35, 6.61);
    // Two values share the double-height cell between the rules at 22.36 and 32.94, one above the
    // other.
    value("Csteslimtarihi", 23.28);
    value("Csteslimno", 27.52);
    c.fitted(QStringLiteral("Tutuklanma T."), 118.00, 36.25);
    value("Tutuklanmatarihi", 38.10);
    c.block({QStringLiteral("Kesinleşen"), QStringLiteral("Ceza"), QStringLiteral("Kararı")},
            118.53, 44.45, 15.35, 9.26);
    value("Cezakarari", 48.68);
    // Both columns hold captions here and no field is placed beneath them, so the ruled rows down
    // to 107.02 stay blank.
    c.block({QStringLiteral("Kontrol"), QStringLiteral("Tarihi")}, 118.53, 57.15, 15.35, 6.61);
    c.block({QStringLiteral("Kontrol"), QStringLiteral("Neticesi")}, 136.26, 57.15, 12.96, 6.61);
    c.fitted(QStringLiteral("Ver.Gir.Op."), 118.00, 108.21);
    value("Vergirop", 107.95);
    c.fitted(QStringLiteral("Tas. Gör"), 118.00, 114.56);
    value("Tasgor", 114.30);

    c.block({QStringLiteral("4422 Sayılı Kanun Kapsamına"),
             QStringLiteral("Giren Suçlara İştirak Eden Diğer"),
             QStringLiteral("Sanıkların T.C. Kimlik Numaraları")},
            151.34, 2.12, 36.78, 10.85, TextAlignment::Centre);
    // Tckimlik0 is the tenth number and goes on the last row, at 64.82. Names and rows are paired
    // by index, so both arrays need the ten entries the loop reads. The dotted lines below 69.98
    // have no field.
    const char* accomplices[] = {"Tckimlik1", "Tckimlik2", "Tckimlik3", "Tckimlik4", "Tckimlik5",
                                 "Tckimlik6", "Tckimlik7", "Tckimlik8", "Tckimlik9", "Tckimlik0"};
    const double rows[] = {17.20, 22.49, 27.78, 33.07, 38.36, 43.66, 48.95, 54.24, 59.53, 64.82};
    for (int i = 0; i < 10; ++i) c.value(accomplices[i], 150.81, rows[i], 34.13, kTallRow);
}

}  // namespace

// m_record is a member because the value elements are given its address, which must stay valid as
// long as the report uses them.
CardReport::CardReport(Table& table, QObject* parent) : Report(parent), m_record(table) {
    setObjectName(QStringLiteral("QuickRep1"));
    ReportDefinition& d = definition();
    d.title = QStringLiteral("Kart Baskı");
    d.page = PageSetup{210, 297, 10, 10, 12, 10};
    d.font = arial(8);
    // The lowest lines end at 120.12, so a height of 125.41 leaves about 5 mm free at the foot.
    ReportBand& band = d.addBand(BandKind::Detail, 125.41);
    Card card(band, &m_record);
    drawLines(card);
    drawLeftPanel(card);
    drawRightPanel(card);
}
