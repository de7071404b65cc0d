// The list of wanted persons on real table files: every band at its place in millimetres, page
// breaks and numbering, the empty view, long values, and what composing does to the table.
#include "ComposedDocument.h"
#include "DateFormat.h"
#include "FieldValue.h"
#include "FontMetricsMm.h"
#include "ListReport.h"
#include "PageReading.h"
#include "PdfInfo.h"
#include "ReportLayout.h"
#include "ReportPdf.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pagereading;
using Values = TestDatabase::Values;

namespace {

// Soyadi is the one field that differs between records: person(2) is Kaya2, and the other nine
// fields repeat. No other value begins with Kaya, so pages() can count rows by that prefix.
Values person(int i) {
    return {{"Soyadi", QStringLiteral("Kaya%1").arg(i)},
            {"Adi", QStringLiteral("Ali")},
            {"Babaadi", QStringLiteral("Veli")},
            {"Dtarih", QStringLiteral("1965-05-12")},
            {"Il", QStringLiteral("Van")},
            {"Ilce", QStringLiteral("Erciş")},
            {"Mah", QStringLiteral("Yeni Mah.")},
            {"Sucu", QStringLiteral("Hırsızlık")},
            {"Makam", QStringLiteral("Van C.Savcılığı")},
            {"Dusunceler", QStringLiteral("Firari")}};
}

// Counting starts at 1, so in a table filled by one call the surname Kaya7 stands in row 7, beside
// running number 7. The records are gathered first and handed over in a single addRecords call.
void addPeople(const TestDatabase& db, int count) {
    QList<Values> records;
    for (int i = 1; i <= count; ++i) records << person(i);
    db.addRecords(records);
}

// The report is destroyed on return, so whatever a test reads afterwards has to come from the
// document. Composing also moves the table's cursor and settles a pending change, which some tests
// check after calling this for that effect alone.
std::unique_ptr<ComposedDocument> composeList(Table& table) {
    ListReport report(table);
    return compose(report.prepare());
}

// The current record of a table listed count times over: the list of a register that large,
// composed without writing its records.
class RepeatedRecord : public ReportDataSource {
public:
    // Nothing in this class moves the table, so it must already stand on the record to be
    // repeated. A count of 0 makes eof() true from the start.
    RepeatedRecord(Table& table, int count) : m_record(table), m_count(count) {}

    // The walk is a bare counter. With a count of 3, m_current takes the values 0, 1 and 2, and
    // eof() turns true at 3, after three rows.
    void first() override { m_current = 0; }
    void next() override { ++m_current; }
    bool eof() const override { return m_current >= m_count; }
    int fieldIndex(const QString& name) const override { return m_record.fieldIndex(name); }
    // A field is read from the record on its first use and then served from m_texts, which spares
    // a million-row walk the repeated reads. first() does not clear the cache, so a change to the
    // record after that is not seen here.
    QString fieldText(int index) const override {
        auto it = m_texts.constFind(index);
        if (it == m_texts.constEnd()) it = m_texts.insert(index, m_record.fieldText(index));
        return it.value();
    }
    bool isNumberOrDate(int index) const override { return m_record.isNumberOrDate(index); }

private:
    TableDataSource m_record;
    int m_count;
    int m_current = 0;
    mutable QHash<int, QString> m_texts;
};

// The texts of the running-number cells, page after page.
QStringList numbersOf(const ComposedDocument& document) {
    QStringList numbers;
    const int detail = document.layout().band(BandKind::Detail);
    std::vector<QString> texts;
    for (int i = 0; i < document.pageCount(); ++i)
        for (const auto& p : placementsOf(document.page(i), detail)) {
            // The buffer is refilled for each row. Taking texts[0] relies on the running number
            // being the first dynamic text of the detail band; an element with changing text put
            // before it would break this helper.
            document.page(i).texts(p, document.layout().dynamicCount(detail), texts);
            numbers << texts[0];
        }
    return numbers;
}

}  // namespace

// Qt Test calls the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. Every test builds its own TestDatabase, so none depends on what another
// left behind.
class TestListReport : public QObject {
    Q_OBJECT

private slots:
    void elementsInMillimetres_data();
    void elementsInMillimetres();
    void captionsAreUnderlinedAcrossTheirBoxes();
    void pages_data();
    void pages();
    void numberingRunsAcrossPagesAndRestarts();
    void emptyViewPrintsTitleAndOneEmptyRow();
    void valuesAsTheTableShowsThem();
    void longValuesPrintTheirFirstLine();
    void runningNumbersOfAMillionPrintWhole();
    void cursorEndsOnTheLastListedRecord();
    void pendingChangeIsSettledFirst_data();
    void pendingChangeIsSettledFirst();
    void controlsAreNotifiedOnceAfterTheWalk();
    void pdfHasThePages();
};

