#pragma once

#include "PageDrawing.h"

#include <QPageRanges>
#include <QString>

#include <memory>

class PrintJob;
class QPainter;
class QPrinter;

// What the print system is told of a print and what it answers, beyond what Qt's printer
// support tells: the page list it would pick from the pages sent, whether a queue is there and
// takes jobs, and whether it took the one just handed over.
namespace printsystem {

// The pages the user chose, to be drawn, taken out of what the print system is told: the set-up
// may leave a page list for the print system too, which would then pick among pages already
// picked. The printer's own range stays, for the next print. Empty for all pages.
QPageRanges takePagesChosen(QPrinter& printer);

// Why the print system refused its last request on this thread, in Turkish where it is a common
// reason, or nothing. Qt's printer support hands a job over on this thread at the end of
// painting and keeps no word of how that went; the print system's library does.
QString lastRefusal();

// Why the queue will not take a job now, or nothing when it will. Leaves the print system's
// library with a fresh last status, so that lastRefusal() then tells of the next job only.
QString queueRefusal(const QString& queue);

// Whether the printer writes a PDF file of its own rather than to a queue of the print system.
bool toFile(const QPrinter& printer);

// Whether the printer is there to print on: its file, or its queue among the system's.
bool printerThere(const QPrinter& printer);

// Ends the painting of job on printer, which hands the job to the print system or closes the
// file; why that failed, in Turkish, or nothing when the job went.
QString endJob(PrintJob& job, const QPrinter& printer);
// The same for a painting on printer that painter ends, when it is active; on the thread that
// painted.
QString endJob(QPainter& painter, const QPrinter& printer);

// printer, set up, as what a drawing draws on: the job goes to the print system (or its file)
// when the drawing is complete, and the drawing's failure tells why it did not, as endJob()
// does. A cancelled drawing prints nothing and leaves no file.
std::unique_ptr<PageDrawing::Target> target(QPrinter& printer);

}  // namespace printsystem
