// Printing from the preview on a real print system: a print server of the test's own with a
// queue that writes each job to a PostScript file. The printer set-up is the real dialog,
// answered from the test as a user fills it in; what counts is the document the queue wrote.
#include "DialogAnswerer.h"
#include "ListReport.h"
#include "PdfInfo.h"
#include "PreviewTesting.h"
#include "PreviewWindow.h"
#include "PrintServer.h"
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using Values = TestDatabase::Values;

constexpr int kRecordsPerPage = 60;  // details of the list report on one page

PrintServer* server = nullptr;

// Runs check on the preview once it has composed its pages, then closes it.
void whenComposed(const std::function<void(PreviewWindow&)>& check) {
    QTimer::singleShot(0, [check] {
        if (!QTest::qWaitFor([] { return !openPreviews().isEmpty(); }, 10000)) return;
        PreviewWindow* preview = openPreviews().first();
        if (!QTest::qWaitFor([&] { return !preview->composing(); }, 20000)) return;
        check(*preview);
        if (preview->isVisible()) QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTimer::singleShot(40000, [] {
        for (PreviewWindow* p : openPreviews()) p->reject();
    });
}

QAction* action(PreviewWindow& preview, const char* name) {
    return preview.findChild<QAction*>(QLatin1String(name));
}

// How the set-up dialog is filled in: the printer chosen, the pages and copies.
struct SetUp {
    QString printer = QStringLiteral("tovek");
    QString fromTo;   // "2-3" for the from and to boxes
    int pageSet = 0;  // the page set box: 0 all, 1 odd, 2 even
    int copies = 1;
    QString pdfFile;  // printing to this PDF file instead
};

// Fills in the next printer set-up dialog as a user would and presses its accept button, whose
// text goes to accept.
DialogAnswerer answerSetUp(const SetUp& setUp, QString* accept) {
    return DialogAnswerer([setUp, accept](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        if (!dialog) return;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        if (setUp.pdfFile.isEmpty()) {
            printers->setCurrentIndex(printers->findText(setUp.printer));
        } else {
            printers->setCurrentIndex(printers->count() - 1);
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(setUp.pdfFile);
        }
        if (!setUp.fromTo.isEmpty()) {
            dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
            const QStringList ends = setUp.fromTo.split('-');
            dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(ends[0].toInt());
            dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(ends[1].toInt());
        }
        dialog->findChild<QComboBox*>(QStringLiteral("pageSetCombo"))
            ->setCurrentIndex(setUp.pageSet);
        dialog->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(setUp.copies);
        dialog->findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(true);
        QAbstractButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        *accept = ok->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

// Closes, after a while, the dialogs a failing test left open, so that the test goes on.
void closeDialogsLater() {
    QTimer::singleShot(10000, [] {
        while (QWidget* w = QApplication::activeModalWidget()) {
            if (qobject_cast<PreviewWindow*>(w)) break;
            w->close();
        }
    });
}

// Opens the preview's printer set-up through its action and fills in the real dialog; gives the
// text of its accept button.
QString setUpPrinter(PreviewWindow& preview, const SetUp& setUp) {
    QString accept;
    DialogAnswerer answer = answerSetUp(setUp, &accept);
    closeDialogsLater();
    action(preview, "printerSetup")->trigger();
    return accept;
}

// What a print through the set-up showed: whether it ended, the text of the set-up's accept
// button, and the preview's status afterwards.
struct Printed {
    bool done = false;
    QString accept;
    QString status;
};

// Opens the report's preview, fills in its printer set-up, then prints with its action.
Printed printThroughSetUp(Report& report, const SetUp& setUp) {
    Printed printed;
    whenComposed([&](PreviewWindow& preview) {
        printed.accept = setUpPrinter(preview, setUp);
        action(preview, "print")->trigger();
        printed.done = QTest::qWaitFor([&] { return !preview.printing(); }, 20000);
        printed.status = preview.findChild<QLabel*>(QStringLiteral("status"))->text();
    });
    PreviewWindow::openModal(report);
    return printed;
}

// Opens the report's preview and prints with its action as the set-up stands; true once the
// print system has done the job.
bool printedFromPreview(Report& report) {
    bool done = false;
    whenComposed([&](PreviewWindow& preview) {
        action(preview, "print")->trigger();
        done = QTest::qWaitFor([&] { return !preview.printing(); }, 20000);
    });
    PreviewWindow::openModal(report);
    return done && server->queueDone();
}

// Sets the printer up for the queue "tovek" as a set-up may leave it: its own page range fromTo
// ("2-4", or none) and a page list among the options for the print system.
void setUpPages(QPrinter& printer, const QString& fromTo, const QString& list) {
    printer.setPrinterName(QStringLiteral("tovek"));
    if (!fromTo.isEmpty()) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(fromTo.section('-', 0, 0).toInt(), fromTo.section('-', 1, 1).toInt());
    }
    const auto systemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);  // Qt's own key
    printer.printEngine()->setProperty(systemOptions,
                                       QStringList{QStringLiteral("page-ranges"), list});
}

}  // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void printsThePagesChosen_data();
    void printsThePagesChosen();
    void aPageListLeftForThePrintSystemIsPrintedOnce_data();
    void aPageListLeftForThePrintSystemIsPrintedOnce();
    void aRefusedJobIsShownWithThePrinterAndTheReason();
    void aPrinterGoneSinceTheSetUpIsChosenAgain();
    void aFileThatCannotBeWrittenIsShownWithItsName();
    void aCancelledPrintSendsNothing();
    void printsThePagesChosenToAFile();
    void printsOnA4PortraitWhateverTheSetUpHeld();
    void aPrintFromCodeSendsEachPageOnce_data();
    void aPrintFromCodeSendsEachPageOnce();
};

void TestPrint::init() {
    const bool toFile = QByteArray(QTest::currentTestFunction()).contains("File");
    if (!server->running && !toFile)
        QSKIP(qPrintable(QStringLiteral("no print server: ") + server->whyNot));
    QFile::remove(server->output());
}

void TestPrint::printsThePagesChosen_data() {
    QTest::addColumn<QString>("fromTo");
    QTest::addColumn<int>("pageSet");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("sent");  // pages the status tells were sent
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all") << QString() << 0 << 1 << 5 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("one page") << QStringLiteral("3-3") << 0 << 1 << 1 << QList<int>{3};
    QTest::newRow("from to") << QStringLiteral("2-4") << 0 << 1 << 3 << QList<int>{2, 3, 4};
    // Odd and even pages are the print system's choice among the pages sent.
    QTest::newRow("odd") << QString() << 1 << 1 << 5 << QList<int>{1, 3, 5};
    QTest::newRow("even") << QString() << 2 << 1 << 5 << QList<int>{2, 4};
    QTest::newRow("even of range") << QStringLiteral("2-5") << 2 << 1 << 4 << QList<int>{2, 4};
    QTest::newRow("copies of a range")
        << QStringLiteral("4-5") << 0 << 2 << 2 << QList<int>{4, 5, 4, 5};
}

void TestPrint::printsThePagesChosen() {
    QFETCH(QString, fromTo);
    QFETCH(int, pageSet);
    QFETCH(int, copies);
    QFETCH(int, sent);
    QFETCH(QList<int>, printed);
    PeopleList list(4 * kRecordsPerPage + 10);
    ListReport& report = *list.report;
    SetUp setUp;
    setUp.fromTo = fromTo;
    setUp.pageSet = pageSet;
    setUp.copies = copies;
    const Printed print = printThroughSetUp(report, setUp);
    QVERIFY(print.done);
    QCOMPARE(print.accept, QStringLiteral("Tamam"));  // the set-up itself prints nothing
    QVERIFY(server->queueDone());
    QCOMPARE(server->printedPages(server->output()), printed);
    QCOMPARE(print.status, QStringLiteral("%1 sayfa “tovek” yazıcısına gönderildi.").arg(sent));
}

// A set-up may leave a page list among the options for the print system, with the printer's own
// range or without it (the page list field of the set-up dialog, where it shows one).
void TestPrint::aPageListLeftForThePrintSystemIsPrintedOnce_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("fromTo");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("one page, also the range") << "3"
                                              << "3-3" << QList<int>{3};
    QTest::newRow("range, also the range") << "2-4"
                                           << "2-4" << QList<int>{2, 3, 4};
    QTest::newRow("list") << "2,4" << QString() << QList<int>{2, 4};
    QTest::newRow("list of ranges") << "1-2,5" << QString() << QList<int>{1, 2, 5};
}