// The tops give the vertical grid of page 1: captions at 20.58, the first row at 25.61 and the
// second at 29.84. A row is therefore 4.23 mm high, and the captions take 5.03 mm.
void TestListReport::elementsInMillimetres_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("occurrence");  // 0: the caption or title, 1: the first row's value
    QTest::addColumn<double>("left");     // of the box, mm from the paper's left edge
    QTest::addColumn<double>("top");      // mm from the paper's top edge
    QTest::addColumn<double>("width");    // -1: fitted to the text
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");

    const QString arial = QStringLiteral("Arial");
    QTest::newRow("office") << "SELVAT İL K.K.LIĞI" << 0 << 5.0 << 14.23 << -1.0 << arial << 10.0;
    QTest::newRow("S.NO caption") << "S.NO" << 0 << 5.26 << 20.58 << 6.35 << arial << 6.0;
    QTest::newRow("SOYADI caption") << "SOYADI" << 0 << 14.00 << 20.58 << 18.79 << arial << 6.0;
    QTest::newRow("DOĞ. TARİHİ caption")
        << "DOĞ. TARİHİ" << 0 << 78.55 << 20.58 << 13.49 << arial << 6.0;
    QTest::newRow("IL caption") << "IL" << 0 << 93.37 << 20.58 << 13.49 << arial << 6.0;
    QTest::newRow("KÖY - MAH caption")
        << "KÖY - MAH" << 0 << 120.09 << 20.58 << 15.08 << arial << 6.0;
    QTest::newRow("ARAYAN MAKAM caption")
        << "ARAYAN MAKAM" << 0 << 162.43 << 20.58 << -1.0 << arial << 6.0;
    QTest::newRow("DÜŞÜNCELER caption")
        << "DÜŞÜNCELER" << 0 << 181.48 << 20.58 << 23.55 << arial << 6.0;
    QTest::newRow("running number") << "1" << 0 << 5.26 << 25.61 << 6.35 << arial << 6.0;
    QTest::newRow("Soyadi") << "Kaya1" << 0 << 14.00 << 25.61 << 18.79 << arial << 6.0;
    QTest::newRow("Adi") << "Ali" << 0 << 34.90 << 25.61 << 19.05 << arial << 6.0;
    QTest::newRow("Babaadi") << "Veli" << 0 << 55.80 << 25.61 << 20.64 << arial << 6.0;
    QTest::newRow("Il") << "Van" << 0 << 93.37 << 25.61 << 12.70 << arial << 6.0;
    QTest::newRow("Ilce") << "Erciş" << 0 << 107.92 << 25.61 << 10.32 << arial << 6.0;
    QTest::newRow("Mah") << "Yeni Mah." << 0 << 120.09 << 25.61 << 15.08 << arial << 6.0;
    QTest::newRow("Sucu") << "Hırsızlık" << 0 << 137.03 << 25.61 << 23.02 << arial << 6.0;
    QTest::newRow("Makam") << "Van C.Savcılığı" << 0 << 162.43 << 25.61 << 16.40 << arial << 6.0;
    QTest::newRow("Dusunceler") << "Firari" << 0 << 181.48 << 25.61 << 23.55 << arial << 6.0;
    QTest::newRow("second row") << "Kaya2" << 0 << 14.00 << 29.84 << 18.79 << arial << 6.0;
}

