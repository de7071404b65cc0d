// The report engine on a dataset in memory: band rules and page breaks, numbering, expressions,
// word wrap, the placing of boxes and lines, failures of the data, the pages kept in a file, and
// PDF output.
#include "BackgroundWrite.h"
#include "ComposedDocument.h"
#include "Error.h"
#include "FontFamily.h"
#include "FontMetricsMm.h"
#include "MemorySource.h"
#include "PageReading.h"
#include "PdfInfo.h"
#include "ReportComposer.h"
#include "ReportExpression.h"
#include "ReportLayout.h"
#include "ReportPdf.h"
#include "WordWrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#endif

using namespace pagereading;

namespace {

// A report laid out like the list: A4, margins 10/10/5/5, title 10.58, column header 5.03,
// detail 4.23 and footer 5.82 mm high, so that 60 rows fit the first page and 62 the others.
ReportDefinition listLike(MemorySource* source) {
    // The definition holds a plain pointer to source, so the source must outlive each composition
    // made from it. In PageSetup the fifth number is the left margin: linesAndRectangles sets 12
    // there and finds its boxes shifted by 12 mm.
    ReportDefinition d;
    d.title = QStringLiteral("Deneme");
    d.page = PageSetup{210, 297, 10, 10, 5, 5};
    d.dataset = source;
    // The label's box has neither a left edge nor a width of its own: auto-size takes the width
    // from the text and the band alignment then finds the left edge. The 2.12 does count and puts
    // the text 12.12 mm down the first page, as boxesInTheirBand checks.
    d.addBand(BandKind::Title, 10.58)
        .add(ReportElement::label(QStringLiteral("Başlık"), {0, 2.12, 0, 5.29}))
        .withBandAlignment(BandAlignment::Centre)
        .withAutoSize();
    d.addBand(BandKind::ColumnHeader, 5.03)
        .add(ReportElement::label(QStringLiteral("ADI"), {20, 0, 30, 3.97}))
        .withBottomRule();
    // Tests reach this band as bands[2] and its cells as elements[0], the running number, and
    // elements[1], the name. Adding a band before it or changing the order of the cells breaks
    // them.
    ReportBand& detail = d.addBand(BandKind::Detail, 4.23);
    detail.add(ReportElement::expression(QStringLiteral("COUNT"), {0, 0, 10, 3.97}))
        .withAlignment(TextAlignment::Centre);
    detail.add(ReportElement::field(QStringLiteral("Name"), {20, 0, 30, 3.97}));
    // The width comes from the finished text, so "Sayfa 10" starts further left than "Sayfa 9"
    // while both end at the right margin.
    d.addBand(BandKind::PageFooter, 5.82)
        .add(ReportElement::expression(QStringLiteral("'Sayfa ' + PageNumber"), {0, 0, 0, 3.97}))
        .withBandAlignment(BandAlignment::Right)
        .withAutoSize();
    return d;
}

// Holds pages under the document's default memory budget; the overload below takes the budget as
// an argument.
std::unique_ptr<ComposedDocument> composeList(MemorySource& source) {
    return compose(std::make_shared<const ReportLayout>(listLike(&source)));
}

// The texts of the running-number cells of a document, page after page.
QStringList numbersOf(const ComposedDocument& document) {
    // Works only for layouts whose detail band starts with the COUNT cell, since it takes the
    // first text of each row. The 2 matches the two cells that listLike puts in that band.
    QStringList numbers;
    const int detail = document.layout().band(BandKind::Detail);
    std::vector<QString> texts;
    for (int i = 0; i < document.pageCount(); ++i)
        for (const auto& p : placementsOf(document.page(i), detail)) {
            // The vector is declared outside the loops and filled anew for each row, so texts[0]
            // is this row's number and not one left from the row before.
            document.page(i).texts(p, 2, texts);
            numbers << texts[0];
        }
    return numbers;
}

// Every page of the list over source, in a document that holds budget bytes of pages in memory.
std::unique_ptr<ComposedDocument> composeList(MemorySource& source, std::size_t budget) {
    // Does what pagereading::compose does, except that the budget goes to the document's
    // constructor. It has to be known before the first page arrives, because the document decides
    // where pages are kept as they are added.
    const auto layout = std::make_shared<const ReportLayout>(listLike(&source));
    auto document = std::make_unique<ComposedDocument>(layout, budget);
    ReportComposer composer(layout,
                            [&](ComposedPage&& page) { document->addPage(std::move(page)); });
    composer.run();
    return document;
}

// Records whose names hold Turkish letters, a letter beyond 16 bits, a zero and nothing at all.
void addAwkwardNames(MemorySource& source, int count) {
    // The tests run in order, so 7 wins over 5 and 5 over 3: record 35 is empty, 15 gets the
    // Turkish letters and 9 the zero. U+1D11E takes two QChars, and the zero would cut the name
    // short wherever it was handled as a C string.
    for (int i = 1; i <= count; ++i)
        source.add({i % 7 == 0   ? QString()
                    : i % 5 == 0 ? QStringLiteral("Şükrü İĞDIR %1 \U0001D11E").arg(i)
                    : i % 3 == 0 ? QStringLiteral("a") + QChar(0) + QString::number(i)
                                 : QStringLiteral("Name %1").arg(i)});
}

// Every byte of a page, as it is kept outside memory.
std::string bytesOf(const ComposedPage& page) {
    // appendTo adds to what the string holds, so it has to start empty for two pages to compare
    // equal byte by byte.
    std::string bytes;
    page.appendTo(bytes);
    return bytes;
}

// Points the user's cache folder at path while it lives; the pages' files go into its
// "tovek2002".
class CacheFolder {
public:
    // The variable belongs to the whole process, so the old value is kept and put back. An object
    // of this class must be made before the documents whose files are to go under path, and the
    // tests declare it after the QTemporaryDir so that it is restored before that folder is
    // removed.
    explicit CacheFolder(const QString& path) : m_before(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", path.toLocal8Bit());
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", m_before); }

    // The tests look for files here, so this name must stay the same as the one the program uses
    // below the cache folder.
    static QString pagesIn(const QString& path) { return path + QStringLiteral("/tovek2002"); }

private:
    QByteArray m_before;
};

QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so a file with a leading dot cannot pass for none. A folder
    // that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The descriptors this process holds on files in folder, named or not (none where the system
// does not tell).
QList<int> filesOpenIn(const QString& folder) {
    // Reads the links in /proc/self/fd, which name the file behind each descriptor. A file without
    // a name in the folder still shows a target that begins with the folder's path, so comparing
    // the start finds it where a directory listing would not.
    QList<int> open;
    // Without this check a missing folder would have an empty canonical path, the prefix would be
    // "/" alone, and each descriptor on an absolute path would count.
    if (!QFileInfo(folder).isDir()) return open;
    // The system's links hold resolved paths, so symbolic links in the folder's own path must be
    // resolved before comparing. The closing slash keeps out a neighbour whose name merely begins
    // with this one.
    const QString in = QDir(folder).canonicalPath() + QLatin1Char('/');
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because a link whose target has no name looks broken, and QDir lists
    // broken links only with that flag.
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System))
        if (QFile::symLinkTarget(descriptors.filePath(fd)).startsWith(in)) open << fd.toInt();
    return open;
}

