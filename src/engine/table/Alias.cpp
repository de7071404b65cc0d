#include "Alias.h"

#include "EDatabaseError.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace alias {
namespace {
const QString kSection = QStringLiteral("Aliases");
}

QString configFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/tovek2002/engine.ini");
}

QString defaultDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1String("/tovek2002");
}

namespace {

// The configuration files: the user's own first, then the system's ($XDG_CONFIG_DIRS, by
// default /etc/xdg), so that an administrator can point every user of a computer at one
// register and a user can still point elsewhere.
QStringList configFiles() {
    QStringList files;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << dir + QLatin1String("/tovek2002/engine.ini");
    files.removeDuplicates();
    return files;
}

struct Definition {
    QString directory;  // as the file has it; empty when no file defines the alias
    QString file;
};

// People edit the configuration by hand, in the editor's own encoding.
Definition find(const QString& name) {
    for (const QString& file : configFiles()) {
        const IniFile config(file, IniFile::Encoding::Utf8WhenValid);
        if (const QString problem = config.problem(); !problem.isEmpty())
            throw EIniFileError(problem);
        const QString directory = config.readString(kSection, name, QString()).trimmed();
        if (!directory.isEmpty()) return {directory, file};
    }
    return {};
}

}  // namespace

QString lookup(const QString& name) {
    return find(name).directory;
}

void define(const QString& name, const QString& directory) {
    const QString path = configFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile(path, IniFile::Encoding::Utf8WhenValid).writeString(kSection, name, directory);
}

QString resolve(const QString& databaseName, const QString& component) {
    const bool isPath = databaseName.contains(QLatin1Char('/')) ||
                        databaseName.contains(QLatin1Char('\\')) ||
                        databaseName.contains(QLatin1Char(':'));
    QString directory = databaseName;
    if (!isPath) {
        Definition found;
        try {
            found = find(databaseName);
        } catch (const EIniFileError& e) {
            throw EDatabaseError::about(component, e.message());
        }
        directory = found.directory;
        // A relative directory is the configuration's own business: it is read from the folder
        // of the file that defines it, wherever the program was started.
        if (!directory.isEmpty() && QDir::isRelativePath(directory))
            directory = QFileInfo(found.file).absoluteDir().filePath(directory);
        if (directory.isEmpty())
            throw EDatabaseError::about(
                component, QStringLiteral("Unknown database alias '%1': it is not defined in '%2' "
                                          "(run \"tovek-db init\" to define it)")
                               .arg(databaseName, configFilePath()));
    }
    const QFileInfo info(directory);
    if (!info.isDir()) {
        // A file in the directory's place is named as what it is, not as missing.
        const QString problem =
            info.exists() ? QStringLiteral("is not a directory") : QStringLiteral("does not exist");
        throw EDatabaseError::about(
            component, isPath ? QStringLiteral("Database directory '%1' %2").arg(directory, problem)
                              : QStringLiteral("Directory '%1' of database alias '%2' %3")
                                    .arg(directory, databaseName, problem));
    }
    return QDir(directory).absolutePath();
}

}  // namespace alias