void TestListReport::elementsInMillimetres() {
    QFETCH(QString, text);
    QFETCH(int, occurrence);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(QString, family);
    QFETCH(double, points);
    // Two records are the least that serve the rows of the table above, since "second row" looks
    // for Kaya2. The page is composed afresh for each data row.
    TestDatabase db;
    addPeople(db, 2);
    auto table = db.openRecordTable();
    const auto document = composeList(*table);
    const auto page = document->primitives(0);
    const auto found = find(page, text);
    // This guards the index used next. On failure it prints the texts that are on the page, which
    // shows a misspelt or wrongly cut text at once.
    QVERIFY2(int(found.size()) > occurrence, qPrintable(texts(page).join(" | ")));
    const Primitive& p = *found[std::size_t(occurrence)];
    const ReportFont& font = document->layout().font(p.font);
    QCOMPARE(font.family, family);
    QCOMPARE(font.pointSize, points);
    QVERIFY2(same(p.box.left(), left), qPrintable(QString::number(p.box.left())));
    QVERIFY2(same(p.box.top(), top), qPrintable(QString::number(p.box.top())));
    // The width is measured with the metrics of the layout itself, so the expected position
    // follows the font in use and needs no fixed number.
    const double textWidth = document->layout().metrics(p.font).width(text);
    QVERIFY(same(p.box.width(), width < 0 ? textWidth : width));
    // Left-aligned text starts at its box, centred text sits in its middle.
    const double x =
        p.alignment == TextAlignment::Centre ? left + (p.box.width() - textWidth) / 2 : left;
    // For a box of 6.35 mm at 5.26 and a text measuring 4.35 mm, the centred start is 5.26 + (6.35
    // - 4.35) / 2 = 6.26. A fitted box is as wide as its text, so both alignments then give the
    // left edge.
    QVERIFY(same(p.origin.x(), x));
}

void TestListReport::captionsAreUnderlinedAcrossTheirBoxes() {
    TestDatabase db;
    addPeople(db, 1);
    auto table = db.openRecordTable();
    const auto document = composeList(*table);
    const auto page = document->primitives(0);

    const Primitive* title = first(page, QStringLiteral("Aranan Şahıslar Listesi"));
    QVERIFY(title);
    QCOMPARE(document->layout().font(title->font).family, QStringLiteral("Tahoma"));
    QCOMPARE(document->layout().font(title->font).pointSize, 12.0);
    // The title is centred on the paper: 105 is half of the 210 mm width of A4.
    QVERIFY(same(title->box.center().x(), 105));
    QVERIFY(same(title->box.top(), 12.12));

    // Both lists keep the order of the page, and the loop below pairs them by index. The nth rule
    // must therefore belong to the nth caption.
    std::vector<const Primitive*> captions, rules;
    for (const Primitive& p : page) {
        if (p.kind == Primitive::Kind::Line) rules.push_back(&p);
        // The top edge is enough to pick out the captions: the title starts at 12.12, the office
        // at 14.23 and the first row at 25.61.
        if (p.kind == Primitive::Kind::Text && same(p.box.top(), 20.58)) captions.push_back(&p);
    }
    QCOMPARE(int(captions.size()), 11);
    QCOMPARE(int(rules.size()), 11);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // One point is 25.4 / 72 mm, about 0.353 mm.
        QVERIFY(same(rules[i]->width, 25.4 / 72));
        // The line's y is the middle of its stroke, so half the width is added to reach the lower
        // edge. That edge lies at 24.55, the bottom of a caption box 3.97 mm high.
        QVERIFY(same(rules[i]->line.y1() + rules[i]->width / 2, 20.58 + 3.97));
        QVERIFY(same(rules[i]->line.x1(), captions[i]->box.left()));
        QVERIFY(same(rules[i]->line.x2(), captions[i]->box.right()));
    }
    const Primitive* footer = first(page, QStringLiteral("Sayfa 1"));
    QVERIFY(footer);
    QCOMPARE(document->layout().font(footer->font).pointSize, 8.0);
    // A right edge at 205 leaves 5 mm of the 210 mm paper, the same margin as the office line has
    // on the left.
    QVERIFY(same(footer->box.right(), 205));
    QVERIFY(same(footer->box.top(), 281.18));
}

// Page 1 holds 60 rows and later pages 62, because the title takes 10.58 mm, room for two more
// rows of 4.23 mm. So 122 = 60 + 62 fills two pages exactly, and record 123 begins the third.
void TestListReport::pages_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageRows");
    QTest::newRow("one record") << 1 << 1 << 1;
    QTest::newRow("first page exactly full") << 60 << 1 << 60;
    QTest::newRow("one more: page 2") << 61 << 2 << 1;
    QTest::newRow("two full pages") << 122 << 2 << 62;
    QTest::newRow("page 3 begun") << 123 << 3 << 1;
}