const FontMetricsMm& arial6() {
    // Built at the first call and not at program start, because font metrics need the application
    // object that QTEST_MAIN creates. Later calls share the one object.
    static const FontMetricsMm metrics(ReportFont{QStringLiteral("Arial"), 6});
    return metrics;
}

}  // namespace

// Qt Test runs each private slot as a test, once per row of the slot named like it with _data
// where there is one. The class has no members: each test builds its own source and layout, so
// tests can be added or reordered freely as long as they restore what they change in the process,
// such as the environment or a resource limit.
class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    void pageBreaks_data();
    void pageBreaks();
    void bandsWithoutDataset();
    void numberingRunsAcrossPagesAndRestarts();
    void expressions_data();
    void expressions();
    void invalidExpressionsAndFields_data();
    void invalidExpressionsAndFields();
    void wordWrap_data();
    void wordWrap();
    void linesThatFit_data();
    void linesThatFit();
    void onlyWholeLinesPrint();
    void numbersAndDatesShrinkToFit_data();
    void numbersAndDatesShrinkToFit();
    void boxesInTheirBand();
    void linesAndRectangles();
    void fontsAreMapped_data();
    void fontsAreMapped();
    void failingDataEndsTheWalk();
    void stoppingEndsTheWalk();
    void pagesBeyondTheBudgetGoToAFile_data();
    void pagesBeyondTheBudgetGoToAFile();
    void aPageTheFileLostIsAnError();
    void pdfHasThePages();
    void pdfThatCannotBeWrittenIsAnError();
    void pdfFileLooksAsThePainterDrawsIt();
};

// The footer starts at 297 - 10 - 5.82 = 281.18 mm. On page 1 rows start at 10 + 10.58 + 5.03 =
// 25.61, leaving 255.57 mm, or 60 rows of 4.23. Later pages have no title and start at 15.03,
// leaving 266.15 mm, or 62 rows. A change to a height or margin in listLike changes these counts.
void TestReportEngine::pageBreaks_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("rowsPerPage");

    // A dataset without records still gives one page, with a detail row that prints no text.
    QTest::newRow("empty view: one blank row") << 0 << QList<int>{1};
    QTest::newRow("one record") << 1 << QList<int>{1};
    // 60 and 122 records are the cases where a page fills exactly: they must not leave an empty
    // page behind, while one record more must start a new one.
    QTest::newRow("first page exactly full") << 60 << QList<int>{60};
    QTest::newRow("one record more starts page 2") << 61 << QList<int>{60, 1};
    QTest::newRow("second page exactly full") << 122 << QList<int>{60, 62};
    QTest::newRow("third page begun") << 123 << QList<int>{60, 62, 1};
    // 60 rows, then 15 pages of 62, make 990; the last 10 fall on page 17.
    QTest::newRow("a thousand records")
        << 1000 << QList<int>{60, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 10};
}

void TestReportEngine::pageBreaks() {
    QFETCH(int, records);
    QFETCH(QList<int>, rowsPerPage);
    MemorySource source;
    source.addNumbered(records);
    const auto document = composeList(source);
    const ReportLayout& layout = document->layout();
    const int title = layout.band(BandKind::Title);
    const int header = layout.band(BandKind::ColumnHeader);
    const int detail = layout.band(BandKind::Detail);
    const int footer = layout.band(BandKind::PageFooter);

    QCOMPARE(document->pageCount(), rowsPerPage.size());
    for (int i = 0; i < document->pageCount(); ++i) {
        const ComposedPage& page = document->page(i);
        QCOMPARE(page.number(), i + 1);
        const auto rows = placementsOf(page, detail);
        QCOMPARE(int(rows.size()), rowsPerPage[i]);
        QCOMPARE(int(placementsOf(page, title).size()), i == 0 ? 1 : 0);
        // The column header repeats on each page, but is left out altogether when there are no
        // records.
        QCOMPARE(int(placementsOf(page, header).size()), records == 0 ? 0 : 1);
        const auto footers = placementsOf(page, footer);
        QCOMPARE(int(footers.size()), 1);
        QVERIFY(same(footers[0].top, 281.18));
        // Rows start under the title and the captions, and follow every 4.23 mm.
        const double firstRow = records == 0 ? 20.58 : i == 0 ? 25.61 : 15.03;
        for (std::size_t r = 0; r < rows.size(); ++r)
            QVERIFY2(
                same(rows[r].top, firstRow + double(r) * 4.23),
                qPrintable(
                    QStringLiteral("page %1 row %2 at %3").arg(i + 1).arg(r).arg(rows[r].top)));
        // A full first page ends at 25.61 + 60 × 4.23 = 279.41 mm and a full later one at 15.03 +
        // 62 × 4.23 = 277.29; one more row would end at 283.64 or 281.52 and run into the footer.
        // The 0.001 allows for rounding in the sums.
        QVERIFY(rows.back().top + 4.23 <= 281.18 + 0.001);
    }
    if (records == 0) {
        // Neither the column caption nor a running number is drawn: the blank row takes up its
        // height without showing a COUNT of 0 or 1.
        const auto page = document->primitives(0);
        QCOMPARE(texts(page), (QStringList{"Başlık", "Sayfa 1"}));
    }
    // However many pages there are, the data is walked once, and the walk is closed even when
    // there was nothing to read.
    QCOMPARE(source.begun, 1);
    QCOMPARE(source.ended, 1);
}