void TestPrint::aPageListLeftForThePrintSystemIsPrintedOnce() {
    QFETCH(QString, list);
    QFETCH(QString, fromTo);
    QFETCH(QList<int>, printed);
    PeopleList people(4 * kRecordsPerPage + 10);
    ListReport& report = *people.report;
    setUpPages(report.printer(), fromTo, list);
    QVERIFY(printedFromPreview(report));
    QCOMPARE(server->printedPages(server->output()), printed);
}

void TestPrint::aRefusedJobIsShownWithThePrinterAndTheReason() {
    PeopleList list(10);
    ListReport& report = *list.report;
    QString accept, error, status;
    bool done = false;
    whenComposed([&](PreviewWindow& preview) {
        setUpPrinter(preview, SetUp());
        server->lp(QStringLiteral("cupsreject"), {QStringLiteral("tovek")});
        closeDialogsLater();
        error = errorShownBy([&] { action(preview, "print")->trigger(); });
        done = QTest::qWaitFor([&] { return !preview.printing(); }, 20000);
        status = preview.findChild<QLabel*>(QStringLiteral("status"))->text();
    });
    PreviewWindow::openModal(report);
    server->lp(QStringLiteral("cupsaccept"), {QStringLiteral("tovek")});
    QVERIFY(done);
    QCOMPARE(error, QStringLiteral(
                        "Rapor “tovek” yazıcısında yazdırılamadı: yazıcı şu an iş kabul etmiyor."));
    QVERIFY2(!status.contains(QStringLiteral("gönderildi")), qPrintable(status));
    QVERIFY(!QFile::exists(server->output()));
}

