// The information card on real table files: its lines, captions, blocks and values at their
// places in millimetres, the current record as it stands, and one page whatever the values.
#include "CardReport.h"
#include "ComposedDocument.h"
#include "DateFormat.h"
#include "FontMetricsMm.h"
#include "PageReading.h"
#include "PdfInfo.h"
#include "ReportLayout.h"
#include "TableDefs.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace pagereading;
using Values = TestDatabase::Values;

namespace {

// Every field the card prints, with a short value of its own.
Values cardRecord() {
    // The values differ from one another, because the tests find a value on the page by its text
    // alone. Dates are given year first, as they are stored, while the tests look them up in the
    // form the card displays.
    return {{"Tckimlikno", 12345678901.0},
            {"Soyadi", "Kaya"},
            {"KizSayadi", "Ak"},
            {"Babaadi", "Veli"},
            {"Anaadi", "Ayşe"},
            {"Dyeri", "Muradiye"},
            {"Dtarih", "1965-05-12"},
            {"Il", "Van"},
            {"Ilce", "Erciş"},
            {"Mah", "Yeni Mah."},
            {"Cno", "C1"},
            {"Kno", "K2"},
            {"Hno", "H3"},
            {"Shno", "S4"},
            {"Orgutu", "Yok"},
            {"Sucu", "Hırsızlık"},
            {"Sucyeri", "Tuşba"},
            {"Suctarihi", "1990-01-02"},
            {"Makam", "Van ACM"},
            {"Muzekcinsi", "Yakalama"},
            {"Tarih", "1991-03-04"},
            {"No", "91/12"},
            {"Gkil", "Hakkari"},
            {"Gkilce", "Yüksekova"},
            {"Yil", "1991"},
            {"Fisno", "F7"},
            {"Fisnedeni", "Aranma"},
            {"Dosyano", "D8"},
            {"Fistarihi", "1991-05-06"},
            {"Cetvelsira", "C9"},
            {"Takipno", "T10"},
            {"Csteslimtarihi", "1992-07-08"},
            {"Csteslimno", "CS11"},
            {"Tutuklanmatarihi", "1993-09-10"},
            {"Cezakarari", "Hapis"},
            {"Vergirop", "V12"},
            {"Tasgor", "TG13"},
            {"Tckimlik1", 11.0},
            {"Tckimlik2", 22.0},
            {"Tckimlik9", 99.0},
            {"Tckimlik0", 100.0}};
}

// The document ends with this function, so the primitives come back without their layout: a test
// that has to look up a font composes the card itself or prepares the layout again. pages, when
// given, receives the page count, which the first page alone would not betray.
std::vector<Primitive> cardPage(Table& table, int* pages = nullptr) {
    CardReport report(table);
    const auto document = compose(report.prepare());
    if (pages) *pages = document->pageCount();
    return document->primitives(0);
}

// The pointers lead into page, so page must outlive the result and stay unchanged; a temporary
// would leave them dangling.
std::vector<const Primitive*> linesOf(const std::vector<Primitive>& page) {
    std::vector<const Primitive*> lines;
    for (const Primitive& p : page)
        if (p.kind == Primitive::Kind::Line) lines.push_back(&p);
    return lines;
}

// The line from (x1, y1) to (x2, y2), band coordinates, or nullptr.
const Primitive* lineAt(const std::vector<Primitive>& page, double x1, double y1, double x2,
                        double y2) {
    // The band starts 12 mm from the left and 10 mm from the top of the page, so x1 = 1.19 is
    // sought at 13.19. The ends are compared in order: a line drawn the other way round is not
    // found.
    for (const Primitive& p : page)
        if (p.kind == Primitive::Kind::Line && same(p.line.x1(), 12 + x1) &&
            same(p.line.y1(), 10 + y1) && same(p.line.x2(), 12 + x2) && same(p.line.y2(), 10 + y2))
            return &p;
    return nullptr;
}

}  // namespace

