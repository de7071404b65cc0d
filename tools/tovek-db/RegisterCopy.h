#pragma once

#include "Alias.h"

#include <QString>

#include <vector>

class Progress;

// A whole register copied between two places of either kind (table files in a directory, or a
// database server): both tables, read at one moment, every record with its values, Kod and row
// id, in stored order, and the numbering of Kod going on after the source's. The history of the
// records is not copied: the target's begins with the copy.
namespace registercopy {

struct Copied {
    QString from;  // the source table, for messages
    QString to;    // the target table
    qint64 records = 0;
};

// Reads the tables of from as they stand at one moment and writes them into to, refusing, before
// anything is written, a target table that holds records. A table missing in to is made. In a
// directory each table file is written in one transaction, a new one under a temporary name
// that takes its place at the end; on a server both tables in one transaction. A failure or an
// interruption leaves to as it was. Shows the records as they go in progress. With replace, a
// server target's records are removed in the transaction instead (each removal kept in its
// history); a directory target never takes replace.
std::vector<Copied> copy(const alias::Target& from, const alias::Target& to, Progress& progress,
                         bool replace = false);

// The place for messages: a directory's path, or the server's connection text.
QString describe(const alias::Target& target);

}  // namespace registercopy