void TestReportEngine::bandsWithoutDataset() {
    // Without a dataset the detail band prints exactly once with COUNT at 1, and the column header
    // prints too, unlike with a dataset that has no records.
    ReportDefinition d = listLike(nullptr);
    d.bands[2].elements.pop_back();  // the field: there is nothing to read it from
    const auto document = compose(std::make_shared<const ReportLayout>(d));
    QCOMPARE(document->pageCount(), 1);
    const auto page = document->primitives(0);
    QCOMPARE(texts(page), (QStringList{"Başlık", "ADI", "1", "Sayfa 1"}));
}

void TestReportEngine::numberingRunsAcrossPagesAndRestarts() {
    MemorySource source;
    source.addNumbered(130);
    // Both runs use one layout, so a count or page number kept in the layout instead of the
    // composer would make the second run start at 131.
    const auto layout = std::make_shared<const ReportLayout>(listLike(&source));
    QStringList expected;
    for (int i = 1; i <= 130; ++i) expected << QString::number(i);
    for (int run = 0; run < 2; ++run) {
        const auto document = compose(layout);
        QCOMPARE(numbersOf(*document), expected);
        // Page 2 has no title, so its first text is the caption ADI and the first row's number and
        // name come at 1 and 2. It starts at 61 because page 1 took 60.
        QCOMPARE(texts(document->primitives(1)).mid(1, 2), (QStringList{"61", "Name 61"}));
        // 130 records are 60 + 62 + 8, so the third page is the last. The footer is drawn after
        // the rows, which is why its text comes last.
        QCOMPARE(texts(document->primitives(2)).last(), QStringLiteral("Sayfa 3"));
    }
}

void TestReportEngine::expressions_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::newRow("literal") << "'Sayfa'"
                             << "Sayfa";
    // A doubled quote inside a literal stands for one quote and does not end the literal.
    QTest::newRow("quote in a literal") << "'Ali''nin'"
                                        << "Ali'nin";
    QTest::newRow("page number joined") << "'Sayfa ' + PageNumber"
                                        << "Sayfa 7";
    QTest::newRow("count") << "COUNT"
                           << "42";
    QTest::newRow("functions ignore case") << "count + '/' + pagenumber"
                                           << "42/7";
    QTest::newRow("field in brackets") << "[Name] + ' ' + [City]"
                                       << "Ayşe Van";
    // A name that is no function is taken as a field even without brackets.
    QTest::newRow("field by its name") << "City"
                                       << "Van";
}

void TestReportEngine::expressions() {
    QFETCH(QString, expression);
    QFETCH(QString, value);
    MemorySource source({QStringLiteral("Name"), QStringLiteral("City")});
    source.add({QStringLiteral("Ayşe"), QStringLiteral("Van")});
    // Fields are read from the record the source stands on, so it must be on one before evaluate
    // is called; past the end fieldText gives an empty string.
    source.first();
    ReportExpression e = ReportExpression::parse(expression);
    e.bind(&source);
    // The running count is passed first and the page number second. The two differ here so that
    // swapping them would show.
    QCOMPARE(e.evaluate(42, 7), value);
}

void TestReportEngine::invalidExpressionsAndFields_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "Invalid expression \"\": a term is missing";
    QTest::newRow("open quote") << "'Sayfa"
                                << "Invalid expression \"'Sayfa\": a quote is not closed";
    QTest::newRow("missing plus") << "'a' 'b'"
                                  << "Invalid expression \"'a' 'b'\": '+' expected before ''b''";
    // Parsing sees only the text, so a field that does not exist can come to light only in bind,
    // which has the source. The test therefore makes both calls inside one try.
    QTest::newRow("unknown field") << "[Soyadi]"
                                   << "Field 'Soyadi' not found";
}

