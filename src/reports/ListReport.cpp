/*
 * Builds the complete definition of a four-band list report in the constructor: title, column
 * captions, one detail row for a record, and page number. The captions and the detail cells come
 * from two passes over the same column table, so adding, dropping or moving a column there changes
 * both bands together. No record is read at this point; the definition holds field names and a
 * pointer to the data source, and the values are fetched when the report is composed.
 */
#include "ListReport.h"

namespace {

ReportFont arial(double size) {
    return ReportFont{QStringLiteral("Arial"), size};
}

// A column of the list: caption and field, left edge and widths in mm, value alignment.
struct Column {
    const char* caption;
    const char* field;  // nullptr: the running number
    double left;
    double captionWidth;  // 0: fitted to the caption
    double valueWidth;
    TextAlignment alignment;
};

constexpr double kCellTop = 0;
constexpr double kCellHeight = 3.97;

// Each value cell ends before the next column begins, and a changed width has to keep that: SOYADI
// runs from 9.00 to 9.00 + 18.79 = 27.79, and ADI starts at 29.90.
const Column kColumns[] = {
    {"S.NO", nullptr, 0.26, 6.35, 6.35, TextAlignment::Centre},
    {"SOYADI", "Soyadi", 9.00, 18.79, 18.79, TextAlignment::Left},
    {"ADI", "Adi", 29.90, 19.05, 19.05, TextAlignment::Left},
    {"BABA ADI", "Babaadi", 50.80, 20.64, 20.64, TextAlignment::Left},
    {"DOĞ. TARİHİ", "Dtarih", 73.55, 13.49, 13.49, TextAlignment::Left},
    {"IL", "Il", 88.37, 13.49, 12.70, TextAlignment::Left},
    {"İLÇESİ", "Ilce", 102.92, 10.32, 10.32, TextAlignment::Left},
    {"KÖY - MAH", "Mah", 115.09, 15.08, 15.08, TextAlignment::Left},
    {"SUÇU", "Sucu", 132.03, 23.02, 23.02, TextAlignment::Left},
    {"ARAYAN MAKAM", "Makam", 157.43, 0, 16.40, TextAlignment::Left},
    {"DÜŞÜNCELER", "Dusunceler", 176.48, 23.55, 23.55, TextAlignment::Left},
};

}  // namespace

ListReport::ListReport(Table& table, QObject* parent) : Report(parent), m_records(table) {
    setObjectName(QStringLiteral("QuickRep2"));
    ReportDefinition& d = definition();
    d.title = QStringLiteral("Aranan Şahıslar Listesi");
    d.page = PageSetup{210, 297, 10, 10, 5, 5};
    d.font = arial(8);
    // The definition holds the address of a member, so the source exists for as long as the report
    // object does.
    d.dataset = &m_records;

    ReportBand& title = d.addBand(BandKind::Title, 10.58);
    title.add(ReportElement::label(QStringLiteral("Aranan Şahıslar Listesi"), {0, 2.12, 0, 5.29}))
        .withFont(ReportFont{QStringLiteral("Tahoma"), 12})
        .withBandAlignment(BandAlignment::Centre)
        .withAutoSize();
    title.add(ReportElement::label(QStringLiteral("SELVAT İL K.K.LIĞI"), {0, 4.23, 0, 4.50}))
        .withFont(arial(10))
        .withBandAlignment(BandAlignment::Left)
        .withAutoSize();

    ReportBand& header = d.addBand(BandKind::ColumnHeader, 5.03);
    for (const Column& c : kColumns) {
        ReportElement& caption =
            header.add(ReportElement::label(QString::fromUtf8(c.caption),
                                            {c.left, kCellTop, c.captionWidth, kCellHeight})
                           .withFont(arial(6))
                           .withBottomRule());
        // Just ARAYAN MAKAM has caption width 0; without the automatic size its caption would keep
        // a box of no width.
        if (c.captionWidth == 0) caption.withAutoSize();
    }

    ReportBand& detail = d.addBand(BandKind::Detail, 4.23);
    for (const Column& c : kColumns) {
        const QRectF box(c.left, kCellTop, c.valueWidth, kCellHeight);
        // A null field must be caught before a QLatin1String is made of it; that column prints the
        // COUNT expression instead.
        detail
            .add(c.field ? ReportElement::field(QLatin1String(c.field), box)
                         : ReportElement::expression(QStringLiteral("COUNT"), box))
            .withFont(arial(6))
            .withAlignment(c.alignment);
    }

    ReportBand& footer = d.addBand(BandKind::PageFooter, 5.82);
    footer.add(ReportElement::expression(QStringLiteral("'Sayfa ' + PageNumber"), {0, 0, 0, 3.97}))
        .withFont(arial(8))
        .withBandAlignment(BandAlignment::Right)
        .withAutoSize();
}