// Each test opens a TestDatabase of its own, so an edit or a filter in one does not reach the
// next. The data tables measure from the band's corner, and the tests turn that into places on the
// page.
class TestCardReport : public QObject {
    Q_OBJECT

private slots:
    void textsInMillimetres_data();
    void textsInMillimetres();
    void datesPrintWhole_data();
    void datesPrintWhole();
    void linesInMillimetres_data();
    void linesInMillimetres();
    void formNumberBoxCoversTheRulesBeneathIt();
    void printsTheRecordAsItStands_data();
    void printsTheRecordAsItStands();
    void fullLengthValuesStayOnOnePage();
    void emptyTablePrintsABlankCard();
    void pdfIsOnePageWithWholeDates();
};

void TestCardReport::textsInMillimetres_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("x");  // of the box, mm from the band's left edge
    QTest::addColumn<double>("y");  // of the line's top, mm from the band's top edge
    // A width of -1 asks for a box exactly as wide as its text in the run's own font; a y of -1 in
    // the column before leaves the top unchecked.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("points");

    QTest::newRow("T.C. Kim. No.") << "T.C. Kim. No." << 2.12 << 1.32 << 25.66 << 8.0;
    QTest::newRow("Tckimlikno") << "12345678901" << 29.63 << 1.32 << 32.01 << 8.0;
    QTest::newRow("Soyadı caption") << "Soyadı" << 2.12 << 6.61 << 25.66 << 8.0;
    QTest::newRow("Soyadi") << "Kaya" << 29.63 << 6.61 << 32.01 << 8.0;
    QTest::newRow("KizSayadi") << "Ak" << 29.63 << 11.91 << 32.01 << 8.0;
    QTest::newRow("Dtarih") << dateformat::format(QDate(1965, 5, 12)) << 55.03 << 27.78 << 15.08
                            << 8.0;
    QTest::newRow("Cilt No :") << "Cilt No :" << 2.12 << 48.95 << 10.58 << 8.0;
    QTest::newRow("Cno") << "C1" << 14.82 << 48.95 << 8.73 << 8.0;
    QTest::newRow("A.Sr.No:") << "A.Sr.No:" << 29.63 << 48.95 << 12.70 << 8.0;
    QTest::newRow("Kno after A.Sr.No:") << "K2" << 44.45 << 48.95 << 6.35 << 8.0;
    QTest::newRow("Sr.No:") << "Sr.No:" << 52.92 << 48.95 << 8.47 << 8.0;
    QTest::newRow("Hno after Sr.No:") << "H3" << 63.24 << 48.95 << 6.88 << 8.0;
    QTest::newRow("Il") << "Van" << 29.63 << 33.07 << 40.48 << 8.0;
    QTest::newRow("Sucyeri") << "Tuşba" << 14.82 << 64.82 << 12.70 << 8.0;
    QTest::newRow("Gkil") << "Hakkari" << 21.17 << 97.37 << 17.20 << 8.0;
    QTest::newRow("Gkilce") << "Yüksekova" << 40.22 << 97.37 << 21.43 << 8.0;
    QTest::newRow("Tarih") << dateformat::format(QDate(1991, 3, 4)) << 29.63 << 85.99 << 17.20
                           << 8.0;
    QTest::newRow("No beside Tarih") << "91/12" << 46.83 << 85.99 << 23.17 << 8.0;
    QTest::newRow("Formu Açan") << "Formu Açan" << 2.12 << 91.28 << 19.05 << 8.0;
    QTest::newRow("İl column caption") << "İl" << 20.90 << 91.28 << 9.00 << 8.0;
    QTest::newRow("K.K.") << "K.K." << 63.50 << 97.10 << -1.0 << 8.0;
    QTest::newRow("form number box") << "ÖRNEK" << 62.18 << 2.12 << 8.73 << 5.0;
    QTest::newRow("form data caption") << "Yıl İç. F.No" << 16.93 << 103.72 << 12.96 << 7.0;
    QTest::newRow("wrapped form data caption") << "Dosya" << 46.57 << 103.72 << 8.73 << 7.0;
    QTest::newRow("Yil") << "1991" << 2.12 << 114.30 << 12.96 << 8.0;
    QTest::newRow("Fisnedeni") << "Aranma" << 33.34 << 114.30 << 10.05 << 8.0;
    QTest::newRow("registry block") << "Kayıt Cetveli" << 117.65 << -1.0 << 17.20 << 7.0;
    QTest::newRow("Cetvelsira") << "C9" << 136.53 << 10.58 << 12.96 << 8.0;
    QTest::newRow("S.Tak.Dos.No") << "S.Tak.Dos.No" << 118.00 << 17.20 << -1.0 << 8.0;
    QTest::newRow("Csteslimno") << "CS11" << 136.53 << 27.52 << 12.96 << 8.0;
    QTest::newRow("Tasgor") << "TG13" << 136.53 << 114.30 << 12.96 << 8.0;
    QTest::newRow("accomplices heading")
        << "4422 Sayılı Kanun Kapsamına" << 151.34 << 2.12 << 36.78 << 7.0;
    // The rows of this column lie about 5.29 mm apart: the ninth is at 17.20 + 8 * 5.29 = 59.52,
    // within rounding of the 59.53 below, and Tckimlik0 comes tenth, after Tckimlik9, not before
    // Tckimlik1.
    QTest::newRow("Tckimlik1") << "11" << 150.81 << 17.20 << 34.13 << 8.0;
    QTest::newRow("Tckimlik2") << "22" << 150.81 << 22.49 << 34.13 << 8.0;
    QTest::newRow("Tckimlik9") << "99" << 150.81 << 59.53 << 34.13 << 8.0;
    QTest::newRow("Tckimlik0") << "100" << 150.81 << 64.82 << 34.13 << 8.0;
}