void TestReportEngine::invalidExpressionsAndFields() {
    QFETCH(QString, expression);
    QFETCH(QString, message);
    MemorySource source;
    try {
        ReportExpression e = ReportExpression::parse(expression);
        e.bind(&source);
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestReportEngine::wordWrap_data() {
    QTest::addColumn<QString>("text");
    // Giving the width as a text and not in millimetres keeps the cases independent of the font's
    // exact measures: "KARA MEHME" makes a box one letter too narrow for "KARA MEHMET".
    QTest::addColumn<QString>("fitting");  // the box is as wide as this text
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits as it is") << "KARA MEHMET"
                                   << "KARA MEHMET" << 3 << QStringList{"KARA MEHMET"};
    QTest::newRow("breaks after a space") << "KARA MEHMET"
                                          << "KARA MEHME" << 3 << QStringList{"KARA", "MEHMET"};
    QTest::newRow("breaks at the last space that fits")
        << "AB CD EF"
        << "AB CD E" << 3 << QStringList{"AB CD", "EF"};
    // A hyphen stays at the end of its line, whereas spaces at a break belong to neither line.
    QTest::newRow("breaks after a hyphen") << "KÖY-MAHALLE"
                                           << "KÖY-MAHAL" << 3 << QStringList{"KÖY-", "MAHALLE"};
    QTest::newRow("spaces at a break are dropped") << "ALİ    VELİ"
                                                   << "ALİ    V" << 3 << QStringList{"ALİ", "VELİ"};
    // A word with no place to break is cut after the last letter that fits. With a limit of one
    // line, as in the next case, the rest is dropped.
    QTest::newRow("long word cut at the box width")
        << "ABCDEFGHIJ"
        << "ABCDE" << 3 << QStringList{"ABCDE", "FGHIJ"};
    QTest::newRow("long word, one line") << "ABCDEFGHIJ"
                                         << "ABCDE" << 1 << QStringList{"ABCDE"};
    QTest::newRow("only the lines asked for") << "BİR İKİ ÜÇ"
                                              << "BİR" << 2 << QStringList{"BİR", "İKİ"};
    // The box is wider than each of the lines, so only the line breaks in the text divide it. The
    // space before NO is kept, as it does not come from a wrap, and the empty line uses up one of
    // the four.
    QTest::newRow("each line a paragraph")
        << "ÖRNEK\n NO :1\n\nFORMU"
        << "FORMU ÖRNEK" << 4 << QStringList{"ÖRNEK", " NO :1", "", "FORMU"};
    QTest::newRow("trailing spaces do not wrap") << "Soyadı           "
                                                 << "Soyadı" << 3 << QStringList{"Soyadı"};
}

void TestReportEngine::wordWrap() {
    QFETCH(QString, text);
    QFETCH(QString, fitting);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    const double width = arial6().width(fitting);
    const std::vector<QString> wrapped = wordwrap::wrap(text, width, arial6(), maxLines);
    QCOMPARE(QStringList(wrapped.begin(), wrapped.end()), lines);
    // The box width is itself the measured width of a text, so a line may fill it exactly; the
    // small margin keeps rounding from failing such a line.
    for (const QString& line : wrapped) QVERIFY(arial6().width(line) <= width + 1e-6);
}

void TestReportEngine::linesThatFit_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("boxHeight");
    QTest::addColumn<int>("lines");
    QTest::newRow("6 pt list cell") << 6.0 << 3.97 << 1;
    QTest::newRow("8 pt card value") << 8.0 << 4.23 << 1;
    QTest::newRow("5 pt form-number box") << 5.0 << 9.79 << 4;
    // The two 7 pt cases share a font and differ only in height: 9.26 mm takes three lines and
    // 6.61 mm two, so 2.65 mm less costs exactly one line. What is left over below the last whole
    // line does not count.
    QTest::newRow("7 pt three-line block") << 7.0 << 9.26 << 3;
    QTest::newRow("7 pt two-line block") << 7.0 << 6.61 << 2;
    // Zero is a valid answer: a box lower than one line is not rounded up to one.
    QTest::newRow("too low for one line") << 8.0 << 2.0 << 0;
}

void TestReportEngine::linesThatFit() {
    QFETCH(double, points);
    QFETCH(double, boxHeight);
    QFETCH(int, lines);
    const FontMetricsMm metrics(ReportFont{QStringLiteral("Arial"), points});
    QCOMPARE(wordwrap::linesThatFit(boxHeight, metrics), lines);
}

void TestReportEngine::onlyWholeLinesPrint() {
    MemorySource source;
    source.add({QStringLiteral("ÇOK UZUN BİR DEĞER KUTUYA SIĞMAZ")});
    source.add({QStringLiteral("KELİMEDENDAHAGENİŞBİRKELİME")});
    ReportDefinition d = listLike(&source);
    // Narrows the name cell from 30 to 15 mm, so that the first value has to break at a space and
    // the second, a single word, has to be cut.
    d.bands[2].elements[1].box.setWidth(15);
    const auto document = compose(std::make_shared<const ReportLayout>(d));
    const auto page = document->primitives(0);
    // The value of each row prints its first wrapped line only, inside its box.
    const QStringList shown = texts(page).mid(2, 4);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], QStringLiteral("1"));
    // The space added after the shown text proves that the line ended at the end of a word and not
    // within one.
    QVERIFY(QStringLiteral("ÇOK UZUN BİR DEĞER KUTUYA SIĞMAZ").startsWith(shown[1] + ' '));
    QCOMPARE(shown[2], QStringLiteral("2"));
    QVERIFY(QStringLiteral("KELİMEDENDAHAGENİŞBİRKELİME").startsWith(shown[3]));
    // The word has 27 letters, so fewer means that it was cut.
    QVERIFY(shown[3].size() < 27);
    for (const Primitive& p : page) {
        // Picks the two values: their boxes start at 5 + 20 = 25 mm. The caption ADI has the same
        // left edge but lies at 20.58 mm, above the first row at 25.61, and is left out by the
        // second condition.
        if (p.kind != Primitive::Kind::Text || p.box.left() != 25 || p.box.top() < 25) continue;
        const FontMetricsMm& metrics = document->layout().metrics(p.font);
        QVERIFY(metrics.width(p.text) <= 15 + 1e-6);
        // Adding one narrow letter already goes over the width, so the line was not broken earlier
        // than needed.
        QVERIFY(metrics.width(p.text + QStringLiteral("İ")) > 15);
    }
}

