#include "Staging.h"

#include "Error.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace staging {
namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

void removeTableFile(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void sync(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        // A full disk is said as such: the next step would only fail more obscurely.
        throw Error(
            error == ENOSPC
                ? QStringLiteral("the disk holding %1 is full").arg(path)
                : QStringLiteral("cannot write %1 to the disk: %2").arg(path, systemError(error)));
    }
    ::close(fd);
}

void moveIntoPlace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const bool folder = QFileInfo(from).isDir();
    int rc = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                         folder ? 0 : RENAME_NOREPLACE);
    if (rc != 0 && !folder && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace move: a hard link never replaces either.
        rc = ::link(source.constData(), target.constData());
        if (rc == 0) ::unlink(source.constData());
    }
    if (rc != 0) {
        const int error = errno;
        if (error == EEXIST || error == ENOTEMPTY)
            throw Error(QStringLiteral("%1 exists already; it is left as it is").arg(to));
        throw Error(QStringLiteral("cannot move %1 to %2: %3").arg(from, to, systemError(error)));
    }
    sync(QFileInfo(to).absolutePath());
}

namespace {

// "TakipData.DB" -> "TakipData" and "DB": the part before the first full stop names the SQL
// table inside a table file, so a temporary name keeps it.
QPair<QString, QString> splitName(const QString& fileName) {
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? qMakePair(fileName, QString())
                   : qMakePair(fileName.left(dot), fileName.mid(dot));
}

}  // namespace

QString temporarySibling(const QString& path, const QString& what) {
    const QFileInfo info(path);
    const auto [stem, suffix] = splitName(info.fileName());
    return info.absoluteDir().filePath(QStringLiteral("%1.%2-%3%4")
                                           .arg(stem, what)
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(suffix));
}

QStringList leftovers(const QString& path, const QString& what) {
    const QFileInfo info(path);
    const QString prefix = QStringLiteral("%1.%2-").arg(splitName(info.fileName()).first, what);
    QStringList found;
    const QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList({prefix + QLatin1Char('*')},
                                             QDir::AllEntries | QDir::Hidden | QDir::System)) {
        qsizetype end = prefix.size();
        while (end < name.size() && name.at(end).isDigit()) ++end;
        bool number = false;
        const qint64 pid = name.mid(prefix.size(), end - prefix.size()).toLongLong(&number);
        // Only what a process that is gone left; a command running meanwhile keeps its own.
        if (number && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            found << dir.filePath(name);
    }
    return found;
}

}  // namespace staging