void TestCardReport::textsInMillimetres() {
    QFETCH(QString, text);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, width);
    QFETCH(double, points);
    TestDatabase db;
    db.addRecords({cardRecord()});
    auto table = db.openRecordTable();
    // Composed here and not through cardPage, because the checks need the document's layout to
    // look up the run's font and measure the text with it.
    CardReport report(*table);
    const auto document = compose(report.prepare());
    const auto page = document->primitives(0);
    const Primitive* p = first(page, text);
    QVERIFY2(p, qPrintable(texts(page).join(" | ")));
    QVERIFY2(same(p->box.left(), 12 + x), qPrintable(QString::number(p->box.left() - 12)));
    if (y >= 0)
        QVERIFY2(same(p->box.top(), 10 + y), qPrintable(QString::number(p->box.top() - 10)));
    const double textWidth = document->layout().metrics(p->font).width(text);
    QVERIFY(same(p->box.width(), width < 0 ? textWidth : width));
    QCOMPARE(document->layout().font(p->font).pointSize, points);
    QCOMPARE(document->layout().font(p->font).family, QStringLiteral("Arial"));
}

void TestCardReport::datesPrintWhole_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("x");  // of the box, mm from the band's left edge
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("smaller");  // than 8 points: the date is wider than its box
    QTest::newRow("Dtarih") << "Dtarih" << 55.03 << 27.78 << 15.08 << false;
    QTest::newRow("Suctarihi") << "Suctarihi" << 29.63 << 70.11 << 40.48 << false;
    QTest::newRow("Tarih") << "Tarih" << 29.63 << 85.99 << 17.20 << false;
    // At 8 points the date does not fit 12.70 mm, while the 15.08 mm of Dtarih hold it; the width
    // at which shrinking starts lies between the two.
    QTest::newRow("Fistarihi") << "Fistarihi" << 58.21 << 114.30 << 12.70 << true;
    QTest::newRow("Csteslimtarihi") << "Csteslimtarihi" << 136.53 << 23.28 << 12.96 << true;
    QTest::newRow("Tutuklanmatarihi") << "Tutuklanmatarihi" << 136.53 << 38.10 << 12.96 << true;
}