void TestReportEngine::numbersAndDatesShrinkToFit_data() {
    QTest::addColumn<QString>("expression");  // empty: a field element reading Value
    QTest::addColumn<bool>("numberField");    // Value holds numbers or dates
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("smaller");  // printed below the element's 6 points

    // A value that is a number or a date must never print cut, since 1000000 shown as 10000 would
    // read as another number. It gets a smaller font instead, while text keeps its size and loses
    // what does not fit.
    QTest::newRow("number that fits") << "" << true << "12345" << 6.35 << 3.97 << "12345" << false;
    QTest::newRow("number too wide")
        << "" << true << "1000000" << 6.35 << 3.97 << "1000000" << true;
    QTest::newRow("date too wide")
        << "" << true << "14.01.1970" << 9.0 << 3.97 << "14.01.1970" << true;
    // Height alone can force the smaller font: "12" is narrow enough for 10 mm, but a 6 pt line is
    // higher than 1.5 mm.
    QTest::newRow("number too low") << "" << true << "12" << 10.0 << 1.5 << "12" << true;
    QTest::newRow("COUNT too wide") << "COUNT" << false << "" << 1.0 << 3.97 << "1" << true;
    // An expression counts as a number when its parts are numbers: the value 123456 joined with a
    // COUNT of 1 gives 1234561.
    QTest::newRow("number fields joined")
        << "[Value] + COUNT" << true << "123456" << 6.35 << 3.97 << "1234561" << true;
    QTest::newRow("digits in a text field are cut")
        << "" << false << "1000000" << 6.35 << 3.97 << "10000" << false;
    // One literal is enough to make the whole expression text, so "No 1" wraps at the space and
    // only "No" prints, at full size.
    QTest::newRow("a literal makes text")
        << "'No ' + COUNT" << false << "" << 3.0 << 3.97 << "No" << false;
}

void TestReportEngine::numbersAndDatesShrinkToFit() {
    QFETCH(QString, expression);
    QFETCH(bool, numberField);
    QFETCH(QString, value);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, shown);
    QFETCH(bool, smaller);
    MemorySource source({QStringLiteral("Value")});
    source.add({value});
    // Must be set before the layout is made from the source below, as that is where the report
    // gets to know its fields.
    if (numberField) source.markNumbersOrDates({QStringLiteral("Value")});
    ReportDefinition d;
    d.page = PageSetup{210, 297, 10, 10, 5, 5};
    d.font = ReportFont{QStringLiteral("Arial"), 6};
    d.dataset = &source;
    const QRectF box(20, 0, width, height);
    d.addBand(BandKind::Detail, 10)
        .add(expression.isEmpty() ? ReportElement::field(QStringLiteral("Value"), box)
                                  : ReportElement::expression(expression, box))
        .withAlignment(TextAlignment::Right);
    const auto document = compose(std::make_shared<const ReportLayout>(d));
    const auto page = document->primitives(0);
    QCOMPARE(texts(page), QStringList{shown});
    // The report has one element and one record, so this is the only text on the page.
    const Primitive& p = page.front();
    const ReportLayout& layout = document->layout();
    const ReportFont& font = layout.font(p.font);
    QCOMPARE(font.pointSize < 6, smaller);
    // Inside its box, flush with its right edge, top on the box's top edge.
    const double textWidth = layout.metrics(p.font).width(p.text);
    QVERIFY(textWidth <= width + 1e-6);
    // The box starts at the left margin of 5 plus 20, so its right edge is at 25 + width. The
    // origin is where the text starts, hence the text's width is added, measured in the font
    // actually used.
    QVERIFY(same(p.origin.x() + textWidth, 25 + width));
    QVERIFY(same(p.box.top(), 10));
    QVERIFY(p.box.height() <= height + 1e-6);
    if (smaller) {  // the largest size that fits, to a quarter point
        const FontMetricsMm larger(ReportFont{font.family, font.pointSize + 0.25});
        // Sizes go down in quarter points, so the next larger size must break at least one of the
        // two limits; otherwise the text was shrunk more than needed.
        QVERIFY(larger.width(p.text) > width || larger.height() > height);
    }
}

void TestReportEngine::boxesInTheirBand() {
    MemorySource source;
    source.add({QStringLiteral("Ali")});
    const auto document = composeList(source);
    const auto page = document->primitives(0);
    const ReportLayout& layout = document->layout();

    // Centred across the band: as far from the left margin as from the right one.
    const Primitive* title = first(page, QStringLiteral("Başlık"));
    QVERIFY(title);
    // 205 is the page width of 210 less the right margin of 5.
    QVERIFY(same(title->box.left() - 5, 205 - title->box.right()));
    QVERIFY(same(title->box.top(), 12.12));
    QVERIFY(same(title->box.width(), layout.metrics(title->font).width(title->text)));
    // Flush right with the right margin, fitted to the text.
    const Primitive* footer = first(page, QStringLiteral("Sayfa 1"));
    QVERIFY(footer);
    QVERIFY(same(footer->box.right(), 205));
    QVERIFY(same(footer->box.top(), 281.18));
    QVERIFY(same(footer->origin.x(), footer->box.left()));
    // A text's origin lies on its baseline, so it is the font's ascent below the top of the box.
    QVERIFY(same(footer->origin.y(), 281.18 + layout.metrics(footer->font).ascent()));
    // Centred in its own box.
    const Primitive* number = first(page, QStringLiteral("1"));
    QVERIFY(number);
    // Alignment within a box moves only the origin: the box keeps its full 10 mm from the left
    // margin, unlike the auto-sized title and footer, whose boxes shrink to the text.
    QVERIFY(same(number->box.left(), 5));
    QVERIFY(same(number->box.width(), 10));
    const double w = layout.metrics(number->font).width(QStringLiteral("1"));
    QVERIFY(same(number->origin.x(), 5 + (10 - w) / 2));
    // The caption's 1-point rule along its box's bottom edge, across the box.
    const Primitive* caption = first(page, QStringLiteral("ADI"));
    QVERIFY(caption);
    // The caption's rule is the only line in this report, so the first one found is the right one.
    const auto rule = std::find_if(page.begin(), page.end(), [](const Primitive& p) {
        return p.kind == Primitive::Kind::Line;
    });
    QVERIFY(rule != page.end());
    QVERIFY(same(rule->width, 25.4 / 72));
    QVERIFY(same(rule->line.x1(), 25));
    QVERIFY(same(rule->line.x2(), 55));
    // A line's coordinates run along its middle. Adding half the thickness gives its lower edge,
    // which must meet the bottom of the caption's box at 20.58 + 3.97 = 24.55 mm, so the rule lies
    // inside the box.
    QVERIFY(same(rule->line.y1() + rule->width / 2, 20.58 + 3.97));
}

