// tovek-db report --printer as a script runs it: the real program printing the list and the card
// on the queues of a print server of the test's own, and what reached the queue.
#include "PdfInfo.h"
#include "People.h"
#include "PrintServer.h"
#include "TestDatabase.h"
#include "ToolRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// With 4 * 60 + 10 = 250 people the fifth page of the list holds only the last ten, and a sixth
// does not exist.
constexpr int kRecordsPerPage = 60;  // details of the list report on one page

PrintServer* server = nullptr;

}  // namespace

// Each test sets what the program said and its exit code against the file the queue wrote. The
// register is filled once and shared, since the tests do nothing but print from it; the output
// file is what init clears between them.
class TestPrintCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void printsThePagesAndCopiesAsked_data();
    void printsThePagesAndCopiesAsked();
    void printsTheCard();
    void printsOnTheDefaultQueue();
    void aPrintThatCannotGoSaysWhy_data();
    void aPrintThatCannotGoSaysWhy();

private:
    toolrun::Run report(const QStringList& arguments) const;

    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> m_db;
};

void TestPrintCommand::initTestCase() {
    // QSKIP in initTestCase makes Qt Test skip the whole class, so a machine without a print
    // server reports a skip rather than a row of failures.
    if (!server->running) QSKIP(qPrintable(QStringLiteral("no print server: ") + server->whyNot));
    m_db = std::make_unique<TestDatabase>();
    addPeople(*m_db, 4 * kRecordsPerPage + 10);  // five pages of the list
}

void TestPrintCommand::init() {
    // Qt Test calls this before every data row too, so a file left by an earlier row cannot pass
    // for the output of the present one, nor spoil the checks that nothing was printed.
    QFile::remove(server->output());
}

// Runs "tovek-db report" with arguments on the test's register and print server, and waits until
// the print system has done what it took.
toolrun::Run TestPrintCommand::report(const QStringList& arguments) const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("CUPS_SERVER"), server->socket());
    // The test's own options come last, so a "--printer" at the end of arguments is followed by
    // "--database", not by a word that could be read as a queue.
    const toolrun::Run run = toolrun::run(
        m_home.path(),
        QStringList{"report"} + arguments + QStringList{"--database", m_db->directory()}, env);
    // Printing goes on after the program has handed over its job, so callers that read the output
    // file straight after need this wait.
    server->queueDone();
    return run;
}

void TestPrintCommand::printsThePagesAndCopiesAsked_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all") << QStringList{"list", "--printer", "tovek"} << "sent 5 pages to tovek"
                         << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("one page") << QStringList{"list", "--printer", "tovek", "--pages", "3"}
                              << "sent 1 page to tovek" << QList<int>{3};
    QTest::newRow("from to") << QStringList{"list", "--pages", "2-4", "--printer=tovek"}
                             << "sent 3 pages to tovek" << QList<int>{2, 3, 4};
    QTest::newRow("list") << QStringList{"list", "--printer", "tovek", "--pages", "2,4"}
                          << "sent 2 pages to tovek" << QList<int>{2, 4};
    QTest::newRow("list of ranges") << QStringList{"--printer", "tovek", "list", "--pages", "1-2,5"}
                                    << "sent 3 pages to tovek" << QList<int>{1, 2, 5};
    // The range is cut to the five pages there are: 4-9 leaves 4 and 5. A range with no page left
    // is an error instead, as the row "no page of the list" shows.
    QTest::newRow("pages past the end")
        << QStringList{"list", "--printer", "tovek", "--pages", "4-9"} << "sent 2 pages to tovek"
        << QList<int>{4, 5};
    // The message counts pages of the report, not sheets: two pages in two copies still say 2,
    // while four reach the queue. The copies are collated, 4, 5, 4, 5 and not 4, 4, 5, 5.
    QTest::newRow("copies of a range")
        << QStringList{"list", "--printer", "tovek", "--pages", "4-5", "--copies", "2"}
        << "sent 2 pages to tovek" << QList<int>{4, 5, 4, 5};
}

void TestPrintCommand::printsThePagesAndCopiesAsked() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QFETCH(QList<int>, printed);
    const toolrun::Run run = report(arguments);
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.lines(), QStringList{said});
    QCOMPARE(server->printedPages(server->output()), printed);
    QVERIFY(PdfInfo::of(server->output()).isA4());
}