void TestListReport::pages() {
    QFETCH(int, records);
    QFETCH(int, pages);
    QFETCH(int, lastPageRows);
    TestDatabase db;
    addPeople(db, records);
    auto table = db.openRecordTable();
    const auto document = composeList(*table);
    QCOMPARE(document->pageCount(), pages);
    const auto last = document->primitives(pages - 1);
    // Every page has the captions at its top and its number at its foot.
    QCOMPARE(int(find(last, QStringLiteral("SOYADI")).size()), 1);
    // The title stands above the captions on page 1 and pushes them down to 20.58. On a later page
    // they begin at the top margin, 10.0.
    QVERIFY(same(first(last, QStringLiteral("SOYADI"))->box.top(), pages == 1 ? 20.58 : 10.0));
    // The page number has to be the last text in page order, after the rows.
    QCOMPARE(texts(last).last(), QStringLiteral("Sayfa %1").arg(pages));
    // Both sides are booleans: on page 1 the title is found and pages > 1 is false, while on a
    // later page it is missing and the comparison is true.
    QCOMPARE(find(last, QStringLiteral("Aranan Şahıslar Listesi")).empty(), pages > 1);
    int rows = 0;
    for (const Primitive& p : last)
        if (p.kind == Primitive::Kind::Text && p.text.startsWith(QLatin1String("Kaya"))) ++rows;
    QCOMPARE(rows, lastPageRows);
}

void TestListReport::numberingRunsAcrossPagesAndRestarts() {
    TestDatabase db;
    // Sixty-one is the smallest list that needs a second page, so number 61 shows that the count
    // is not begun again at the page break.
    addPeople(db, 61);
    auto table = db.openRecordTable();
    QStringList expected;
    for (int i = 1; i <= 61; ++i) expected << QString::number(i);
    // One report serves both runs, which composeList would not do. A counter left standing after
    // the first run would make the second begin at 62.
    ListReport report(*table);
    for (int run = 0; run < 2; ++run) {
        const auto document = compose(report.prepare());
        QCOMPARE(numbersOf(*document), expected);
        const auto second = document->primitives(1);
        const Primitive* number = first(second, QStringLiteral("61"));
        QVERIFY(number);
        // The row starts 5.03 mm below the captions at 10.0, the same distance as on page 1, where
        // it is 25.61 - 20.58.
        QVERIFY(same(number->box.top(), 15.03));
    }
}

void TestListReport::emptyViewPrintsTitleAndOneEmptyRow() {
    TestDatabase db;
    addPeople(db, 3);
    auto table = db.openRecordTable();
    // Every surname begins with Kaya, so this pattern hides all three records. The table is not
    // empty; its view is.
    table->setFilter(QStringLiteral("[Soyadi]='z*'"));
    table->setFiltered(true);
    const auto document = composeList(*table);
    QCOMPARE(document->pageCount(), 1);
    const auto page = document->primitives(0);
    // The single row prints no text, not even a running number 1, so just the two title lines and
    // the page number remain.
    QCOMPARE(texts(page),
             (QStringList{"Aranan Şahıslar Listesi", "SELVAT İL K.K.LIĞI", "Sayfa 1"}));
    QCOMPARE(indexOf(page, Primitive::Kind::Line), -1);  // no captions, so no rules
    // The one detail band lies directly under the title.
    const int detail = document->layout().band(BandKind::Detail);
    const auto rows = placementsOf(document->page(0), detail);
    QCOMPARE(int(rows.size()), 1);
    // With the captions left out, the row moves up to the height where they would have stood.
    QVERIFY(same(rows[0].top, 20.58));
}

void TestListReport::valuesAsTheTableShowsThem() {
    TestDatabase db;
    addPeople(db, 1);
    auto table = db.openRecordTable();
    // The expected text is taken from the field itself, not from the stored 1965-05-12, and is
    // checked against the application's date format before the page is searched for it.
    const QString date = table->fieldByName(QStringLiteral("Dtarih"))->displayText();
    QCOMPARE(date, dateformat::format(QDate(1965, 5, 12)));
    const auto document = composeList(*table);
    const auto page = document->primitives(0);
    const Primitive* p = first(page, date);
    QVERIFY(p);
    QVERIFY(same(p->box.left(), 78.55));
}