void TestReportEngine::linesAndRectangles() {
    ReportDefinition d;
    // The left margin of 12 differs from the other three, so mixing up the margins would show in
    // the positions below.
    d.page = PageSetup{210, 297, 10, 10, 12, 10};
    ReportBand& band = d.addBand(BandKind::Detail, 50);
    band.add(ReportElement::horizontalLine({1, 2, 30, 4}, LineStyle::Dotted));
    band.add(ReportElement::verticalLine({5, 1, 2, 20}, LineStyle::DashDot, LineWeight::Thick));
    band.add(ReportElement::rectangle({10, 10, 5, 6}));
    band.add(ReportElement::label(QStringLiteral("Üstte"), {10, 10, 5, 6}));
    const auto document = compose(std::make_shared<const ReportLayout>(d));
    const auto page = document->primitives(0);
    QCOMPARE(page.size(), std::size_t(4));
    QCOMPARE(page[0].kind, Primitive::Kind::Line);
    QCOMPARE(page[0].style, LineStyle::Dotted);
    QVERIFY(same(page[0].width, 0.2646));
    // The line runs through the middle of its box: down the page that is 10 + 2 + 4 / 2 = 14 mm,
    // and across from 12 + 1 = 13 to 43.
    QCOMPARE(page[0].line, QLineF(13, 14, 43, 14));
    QCOMPARE(page[1].style, LineStyle::DashDot);
    QVERIFY(same(page[1].width, 0.5292));
    // Here the middle is taken across the box: 12 + 5 + 2 / 2 = 18 mm, from 10 + 1 = 11 down to
    // 31. The thick weight is twice the thin one and does not move the line.
    QCOMPARE(page[1].line, QLineF(18, 11, 18, 31));
    QCOMPARE(page[2].kind, Primitive::Kind::Rectangle);
    // Unlike a line, a rectangle keeps its box and is only moved by the margins. The label shares
    // that box, so the order of the primitives decides which one is on top.
    QCOMPARE(page[2].box, QRectF(22, 20, 5, 6));
    QCOMPARE(page[3].kind, Primitive::Kind::Text);  // drawn over the rectangle
}

void TestReportEngine::fontsAreMapped_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("Arial") << "Arial";
    QTest::newRow("Tahoma") << "Tahoma";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif";
    QTest::newRow("any case") << "tahoma";
}

// The windows and the reports draw every Windows sans font in one installed family.
void TestReportEngine::fontsAreMapped() {
    QFETCH(QString, family);
    const QString sans = QStringLiteral("Liberation Sans");
    QCOMPARE(ui::fontFamily(family), sans);
    // QFontInfo tells which font the system really uses, not the one asked for, so this fails
    // where Liberation Sans is not installed even if the mapping is right.
    QCOMPARE(QFontInfo(ReportFont{family, 8}.qfont()).family(), sans);
}