void TestPrintCommand::printsTheCard() {
    const toolrun::Run run =
        report({"card", "--record", "7", "--printer", "tovek", "--copies", "2"});
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.lines(), QStringList{"sent 1 page to tovek"});
    // pdftotext ends each page with a form feed, so splitting there gives one text per page;
    // without SkipEmptyParts the empty piece after the last feed would count as a third page.
    const QStringList pages =
        server->run(QStringLiteral("pdftotext"), {server->output(), QStringLiteral("-")})
            .split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    for (const QString& page : pages) {
        QVERIFY2(page.contains(QStringLiteral("Kaya7")), qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("Kaya8")), qPrintable(page));
    }
}

// --printer alone, or followed by the report's name, is the default queue; with none, nothing.
void TestPrintCommand::printsOnTheDefaultQueue() {
    // This queue prints to a file of its own, so the checks can tell its jobs from those of
    // "tovek", whose file must not appear.
    const QString output = server->addQueue(QStringLiteral("varsayilan"), "varsayilan.pdf");
    server->lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("varsayilan")});
    for (const QStringList& arguments :
         {QStringList{"list", "--printer", "--pages", "2"}, QStringList{"--printer", "list"}}) {
        // init clears the file of "tovek" but not this one; removing it in each pass makes
        // QFile::exists below speak of the present pass.
        QFile::remove(output);
        const toolrun::Run run = report(arguments);
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
        QVERIFY(run.lines().first().endsWith(QStringLiteral(" to varsayilan")));
        QVERIFY(QFile::exists(output));
    }
    // The file now holds the second pass, which gave no --pages and so printed the whole list.
    QCOMPARE(server->printedPages(output), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(!QFile::exists(server->output()));

    // Deleting the default queue leaves the print system without one, although "tovek" is still
    // there: the program must not fall back on it.
    server->lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("varsayilan")});
    const toolrun::Run run = report({"list", "--printer"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errorLines(),
             QStringList{"tovek-db: cannot print: the print system has no default queue"});
    QVERIFY(!QFile::exists(server->output()));
}

// Exit code 1 goes with a well-formed command that could not be carried out, 2 with arguments
// refused for what they say.
void TestPrintCommand::aPrintThatCannotGoSaysWhy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("rejecting");  // the queue "tovek" refuses jobs meanwhile
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("queue refusing jobs")
        << QStringList{"list", "--printer", "tovek"} << true << 1
        << "tovek-db: cannot print on tovek: yazıcı şu an iş kabul etmiyor";
    QTest::newRow("no such queue") << QStringList{"list", "--printer", "yok"} << false << 1
                                   << "tovek-db: cannot print on yok: yazıcı bulunamadı";
    QTest::newRow("no page of the list")
        << QStringList{"list", "--printer", "tovek", "--pages", "6-8"} << false << 1
        << "tovek-db: nothing to print: the report has 5 pages, none of them in 6-8";
    QTest::newRow("no record") << QStringList{"card", "--record", "999", "--printer", "tovek"}
                               << false << 1 << "tovek-db: no record with Kod 999";
    QTest::newRow("not a page list")
        << QStringList{"list", "--printer", "tovek", "--pages", "zwei"} << false << 2
        << "tovek-db: --pages: 'zwei' is not a list of pages such as 2,4-6";
    QTest::newRow("no copies") << QStringList{"list", "--printer", "tovek", "--copies", "0"}
                               << false << 2
                               << "tovek-db: --copies: '0' is not a whole number of at least 1";
    QTest::newRow("pages for the PDF")
        << QStringList{"list", "--pdf", "x.pdf", "--pages", "1"} << false << 2
        << "tovek-db: report: --pages and --copies are for --printer";
    QTest::newRow("printer and PDF")
        << QStringList{"list", "--pdf", "x.pdf", "--printer", "tovek"} << false << 2
        << "tovek-db: report: either --pdf FILE or --printer [QUEUE] is required";
}

void TestPrintCommand::aPrintThatCannotGoSaysWhy() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, rejecting);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (rejecting) server->lp(QStringLiteral("cupsreject"), {QStringLiteral("tovek")});
    const toolrun::Run run = report(arguments);
    // Accepting again comes before the checks, because a failing QCOMPARE returns from the
    // function at once and would leave the queue refusing jobs in later tests.
    if (rejecting) server->lp(QStringLiteral("cupsaccept"), {QStringLiteral("tovek")});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.errorLines(), QStringList{message});
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(server->output()));
    QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("x.pdf"))));
}

int main(int argc, char** argv) {
    return runOnPrintServer<QCoreApplication, TestPrintCommand>(argc, argv, server);
}

#include "tst_printcommand.moc"