void TestPrint::aPrinterGoneSinceTheSetUpIsChosenAgain() {
    const QString gone = server->addQueue(QStringLiteral("gecici"), QStringLiteral("gecici.pdf"));
    PeopleList list(kRecordsPerPage + 10);
    ListReport& report = *list.report;
    QString accept, error, status;
    bool done = false;
    std::unique_ptr<DialogAnswerer> setUpAgain;
    whenComposed([&](PreviewWindow& preview) {
        SetUp first;
        first.printer = QStringLiteral("gecici");
        setUpPrinter(preview, first);
        server->lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("gecici")});
        // The complaint first, then the set-up, where the user chooses the other printer.
        DialogAnswerer complaint([&](QWidget* box) {
            error = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text()
                                                    : box->windowTitle();
            setUpAgain = std::make_unique<DialogAnswerer>(answerSetUp(SetUp(), &accept));
            if (auto* b = qobject_cast<QMessageBox*>(box)) b->button(QMessageBox::Ok)->click();
        });
        closeDialogsLater();
        action(preview, "print")->trigger();
        done = QTest::qWaitFor([&] { return !preview.printing(); }, 20000);
        status = preview.findChild<QLabel*>(QStringLiteral("status"))->text();
    });
    PreviewWindow::openModal(report);
    QVERIFY(done);
    QCOMPARE(error, QStringLiteral("“gecici” yazıcısı artık yok; lütfen bir yazıcı seçin."));
    QCOMPARE(accept, QStringLiteral("Tamam"));
    QVERIFY(server->queueDone());
    QCOMPARE(server->printedPages(server->output()), (QList<int>{1, 2}));
    QCOMPARE(status, QStringLiteral("2 sayfa “tovek” yazıcısına gönderildi."));
    QVERIFY(!QFile::exists(gone));
}

void TestPrint::aFileThatCannotBeWrittenIsShownWithItsName() {
    PeopleList list(10);
    ListReport& report = *list.report;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("silindi/liste.pdf"));  // no such folder
    report.printer().setOutputFormat(QPrinter::PdfFormat);
    report.printer().setOutputFileName(path);
    QString error, status;
    whenComposed([&](PreviewWindow& preview) {
        closeDialogsLater();
        // The preview stays the modal widget while the pages are drawn in the background: taken
        // here, so that the answerer below waits for the error box.
        DialogAnswerer previewItself([](QWidget*) {});
        QVERIFY(QTest::qWaitFor([&] { return previewItself.answered(); }));
        // The file is opened with the first page drawn.
        error = errorShownBy([&] {
            action(preview, "print")->trigger();
            QVERIFY(QTest::qWaitFor([&] { return !preview.printing(); }, 20000));
        });
        status = preview.findChild<QLabel*>(QStringLiteral("status"))->text();
    });
    PreviewWindow::openModal(report);
    QCOMPARE(error, QStringLiteral("Rapor “%1” dosyasına yazılamadı: çıktı açılamadı.").arg(path));
    QVERIFY2(!status.contains(QStringLiteral("yazıldı")), qPrintable(status));
}