// Every date of the card prints whole inside its box: in its 8 points where it fits, else in
// the largest size that fits.
void TestCardReport::datesPrintWhole() {
    QFETCH(QString, field);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, width);
    QFETCH(bool, smaller);
    TestDatabase db;
    db.addRecords({cardRecord()});
    auto table = db.openRecordTable();
    const QString date = table->fieldByName(field)->displayText();
    // A shorter form of the date could fit the narrow boxes at 8 points, and the rows marked
    // smaller would then test nothing.
    QCOMPARE(date.size(), 10);
    CardReport report(*table);
    const auto document = compose(report.prepare());
    const auto page = document->primitives(0);
    // first matches whole runs, so finding the date here already shows that no character of it was
    // cut off.
    const Primitive* p = first(page, date);
    QVERIFY2(p, qPrintable(texts(page).join(" | ")));
    QVERIFY(same(p->box.left(), 12 + x));
    QVERIFY(same(p->box.top(), 10 + y));
    QVERIFY(same(p->box.width(), width));
    const ReportLayout& layout = document->layout();
    QVERIFY(layout.metrics(p->font).width(date) <= width + 1e-6);
    QVERIFY(p->box.height() <= 4.50);
    const ReportFont& font = layout.font(p->font);
    QCOMPARE(font.family, QStringLiteral("Arial"));
    QCOMPARE(font.pointSize < 8, smaller);
    // A quarter of a point more must already be too wide: had the date printed in 6.5 points, it
    // may not fit at 6.75, otherwise it was shrunk further than needed.
    if (smaller)
        QVERIFY(FontMetricsMm(ReportFont{font.family, font.pointSize + 0.25}).width(date) > width);
}

void TestCardReport::linesInMillimetres_data() {
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("y1");
    QTest::addColumn<double>("x2");
    QTest::addColumn<double>("y2");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("thick");
    const int solid = int(LineStyle::Solid), dotted = int(LineStyle::Dotted);
    QTest::newRow("left frame, left") << 1.19 << 1.06 << 1.19 << 119.59 << solid << true;
    QTest::newRow("left frame, right") << 72.10 << 1.06 << 72.10 << 119.59 << solid << true;
    QTest::newRow("left frame, top") << 1.06 << 1.19 << 71.70 << 1.19 << solid << true;
    QTest::newRow("left frame, bottom") << 1.06 << 119.72 << 71.70 << 119.72 << solid << true;
    QTest::newRow("first row rule") << 1.06 << 11.77 << 72.23 << 11.77 << solid << false;
    QTest::newRow("last row rule") << 1.06 << 113.37 << 72.23 << 113.37 << solid << false;
    QTest::newRow("short rule") << 1.06 << 6.22 << 61.65 << 6.22 << solid << false;
    QTest::newRow("caption separator") << 28.71 << 1.06 << 28.71 << 91.28 << dotted << false;
    QTest::newRow("form data separator") << 44.58 << 102.66 << 44.58 << 120.12 << solid << false;
    // The only line of the table that starts above the band: -1.06 puts its upper end at 10 - 1.06
    // = 8.94 mm on the page.
    QTest::newRow("cutting line") << 95.91 << -1.06 << 95.91 << 117.47 << int(LineStyle::DashDot)
                                  << false;
    QTest::newRow("right frame, right") << 188.52 << 1.06 << 188.52 << 119.59 << solid << true;
    QTest::newRow("right frame, top") << 117.47 << 1.19 << 188.12 << 1.19 << solid << true;
    QTest::newRow("column rule") << 150.42 << 1.06 << 150.42 << 119.59 << solid << false;
    QTest::newRow("registry rule") << 117.47 << 96.44 << 150.55 << 96.44 << solid << false;
    QTest::newRow("accomplices, solid") << 150.28 << 17.07 << 188.91 << 17.07 << solid << false;
    QTest::newRow("accomplices, dotted") << 150.28 << 101.73 << 188.91 << 101.73 << dotted << false;
}

void TestCardReport::linesInMillimetres() {
    QFETCH(double, x1);
    QFETCH(double, y1);
    QFETCH(double, x2);
    QFETCH(double, y2);
    QFETCH(int, style);
    QFETCH(bool, thick);
    TestDatabase db;
    // No record is added: the frames and rules print for an empty table too, so nothing here
    // depends on values.
    auto table = db.openRecordTable();
    const auto page = cardPage(*table);
    const Primitive* line = lineAt(page, x1, y1, x2, y2);
    QVERIFY(line);
    QCOMPARE(int(line->style), style);
    QVERIFY(same(line->width, thick ? 0.5292 : 0.2646));
}

