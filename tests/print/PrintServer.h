#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The printing tests' own print server (cups-server.sh): its configuration, socket and queues in
// a temporary folder, never the system's print set-up. The queue "tovek" writes each job to a
// PDF file, after the print system's page selection.
struct PrintServer {
    QTemporaryDir dir;
    bool running = false;
    QString whyNot;

    QString socket() const { return dir.filePath(QStringLiteral("cups.sock")); }
    // What the queue "tovek" printed last.
    QString output() const { return dir.filePath(QStringLiteral("out/tovek.pdf")); }

    QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(20000);
        if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAll());
    }
    // Runs one of the print system's commands (lpstat, lpadmin, cupsreject …) on this server.
    QString lp(const QString& program, QStringList args) const {
        return run(program, QStringList{QStringLiteral("-h"), socket()} + args);
    }
    void start() {
        int code = -1;
        const QString out =
            run(QStringLiteral(TOVEK_CUPS_SCRIPT), {QStringLiteral("start"), dir.path()}, &code);
        running = code == 0;
        whyNot = out.trimmed();
    }
    void stop() const {
        run(QStringLiteral(TOVEK_CUPS_SCRIPT), {QStringLiteral("stop"), dir.path()});
    }

    // Adds a queue of the generic PDF printer writing to DIR/out/FILE; gives that file.
    QString addQueue(const QString& name, const QString& file) const {
        const QString path = dir.filePath(QStringLiteral("out/") + file);
        lp(QStringLiteral("lpadmin"),
           {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("file://") + path, QStringLiteral("-P"),
            QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd")});
        return path;
    }

    // Waits until the queues have no job left to do.
    bool queueDone() const {
        return QTest::qWaitFor(
            [this] {
                return lp(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty();
            },
            20000);
    }

    // The page numbers the footers of a printed document show, in the order printed ("Sayfa N").
    QList<int> printedPages(const QString& pdf) const {
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QList<int> pages;
        for (const QString& page : text.split('\f', Qt::SkipEmptyParts)) {
            const auto m = QRegularExpression(QStringLiteral("Sayfa (\\d+)")).match(page);
            pages << (m.hasMatch() ? m.captured(1).toInt() : 0);
        }
        return pages;
    }
};

// The main function of a printing test: starts the print server before the application, so that
// Qt's printer support and the programs the test starts see only its queues, runs the test
// object on it, and stops it; server points at it meanwhile.
template <class Application, class Test>
int runOnPrintServer(int argc, char** argv, PrintServer*& server) {
    PrintServer printServer;
    printServer.start();
    server = &printServer;
    if (printServer.running) qputenv("CUPS_SERVER", printServer.socket().toLocal8Bit());
    int result = 0;
    {
        Application app(argc, argv);
        Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    printServer.stop();
    server = nullptr;
    return result;
}
