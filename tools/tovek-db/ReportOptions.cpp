/*
 * Defines the report command line once for the two programs that read it, the tool and the report
 * program it starts, so both accept the same words. parseReportArguments registers the options,
 * rewrites --printer into a form that QCommandLineParser can take, and leaves the parsing to
 * parseArguments with the entry from reportCommand. Which options may go together is not checked
 * here; the report program's runReport does that after parsing.
 */
#include "ReportOptions.h"

namespace {

// --printer takes the next word as its queue, unless that word is the only one that is no
// option (the report's name); alone it means the default queue. The parser knows no option
// whose value may be left out, so the word is joined to the option ("--printer=QUEUE",
// "--printer=" for the default) before parsing. withValue names the options that take a value.
QStringList joinPrinterQueue(QStringList arguments, const QStringList& withValue) {
    QList<qsizetype> words;  // where the positional arguments are
    qsizetype printerAt = -1;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            for (++i; i < arguments.size(); ++i) words << i;
        } else if (a == QLatin1String("--printer")) {
            printerAt = i;
        } else if (a.startsWith(QLatin1Char('-'))) {
            // Steps over the option's value, so that the FILE of "--pdf FILE" is not counted as a
            // positional word. "--pdf=FILE" carries its value in the same word and matches no name
            // here, so nothing is skipped.
            if (a.startsWith(QLatin1String("--")) && withValue.contains(a.mid(2))) ++i;
        } else {
            words << i;
        }
    }
    if (printerAt < 0) return arguments;
    // "list --printer Q" gives the words 0 and 2, so Q is joined; "--printer list" gives the
    // single word 1, which stays the report's name, and the queue is left empty.
    const bool queueNamed = words.contains(printerAt + 1) && words.size() > 1;
    arguments[printerAt] = QStringLiteral("--printer=");
    // The word taken out lies behind printerAt, so that index still points at the option.
    if (queueNamed) arguments[printerAt] += arguments.takeAt(printerAt + 1);
    return arguments;
}

}  // namespace

const Command& reportCommand() {
    // runReport is bound at link time: in the tool it is the launcher that calls execv, in the
    // report program the code that composes the report.
    static const Command command{
        "report",
        "list|card [--filter EXPR] [--record KOD] (--pdf FILE | --printer [QUEUE] [--pages LIST] "
        "[--copies N]) [--database DIR-OR-ALIAS] [--quiet]",
        "Writes the list of wanted persons or a person's card as a PDF file, or prints it",
        "Composes one of the program's reports, as its preview would print it, into the PDF file "
        "FILE (A4) or onto the print system's queue QUEUE (its default queue when no QUEUE "
        "follows --printer): \"list\", the list of the records in stored order, only those that "
        "pass the filter when one is given; \"card\", the information card of the record whose "
        "Kod is KOD. A print holds the pages of LIST (\"2,4-6\"; all when it is not given), each "
        "once, in N collated copies; when the queue is not there, refuses the job or the job "
        "fails, the tool says why and exits with 1.",
        runReport};
    return command;
}

ReportOptions::ReportOptions()
    : filter(
          QStringLiteral("filter"),
          QStringLiteral("list: only the records that pass the filter, e.g. \"[Soyadi]='ka*'\"."),
          QStringLiteral("EXPR")),
      record(QStringLiteral("record"), QStringLiteral("card: the Kod of the record to print."),
             QStringLiteral("KOD")),
      pdf(QStringLiteral("pdf"), QStringLiteral("The PDF file to write (replaced)."),
          QStringLiteral("FILE")),
      printer(QStringLiteral("printer"),
              QStringLiteral("Prints on the print system's queue QUEUE, or on its default queue "
                             "when no QUEUE follows."),
              QStringLiteral("QUEUE")),
      pages(QStringLiteral("pages"),
            QStringLiteral("With --printer: only these pages, each once, e.g. \"2,4-6\"."),
            QStringLiteral("LIST")),
      copies(QStringLiteral("copies"), QStringLiteral("With --printer: N collated copies."),
             QStringLiteral("N")),
      database(databaseOption()),
      quiet(quietOption()) {}

bool parseReportArguments(QCommandLineParser& parser, const ReportOptions& options,
                          const QStringList& arguments) {
    for (const QCommandLineOption& option :
         {options.filter, options.record, options.pdf, options.printer, options.pages,
          options.copies, options.database, options.quiet})
        parser.addOption(option);
    // A new option with a value belongs in this list too: were pages absent, "--printer list
    // --pages 2" would count two positional words and take "list" as the queue.
    const QStringList withValue{QStringLiteral("filter"), QStringLiteral("record"),
                                QStringLiteral("pdf"),    QStringLiteral("pages"),
                                QStringLiteral("copies"), options.database.names().first()};
    return parseArguments(parser, reportCommand(), joinPrinterQueue(arguments, withValue), 1, 1);
}