void TestPrint::aCancelledPrintSendsNothing() {
    PeopleList list(30000);
    ListReport& report = *list.report;
    report.printer().setPrinterName(QStringLiteral("tovek"));
    bool started = false, ended = false;
    QString status;
    whenComposed([&](PreviewWindow& preview) {
        action(preview, "print")->trigger();
        started = QTest::qWaitFor(
            [&] {
                return preview.findChild<QProgressBar*>(QStringLiteral("progress"))->value() > 0;
            },
            20000);
        QTest::mouseClick(preview.findChild<QPushButton*>(QStringLiteral("cancelWriting")),
                          Qt::LeftButton);
        ended = QTest::qWaitFor([&] { return !preview.printing(); }, 20000);
        status = preview.findChild<QLabel*>(QStringLiteral("status"))->text();
    });
    PreviewWindow::openModal(report);
    QVERIFY(started);
    QVERIFY(ended);
    QCOMPARE(status, QStringLiteral("Yazdırma iptal edildi."));
    QVERIFY(server->queueDone());
    QVERIFY(!QFile::exists(server->output()));
}

void TestPrint::printsThePagesChosenToAFile() {
    PeopleList list(4 * kRecordsPerPage + 10);
    ListReport& report = *list.report;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.pdf"));
    SetUp setUp;
    setUp.pdfFile = path;
    setUp.fromTo = QStringLiteral("2-3");
    const Printed print = printThroughSetUp(report, setUp);
    QVERIFY(print.done);
    QCOMPARE(print.accept, QStringLiteral("Tamam"));
    QCOMPARE(server->printedPages(path), (QList<int>{2, 3}));
    QVERIFY(PdfInfo::of(path).isA4());
    QCOMPARE(print.status, QStringLiteral("2 sayfa “%1” dosyasına yazıldı.").arg(path));
}

void TestPrint::printsOnA4PortraitWhateverTheSetUpHeld() {
    PeopleList list(10);
    ListReport& report = *list.report;
    QPrinter& printer = report.printer();
    printer.setPrinterName(QStringLiteral("tovek"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(printedFromPreview(report));
    QCOMPARE(server->printedPages(server->output()), QList<int>{1});
    const PdfInfo info = PdfInfo::of(server->output());
    QVERIFY2(
        info.isA4(),
        qPrintable(
            QStringLiteral("%1 x %2 pt").arg(info.pageSize.width()).arg(info.pageSize.height())));
}

// Report::print, as the database tool prints: the pages asked for, or those of the printer's
// set-up, which may hold a page list for the print system as well.
void TestPrint::aPrintFromCodeSendsEachPageOnce_data() {
    QTest::addColumn<QString>("setUp");  // the set-up's page range and list, or none
    QTest::addColumn<QString>("asked");  // the pages asked for, or none
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all") << QString() << QString() << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("asked") << QString() << "2,4-5" << QList<int>{2, 4, 5};
    QTest::newRow("the set-up's") << "2-3" << QString() << QList<int>{2, 3};
    QTest::newRow("asked over the set-up's") << "2-3"
                                             << "4" << QList<int>{4};
}

void TestPrint::aPrintFromCodeSendsEachPageOnce() {
    QFETCH(QString, setUp);
    QFETCH(QString, asked);
    QFETCH(QList<int>, printed);
    PeopleList people(4 * kRecordsPerPage + 10);
    ListReport& report = *people.report;
    if (!setUp.isEmpty()) setUpPages(report.printer(), setUp, setUp);
    report.printer().setPrinterName(QStringLiteral("tovek"));
    const Report::Printed sent = report.print(QPageRanges::fromString(asked));
    QCOMPARE(sent.sent, int(printed.size()));
    QCOMPARE(sent.composed, 5);
    QVERIFY(server->queueDone());
    QCOMPARE(server->printedPages(server->output()), printed);
}

int main(int argc, char** argv) {
    return runOnPrintServer<QApplication, TestPrint>(argc, argv, server);
}

#include "tst_print.moc"