void TestCardReport::formNumberBoxCoversTheRulesBeneathIt() {
    TestDatabase db;
    auto table = db.openRecordTable();
    const auto page = cardPage(*table);
    int box = -1;
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i].kind == Primitive::Kind::Rectangle) {
            // A second rectangle stops the test here, so box stays the index of the one rectangle
            // on the page.
            QCOMPARE(box, -1);
            box = int(i);
        }
    QVERIFY(box >= 0);
    // The expected box is built from its edges: width 71.97 - 61.38 = 10.59 and height 11.91 -
    // 1.06 = 10.85, with the corner at 73.38, 11.06 on the page.
    QCOMPARE(page[std::size_t(box)].box,
             QRectF(12 + 61.38, 10 + 1.06, 71.97 - 61.38, 11.91 - 1.06));
    // The vector is in drawing order, so a smaller index lies underneath. A horizontal or vertical
    // line spans a rectangle without height or width, which QRectF::intersects does not report as
    // crossing; widening it by 0.01 mm on each side gives it an area, and normalized puts its
    // corners in order first.
    const QRectF inside = page[std::size_t(box)].box;
    // Every line that crosses the box is drawn before it; its text after it.
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i].kind == Primitive::Kind::Line &&
            inside.intersects(QRectF(page[i].line.p1(), page[i].line.p2())
                                  .normalized()
                                  .adjusted(-0.01, -0.01, 0.01, 0.01)))
            QVERIFY2(int(i) < box, qPrintable(QString::number(page[i].line.y1())));
    const Primitive* text = first(page, QStringLiteral("ÖRNEK"));
    QVERIFY(text);
    // Subtracting the start of the vector turns the pointer from first into an index that can be
    // compared with box; this holds as long as page is not changed.
    QVERIFY(text - page.data() > box);
    QCOMPARE(texts(page).mid(texts(page).indexOf("ÖRNEK"), 4),
             (QStringList{"ÖRNEK", " NO :1", " BİLGİ", "FORMU"}));
}

void TestCardReport::printsTheRecordAsItStands_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("browsing") << int(Table::State::Browse);
    QTest::newRow("editing, unsaved") << int(Table::State::Edit);
    QTest::newRow("inserting, unsaved") << int(Table::State::Insert);
}

void TestCardReport::printsTheRecordAsItStands() {
    QFETCH(int, state);
    TestDatabase db;
    db.addSurnames({"Kaya", "Ak", "Kurt"});
    auto table = db.openRecordTable();
    // Rows count from 0, so this is the second surname added, "Ak"; a card that printed the first
    // or last record instead would fail.
    table->moveToRow(1);
    QString expected = QStringLiteral("Ak");
    if (state == int(Table::State::Edit)) table->edit();
    if (state == int(Table::State::Insert)) table->append();
    if (state != int(Table::State::Browse)) {
        // The new value is set but not posted, so a card that read the stored record instead of
        // the table's current one would miss it.
        table->fieldByName(QStringLiteral("Soyadi"))->setText(QStringLiteral("Değişti"));
        expected = QStringLiteral("Değişti");
    }
    // Taken after edit or append, which may change the current row, so that the comparison below
    // speaks of printing alone.
    const int row = table->currentRow();
    const auto page = cardPage(*table);
    const Primitive* surname = first(page, expected);
    QVERIFY(surname);
    QVERIFY(same(surname->box.left(), 12 + 29.63));
    QVERIFY(same(surname->box.top(), 10 + 6.61));
    // Printing must leave the edit as it was: neither posted nor cancelled, on the same row, still
    // marked modified while unsaved.
    QCOMPARE(int(table->state()), state);
    QCOMPARE(table->currentRow(), row);
    QCOMPARE(table->modified(), state != int(Table::State::Browse));
    QCOMPARE(table->fieldByName(QStringLiteral("Soyadi"))->text(), expected);
}