void TestReportEngine::failingDataEndsTheWalk() {
    MemorySource source;
    source.addNumbered(100);
    source.failAt(70);
    const auto layout = std::make_shared<const ReportLayout>(listLike(&source));
    ComposedDocument document(layout);
    // The composer is built here and not through compose(), since the exception would take that
    // function's document with it and the pages made before the failure could not be examined.
    ReportComposer composer(layout, [&](ComposedPage&& p) { document.addPage(std::move(p)); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, composer.run());
    QVERIFY(composer.finished());
    QCOMPARE(source.ended, 1);
    // The page being composed was closed: the rows printed so far, and its footer.
    QCOMPARE(document.pageCount(), 2);
    QCOMPARE(numbersOf(document).size(), 70);
    QCOMPARE(texts(document.primitives(1)).last(), QStringLiteral("Sayfa 2"));
}

void TestReportEngine::stoppingEndsTheWalk() {
    MemorySource source;
    source.addNumbered(1000);
    const auto layout = std::make_shared<const ReportLayout>(listLike(&source));
    int pages = 0;
    {
        ReportComposer composer(layout, [&](ComposedPage&&) { ++pages; });
        // True means that there is more to do. The 100 records fill page 1 and put 40 rows on page
        // 2, so just one page has been handed over and the walk is still open.
        QVERIFY(composer.step(100));
        QCOMPARE(source.begun, 1);
        QCOMPARE(source.ended, 0);
        QCOMPARE(source.current(), 100);
    }
    // Leaving the block destroyed the unfinished composer, which has to end the walk itself, or
    // the source would stay in it.
    QCOMPARE(source.ended, 1);
    QCOMPARE(pages, 1);  // the second page, begun, was dropped with the composer

    ReportComposer composer(layout, [&](ComposedPage&&) { ++pages; });
    composer.step(100);
    // Unlike destruction, stop() closes the page being composed and hands it over: the count goes
    // from 1 to 2 with the full page and to 3 with the begun one.
    composer.stop();
    QVERIFY(composer.finished());
    // A finished composer takes further calls and does nothing; the walk is not ended a second
    // time, as the next check shows.
    QVERIFY(!composer.step(100));
    QCOMPARE(source.ended, 2);
    QCOMPARE(pages, 3);
}

void TestReportEngine::pagesBeyondTheBudgetGoToAFile_data() {
    QTest::addColumn<qulonglong>("budget");
    QTest::addColumn<QString>("folder");  // "own", "unmade" or "full"
    QTest::addColumn<bool>("fileUsed");

    QTest::newRow("within the budget")
        << qulonglong(ComposedDocument::kMemoryBudget) << "own" << false;
    // 20 << 10 is 20480 bytes, less than the pages need, so part of them go to the file. A budget
    // of 0 sends them there from the first page on.
    QTest::newRow("beyond 20 KB") << qulonglong(20 << 10) << "own" << true;
    QTest::newRow("none in memory") << qulonglong(0) << "own" << true;
    QTest::newRow("no folder for the file") << qulonglong(0) << "unmade" << false;
#ifdef Q_OS_UNIX
    QTest::newRow("disk full part way") << qulonglong(0) << "full" << true;
#endif
}

// Pages read back from the file are the pages composed, and the file is the user's alone and
// goes with the document. Where it cannot be made or written, the pages stay in memory.
void TestReportEngine::pagesBeyondTheBudgetGoToAFile() {
    QFETCH(qulonglong, budget);
    QFETCH(QString, folder);
    QFETCH(bool, fileUsed);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    if (folder == "unmade") {  // a file where the folder would be
        QFile blocking(cache);
        QVERIFY(blocking.open(QIODevice::WriteOnly));
    }
    // In force before the first document is made and until the last one is gone, as the locals
    // below are destroyed first.
    const CacheFolder cacheFolder(cache);
    const QString tmp = CacheFolder::pagesIn(cache);
    MemorySource source;
    addAwkwardNames(source, 2000);
    // The pages to compare with, held in memory throughout; the zero fileBytes below confirms it.
    // 2000 records are 60 + 31 × 62 + 18, hence 33 pages.
    const auto held = composeList(source, ComposedDocument::kMemoryBudget);
    QCOMPARE(held->pageCount(), 33);
    QCOMPARE(held->fileBytes(), std::size_t(0));

    std::unique_ptr<ComposedDocument> document;
#ifdef Q_OS_UNIX
    constexpr rlim_t kFileLimit = 40 << 10;  // about five pages
    rlimit before{};
    if (folder == "full") {
        // Writing past the limit fails as on a full disk, instead of ending the program.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered, because a process without privileges may raise that
        // again up to the hard limit, but not the hard limit itself.
        rlimit limited = before;
        limited.rlim_cur = kFileLimit;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    document = composeList(source, std::size_t(budget));
    if (folder == "full") {
        // The limit holds for the whole process, so it is lifted as soon as the document is
        // composed and before the other checks, which might write something themselves.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
        // Both bounds matter: some pages reached the file before it was full, and the file never
        // grew past the limit. The pages after that stayed in memory, and the comparison below
        // runs over both kinds.
        QVERIFY(document->fileBytes() > 0);
        QVERIFY(document->fileBytes() <= kFileLimit);
    }
#else
    document = composeList(source, std::size_t(budget));
#endif
    QCOMPARE(document->fileBytes() > 0, fileUsed);
    // Left out for "full", where most pages stay in memory and no such saving can be expected.
    if (folder == "own" && fileUsed) QVERIFY(document->heapBytes() < held->heapBytes() / 2);

    QCOMPARE(document->pageCount(), held->pageCount());
    for (int i = 0; i < held->pageCount(); ++i) {
        QCOMPARE(document->page(i).number(), i + 1);
        // Compares the stored form, which shows a difference even where the drawn texts would be
        // the same.
        QVERIFY2(bytesOf(document->page(i)) == bytesOf(held->page(i)),
                 qPrintable(QStringLiteral("page %1").arg(i + 1)));
        QCOMPARE(texts(document->primitives(i)), texts(held->primitives(i)));
    }
    QCOMPARE(numbersOf(*document).size(), 2000);
    // Page 33 holds records 1983 to 2000. 1998 divides by 3 but not by 5 or 7, so its name has a
    // zero after the a, which is drawn as a space.
    QVERIFY(texts(document->primitives(32)).contains(QStringLiteral("a 1998")));

#ifdef Q_OS_LINUX
    if (fileUsed) {
        // The file has no name in the folder, and only its owner may open either.
        struct stat folderStatus {};
        QCOMPARE(stat(QFile::encodeName(tmp).constData(), &folderStatus), 0);
        // The mask removes the bits for the kind of file and leaves the permissions.
        QCOMPARE(int(folderStatus.st_mode & 0777), 0700);
        QCOMPARE(filesIn(tmp), QStringList());
        const QList<int> open = filesOpenIn(tmp);
        // One descriptor serves the whole document. held has none, as it never went beyond its
        // budget.
        QCOMPARE(open.size(), 1);
        struct stat status {};
        QCOMPARE(fstat(open[0], &status), 0);
        QCOMPARE(int(status.st_mode & 0777), 0600);
    }
#endif
    // held and the cache folder are still there, so what is gone afterwards went with this
    // document.
    document.reset();
    if (folder != "unmade") {
        QCOMPARE(filesIn(tmp), QStringList());
        QCOMPARE(filesOpenIn(tmp), QList<int>());
    }
}

// A page whose bytes the file no longer holds is a clear error where it is read, and a PDF of
// the document written in the background fails with it and keeps no file.
void TestReportEngine::aPageTheFileLostIsAnError() {
#ifndef Q_OS_LINUX
    QSKIP("the file's descriptor is found through /proc");
#endif
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const CacheFolder cacheFolder(cache);
    const QString tmp = CacheFolder::pagesIn(cache);
    MemorySource source;
    source.addNumbered(1000);
    const auto document = composeList(source, 20 << 10);
    const QList<int> open = filesOpenIn(tmp);
    QCOMPARE(open.size(), 1);
    // Cuts the file behind the document's back through the document's own descriptor, the only way
    // to reach a file without a name. The pages written last are lost, while the start remains.
    QCOMPARE(ftruncate(open[0], off_t(document->fileBytes() / 2)), 0);

    // The first page can still be read: after the title and the caption comes the number of the
    // first row. value() gives an empty string if there are fewer texts, so the check fails
    // instead of crashing.
    QCOMPARE(texts(document->primitives(0)).value(2), QStringLiteral("1"));
    try {
        // 1000 records make 17 pages, so this is the last one. The index starts at 0, but the
        // message counts from 1 and says 17.
        document->page(16);
        QFAIL("a page the file lost was read");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Önizlemenin 17. sayfası geçici dosyadan "
                                                       "okunamadı")),
                 qPrintable(e.message()));
    }

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    // Takes the document by reference, so the document must live until the write has ended; being
    // declared first, it is destroyed last.
    BackgroundWrite write(*document, reportpdf::fileTarget(pdf));
    QSignalSpy ended(&write, &BackgroundWrite::ended);
    QVERIFY(ended.wait(30000));
    // The page number is left open, since the writer fails at the first page it cannot read, which
    // may come before the 17th.
    QVERIFY2(write.failure().startsWith(QStringLiteral("Önizlemenin ")),
             qPrintable(write.failure()));
    QVERIFY(!QFile::exists(pdf));
}