void TestListReport::longValuesPrintTheirFirstLine() {
    TestDatabase db;
    // The three values end their first line in three ways: the surname is one word and must be cut
    // inside it, the crime breaks at a space, and the place breaks after its hyphen.
    db.addRecords({{{"Soyadi", QStringLiteral("KARAMUSTAFAPAŞAOĞULLA")},
                    {"Sucu", QStringLiteral("Çocukların Cinsel İstismarı Suçu")},
                    {"Mah", QStringLiteral("Cumhuriyet-Atatürk Mah.")}}});
    auto table = db.openRecordTable();
    const auto document = composeList(*table);
    const auto page = document->primitives(0);
    const ReportLayout& layout = document->layout();
    // Looks for a text of the first row by the left edge of its column. The result is null when
    // that cell printed nothing, so each use is preceded by a QVERIFY.
    const auto valueAt = [&](double left) -> const Primitive* {
        for (const Primitive& p : page)
            if (p.kind == Primitive::Kind::Text && same(p.box.left(), left) &&
                same(p.box.top(), 25.61))
                return &p;
        return nullptr;
    };
    // Counts what stands in a column below the captions. A wrapped second line would have the same
    // left edge and raise the count to 2.
    const auto onlyLineAt = [&](double left) {
        int n = 0;
        for (const Primitive& p : page)
            if (p.kind == Primitive::Kind::Text && same(p.box.left(), left) && p.box.top() > 25)
                ++n;
        return n;
    };
    const Primitive* surname = valueAt(14.00);
    QVERIFY(surname);
    QVERIFY(QStringLiteral("KARAMUSTAFAPAŞAOĞULLA").startsWith(surname->text));
    QVERIFY(surname->text.size() < 21);  // the one word is cut at the column's width
    QVERIFY(layout.metrics(surname->font).width(surname->text) <= 18.79);
    const Primitive* crime = valueAt(137.03);
    QVERIFY(crime);
    // The added space demands that the line end at a word boundary: "Çocukların Cinsel" passes,
    // while "Çocukların Cin" or the whole text would fail.
    QVERIFY(QStringLiteral("Çocukların Cinsel İstismarı Suçu").startsWith(crime->text + ' '));
    const Primitive* place = valueAt(120.09);
    QVERIFY(place);
    QCOMPARE(place->text, QStringLiteral("Cumhuriyet-"));  // wrapped after the hyphen
    QCOMPARE(onlyLineAt(14.00), 1);
    QCOMPARE(onlyLineAt(137.03), 1);
    QCOMPARE(onlyLineAt(120.09), 1);
}

void TestListReport::runningNumbersOfAMillionPrintWhole() {
    TestDatabase db;
    addPeople(db, 1);
    auto table = db.openRecordTable();
    RepeatedRecord million(*table, 1000001);
    ListReport report(*table);
    // Replaces the table as the source of rows, while the report's bands and columns stay as they
    // are. The source is held by pointer and must live until composer.run() has ended.
    report.definition().dataset = &million;
    const auto layout = report.prepare();
    // Built on the layout that the composer also uses, because the primitives of a page name their
    // fonts by an index into the layout.
    ComposedDocument lastPage(layout);
    int pages = 0;
    ReportComposer composer(layout, [&](ComposedPage&& page) {
        ++pages;
        // Pages arrive one at a time, and those not kept are dropped when the callback returns, so
        // 16,130 pages are never held together. A full page has at least 60 rows; the last one has
        // five, plus captions and footer, which is under 10.
        if (page.placements().size() < 10) lastPage.addPage(std::move(page));
    });
    composer.run();
    // Page 1 takes 60 rows and leaves 999,941. Divided by 62 that is 16,128 full pages and 5 rows
    // over, so 1 + 16,128 + 1 pages.
    QCOMPARE(pages, 16130);
    QCOMPARE(lastPage.pageCount(), 1);

    // The running numbers of the last page, rows 999,997 to 1,000,001, each whole in the
    // largest size that fits its 6.35 mm box, centred in it; the surnames keep their 6 points.
    const auto page = lastPage.primitives(0);
    std::vector<const Primitive*> cells;
    QStringList numbers;
    // The S.NO caption shares this left edge but lies at 10.0 on a later page. The first row is at
    // 15.03, so a limit of 15 separates the two.
    for (const Primitive& p : page)
        if (p.kind == Primitive::Kind::Text && same(p.box.left(), 5.26) && p.box.top() > 15) {
            cells.push_back(&p);
            numbers << p.text;
        }
    QCOMPARE(numbers, (QStringList{"999997", "999998", "999999", "1000000", "1000001"}));
    for (const Primitive* cell : cells) {
        const Primitive& p = *cell;
        const ReportFont& font = layout->font(p.font);
        const double width = layout->metrics(p.font).width(p.text);
        QVERIFY2(width <= 6.35 + 1e-6, qPrintable(QString::number(width)));
        QVERIFY(same(p.box.width(), 6.35));
        QVERIFY(same(p.origin.x(), 5.26 + (6.35 - width) / 2));
        QVERIFY(p.box.height() <= 3.97);
        QCOMPARE(font.family, QStringLiteral("Arial"));
        QVERIFY(font.pointSize < 6);
        // A quarter of a point more would already overflow the box, which proves that the number
        // was shrunk no further than needed in steps of that size.
        QVERIFY(FontMetricsMm(ReportFont{font.family, font.pointSize + 0.25}).width(p.text) > 6.35);
    }
    const Primitive* surname = first(page, QStringLiteral("Kaya1"));
    QVERIFY(surname);
    QCOMPARE(layout->font(surname->font).pointSize, 6.0);
    QCOMPARE(texts(page).last(), QStringLiteral("Sayfa 16130"));

    // The PDF of that page holds the whole numbers.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("last.pdf"));
    reportpdf::write(lastPage, path);
    const QString text = PdfInfo::textOf(path);
    for (const QString& number : numbers) QVERIFY2(text.contains(number), qPrintable(text));
}