void TestCardReport::fullLengthValuesStayOnOnePage() {
    TestDatabase db;
    auto table = db.openRecordTable();
    // On the empty table the captions print without values, which gives the count to compare with
    // once the record is there.
    const int blankTexts = int(texts(cardPage(*table)).size());

    Values full;
    // Going through the field definitions rather than a fixed list keeps the values at full length
    // when a size changes. A string field is filled to its last character; a field of a kind not
    // named here stays empty.
    for (const FieldDef& f : tables::recordFields()) {
        if (f.kind == FieldKind::String)
            full.append({f.name, QString(f.size, QChar(u'Ş'))});
        else if (f.kind == FieldKind::Date)
            full.append({f.name, QStringLiteral("2000-12-28")});
        else if (f.kind == FieldKind::Float)
            full.append({f.name, 99999999999.0});
    }
    db.addRecords({full});
    // The table was opened before the record was added; refresh reads it in and first makes it the
    // current one.
    table->refresh();
    table->first();
    int pages = 0;
    const auto page = cardPage(*table, &pages);
    QCOMPARE(pages, 1);
    // Each of the 46 values prints one line, cut to its box; the captions are as before.
    QCOMPARE(int(texts(page).size()), blankTexts + 46);
    // cardPage has let its document go, so the layout is prepared once more to measure the runs.
    // This relies on prepare giving the same fonts under the same numbers each time.
    CardReport report(*table);
    const auto layout = report.prepare();
    for (const Primitive& p : page) {
        if (p.kind != Primitive::Kind::Text) continue;
        QVERIFY(layout->metrics(p.font).width(p.text) <= p.box.width() + 1e-6);
        QVERIFY(p.box.bottom() <= 10 + 125.41);
    }
}

void TestCardReport::emptyTablePrintsABlankCard() {
    TestDatabase db;
    db.addRecords({cardRecord()});
    auto table = db.openRecordTable();
    const auto filled = cardPage(*table);
    // The record is still in the register, but its surname does not begin with x, so the filtered
    // table has nothing to show: the card must cope with having no current record.
    table->setFilter(QStringLiteral("[Soyadi]='x*'"));
    table->setFiltered(true);
    int pages = 0;
    const auto blank = cardPage(*table, &pages);
    QCOMPARE(pages, 1);
    QCOMPARE(linesOf(blank).size(), linesOf(filled).size());
    QCOMPARE(int(linesOf(blank).size()), 67);  // 65 lines and the rules of two captions
    // The 40 values the record fills are gone (it fills Shno too, which the card does not print).
    QCOMPARE(texts(blank).size(), texts(filled).size() - 40);
    QVERIFY(!texts(blank).contains(QStringLiteral("Kaya")));
    QVERIFY(texts(blank).contains(QStringLiteral("Soyadı")));
}

void TestCardReport::pdfIsOnePageWithWholeDates() {
    TestDatabase db;
    db.addRecords({cardRecord()});
    auto table = db.openRecordTable();
    CardReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    // exportPdf returns the number of pages it wrote; pdfinfo is asked as well, so the count is
    // checked against the file itself.
    QCOMPARE(report.exportPdf(path), 1);
    const PdfInfo info = PdfInfo::of(path);
    QCOMPARE(info.pages, 1);
    QVERIFY(info.isA4());
    const QString text = PdfInfo::textOf(path);
    for (const char* field :
         {"Dtarih", "Suctarihi", "Tarih", "Fistarihi", "Csteslimtarihi", "Tutuklanmatarihi"}) {
        // A date cut at its box or broken over two lines would not be found as one string, so this
        // checks in the PDF what datesPrintWhole checks on the composed page.
        const QString date = table->fieldByName(QLatin1String(field))->displayText();
        QVERIFY2(text.contains(date), qPrintable(date + QStringLiteral(" in ") + text));
    }
}

QTEST_MAIN(TestCardReport)
#include "tst_cardreport.moc"
