#pragma once

#include <QString>

// Files and folders made whole under a temporary name beside their place and then moved into
// it, so that a command that is killed or fails leaves nothing half-made under the real name.
namespace staging {

// Removes a table file with the journal files SQLite may have left beside it.
void removeTableFile(const QString& path);

// Writes what the system still holds of a file or folder to the disk. Throws Error naming it.
void sync(const QString& path);

// Moves from into to's place in one step, never over an existing file; an empty folder is
// replaced when from is a folder. Then writes the folder holding to to the disk. Throws Error
// naming to when it is in the way or the move fails.
void moveIntoPlace(const QString& from, const QString& to);

// The name of a temporary sibling of path for this process: "STEM.WHAT-PID.SUFFIX" for
// "STEM.SUFFIX" (the stem names the table inside a table file). leftovers() lists the siblings,
// and their companion files, of processes that are gone, which a later command may remove.
QString temporarySibling(const QString& path, const QString& what);
QStringList leftovers(const QString& path, const QString& what);

}  // namespace staging
