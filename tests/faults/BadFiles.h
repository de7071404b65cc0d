#pragma once

#include "FieldDef.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

// Bad files for the tests of how the program and the tool meet them, and what the tests need to
// see that nothing was changed.
namespace badfiles {

// The kinds of bad table file that makeTableFile() makes.
QStringList tableFileKinds();

// Replaces the sound table file at path, which holds records of fields, by a bad file of kind.
void makeTableFile(const QString& kind, const QString& path, const FieldDefs& fields);

// What the message about a table file of kind at path names: the file, or for a table of another
// shape the field, since those messages are fixed ("Field '%s' not found").
QString named(const QString& kind, const QString& path, const FieldDefs& fields);

// Counts one more bad file tried; tried() says how many so far.
void count();
int tried();

// Every file of a directory (not its subdirectories) with its bytes.
using Snapshot = QMap<QString, QByteArray>;
Snapshot snapshot(const QString& directory);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& data);

// Another program holding a lock on a table file ("write" or "exclusive", see lock_child.cpp)
// from its construction until release() or its end.
class Lock {
public:
    Lock(const QString& path, const QString& mode);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    bool held() const { return m_held; }
    void release();

private:
    // The child's temporary files, which a kill would leave behind, go with this folder.
    QTemporaryDir m_temporary;
    std::unique_ptr<QProcess> m_child;
    bool m_held = false;
};

// A limit on the size of the files this process writes, from its construction to its end. Root
// meets it as every user does, unlike permission bits: a write past it is refused.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
};

}  // namespace badfiles