void TestListReport::cursorEndsOnTheLastListedRecord() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Ak", "Kara", "Bulut", "Kurt"});
    auto table = db.openRecordTable();
    // Starting in the middle shows that the result does not depend on where the cursor was. Row 4
    // is the last of five, counted from 0.
    table->moveToRow(1);
    composeList(*table);
    QCOMPARE(table->currentRow(), 4);
    // The pattern ignores case and leaves Kaya and Kara. Kurt, the last record of the table, is
    // hidden, so the cursor must end on Kara instead.
    table->setFilter(QStringLiteral("[Soyadi]='ka*'"));
    table->setFiltered(true);
    composeList(*table);
    QCOMPARE(table->fieldByName(QStringLiteral("Soyadi"))->text(), QStringLiteral("Kara"));
}

void TestListReport::pendingChangeIsSettledFirst_data() {
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("changed record is posted") << false << true << QStringList{"Yeni", "Ak"};
    QTest::newRow("untouched edit is cancelled") << false << false << QStringList{"Kaya", "Ak"};
    QTest::newRow("typed new record is posted")
        << true << true << QStringList{"Kaya", "Ak", "Yeni"};
    QTest::newRow("untouched new record vanishes") << true << false << QStringList{"Kaya", "Ak"};
}

void TestListReport::pendingChangeIsSettledFirst() {
    QFETCH(bool, insert);
    QFETCH(bool, typed);
    QFETCH(QStringList, listed);
    TestDatabase db;
    db.addSurnames({"Kaya", "Ak"});
    auto table = db.openRecordTable();
    // An edit works on the record the table opened on, Kaya, so typing Yeni replaces that name. An
    // append puts the new name after Ak.
    insert ? table->append() : table->edit();
    if (typed) table->fieldByName(QStringLiteral("Soyadi"))->setText(QStringLiteral("Yeni"));
    const auto document = composeList(*table);
    QCOMPARE(table->state(), Table::State::Browse);
    QCOMPARE(table->recordCount(), int(listed.size()));
    QStringList shown;
    // Drops captions, title and page number by keeping the expected names alone. A surplus record
    // would slip through here, but the record count checked above catches it.
    for (const QString& t : texts(document->primitives(0)))
        if (listed.contains(t)) shown << t;
    QCOMPARE(shown, listed);
    // A second table on the same database shows what was really stored, apart from the state held
    // by the first.
    auto reopened = db.openRecordTable();
    QCOMPARE(surnamesOf(*reopened), listed);
}

void TestListReport::controlsAreNotifiedOnceAfterTheWalk() {
    TestDatabase db;
    addPeople(db, 150);
    auto table = db.openRecordTable();
    // The spies are attached before composing, so they count whatever the walk over 150 records
    // and three pages lets through.
    QSignalSpy moved(table.get(), &Table::recordMoved);
    QSignalSpy view(table.get(), &Table::viewChanged);
    composeList(*table);
    QVERIFY(!table->controlsDisabled());
    QCOMPARE(view.count(), 1);
    QVERIFY(moved.count() <= 1);  // the move to the first record, not one per record
}

void TestListReport::pdfHasThePages() {
    TestDatabase db;
    addPeople(db, 123);
    auto table = db.openRecordTable();
    ListReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    // The return value is the number of pages written: 60 + 62 + 1 records need three. The file
    // itself is then read back to confirm it.
    QCOMPARE(report.exportPdf(path), 3);
    const PdfInfo info = PdfInfo::of(path);
    QCOMPARE(info.pages, 3);
    QVERIFY(info.isA4());
}

// The class is declared in a .cpp file, so its generated meta-object code has to be included at
// the end or the test would not link.
QTEST_MAIN(TestListReport)
#include "tst_listreport.moc"
