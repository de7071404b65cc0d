#pragma once

#include <QPageRanges>
#include <QString>

class QPrinter;

// What the print system is told of a print and what it answers, beyond what Qt's printer
// support tells: the page list it would pick from the pages sent, whether a queue takes jobs,
// and whether it took the one just handed over.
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

}  // namespace printsystem