void TestReportEngine::pdfHasThePages() {
    MemorySource source;
    source.addNumbered(123);
    QTemporaryDir dir;
    const QString composed = dir.filePath(QStringLiteral("composed.pdf"));
    // The two ways to a PDF are both checked: writing a composed document, and below, composing
    // straight into the file, which returns the number of pages. 123 records are 60 + 62 + 1, so
    // three pages either way.
    reportpdf::write(*composeList(source), composed);
    const PdfInfo info = PdfInfo::of(composed);
    QCOMPARE(info.pages, 3);
    QVERIFY2(info.isA4(),
             qPrintable(
                 QStringLiteral("%1 x %2").arg(info.pageSize.width()).arg(info.pageSize.height())));

    const QString straight = dir.filePath(QStringLiteral("straight.pdf"));
    QCOMPARE(reportpdf::compose(std::make_shared<const ReportLayout>(listLike(&source)), straight),
             3);
    QCOMPARE(PdfInfo::of(straight).pages, 3);
    QVERIFY(PdfInfo::of(straight).isA4());
}

void TestReportEngine::pdfThatCannotBeWrittenIsAnError() {
    MemorySource source;
    QTemporaryDir dir;
    // The folder "missing" is never made, so the file cannot be opened. The source is empty, but
    // that still gives one page, so there is something to write.
    const QString path = dir.filePath(QStringLiteral("missing/list.pdf"));
    QVERIFY_THROWS_EXCEPTION(Error, reportpdf::write(*composeList(source), path));
    QVERIFY(!QFile::exists(path));
    QVERIFY_THROWS_EXCEPTION(
        Error, reportpdf::compose(std::make_shared<const ReportLayout>(listLike(&source)), path));
    QVERIFY(!QFile::exists(path));
}

// The PDF file of composed pages, as pdftoppm renders its first page in grey at 100 dots per
// inch.
QImage rendered(const QString& pdf) {
    QProcess p;
    // The last argument is the start of the output's name; with -singlefile no page number is
    // added, so the picture becomes the PDF's path with ".png" behind it. If the program is not
    // there or fails, the image is null, which the caller must check.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"),
             QStringLiteral("100"), QStringLiteral("-singlefile"), pdf, pdf});
    p.waitForFinished(60000);
    return QImage(pdf + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The pixels of a and b, of the same size, that differ by more than half the grey scale.
int differentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reads one byte per pixel, so both images must be in the 8-bit grey format that
        // rendered() returns; a's size is used for both.
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) count += std::abs(p[x] - q[x]) > 128 ? 1 : 0;
    }
    return count;
}

// The report's own PDF writer against the painter through Qt's: texts of every size and of the
// Turkish letters, lines of every style and weight, a rectangle over a line, on a full page.
void TestReportEngine::pdfFileLooksAsThePainterDrawsIt() {
    MemorySource source({QStringLiteral("Name")});
    // 55 rows stay below the 60 that fit on the first page, so the whole report is on the one page
    // that gets rendered.
    for (int i = 1; i <= 55; ++i)
        source.add({QStringLiteral("Çağrı Işık Şükrü Öğüt İİ ığüşöç %1").arg(i)});
    ReportDefinition d = listLike(&source);
    ReportBand& detail = d.bands[2];
    detail.add(ReportElement::field(QStringLiteral("Name"), {60, 0, 60, 3.97}))
        .withFont(ReportFont{QStringLiteral("Arial"), 9});
    detail.add(ReportElement::horizontalLine({125, 0, 20, 2}, LineStyle::Dotted));
    detail.add(
        ReportElement::horizontalLine({150, 0, 20, 2}, LineStyle::DashDot, LineWeight::Thick));
    // As high as the row, so the pieces of neighbouring rows meet and form one line down the page.
    detail.add(ReportElement::verticalLine({175, 0, 2, 4.23}));
    detail.add(ReportElement::rectangle({180, 0.5, 10, 3}, LineWeight::Thick));
    detail.add(ReportElement::label(QStringLiteral("Büyük"), {191, 0, 8, 3.97}))
        .withFont(ReportFont{QStringLiteral("Tahoma"), 5});
    const auto layout = std::make_shared<const ReportLayout>(d);
    QTemporaryDir dir;
    const QString painted = dir.filePath(QStringLiteral("painted.pdf"));
    const QString own = dir.filePath(QStringLiteral("own.pdf"));
    // Composes the same layout twice, once for each writer, so a difference between the files
    // comes from the writing and not from the layout.
    reportpdf::write(*compose(layout), painted);
    QCOMPARE(reportpdf::compose(layout, own), 1);
    // The same words in the same order; how a reader lays them out in columns may differ.
    QCOMPARE(PdfInfo::textOf(own).simplified(), PdfInfo::textOf(painted).simplified());
    QCOMPARE(PdfInfo::of(own).fonts, PdfInfo::of(painted).fonts);
    const QImage expected = rendered(painted);
    const QImage actual = rendered(own);
    // Two failed renderings would both be null and of equal size, and would pass the checks below
    // without a pixel compared.
    QVERIFY(!expected.isNull());
    QCOMPARE(actual.size(), expected.size());
    // Edges of glyphs and lines may fall a pixel apart; a text or a line out of place would not.
    const int differing = differentPixels(actual, expected);
    // Allows one pixel in a thousand. A4 at 100 dots per inch is about 827 × 1169 pixels, so
    // roughly 966 may differ.
    QVERIFY2(differing < expected.width() * expected.height() / 1000,
             qPrintable(QString::number(differing)));
}

// Supplies main() with the application object that fonts and painting need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
