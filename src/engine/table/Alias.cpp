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

// People edit the configuration by hand, in the editor's own encoding.
IniFile configFile() {
    return IniFile(configFilePath(), IniFile::Encoding::Utf8WhenValid);
}

}  // namespace

QString lookup(const QString& name) {
    const IniFile config = configFile();
    if (const QString problem = config.problem(); !problem.isEmpty()) throw EIniFileError(problem);
    return config.readString(kSection, name, QString()).trimmed();
}

void define(const QString& name, const QString& directory) {
    const QString path = configFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    configFile().writeString(kSection, name, directory);
}

QString resolve(const QString& databaseName, const QString& component) {
    const bool isPath = databaseName.contains(QLatin1Char('/')) ||
                        databaseName.contains(QLatin1Char('\\')) ||
                        databaseName.contains(QLatin1Char(':'));
    QString directory = databaseName;
    if (!isPath) {
        try {
            directory = lookup(databaseName);
        } catch (const EIniFileError& e) {
            throw EDatabaseError::about(component, e.message());
        }
        // A relative directory is the configuration's own business: it is read from the
        // configuration's folder, wherever the program was started.
        if (!directory.isEmpty() && QDir::isRelativePath(directory))
            directory = QFileInfo(configFilePath()).absoluteDir().filePath(directory);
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
