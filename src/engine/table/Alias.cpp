#include "Alias.h"

#include "EDatabaseError.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <libpq-fe.h>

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

bool namesServer(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

namespace {

// The connection text libpq reads: a URI as it stands, key words without their "postgresql:".
QString conninfoOf(const QString& text, const QString& alias, const QString& component) {
    QString conninfo = text.trimmed();
    if (!conninfo.contains(QLatin1String("://"))) conninfo = conninfo.mid(11).trimmed();
    const QString named = alias.isEmpty()
                              ? QStringLiteral("The database server text '%1'").arg(conninfo)
                              : QStringLiteral("Database alias '%1'").arg(alias);
    char* why = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &why);
    if (!options) {
        const QString reason = QString::fromUtf8(why ? why : "").trimmed();
        PQfreemem(why);
        throw EDatabaseError::about(
            component, QStringLiteral("%1 does not name a database server: %2").arg(named, reason));
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
    PQconninfoFree(options);
    if (password)
        throw EDatabaseError::about(
            component, QStringLiteral("%1 holds a password, which the engine's configuration "
                                      "must not keep: put it in ~/.pgpass or PGPASSWORD instead")
                           .arg(named));
    return conninfo;
}

}  // namespace

Target target(const QString& databaseName, const QString& component) {
    if (namesServer(databaseName))
        return {Target::Kind::Server, conninfoOf(databaseName, QString(), component)};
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
        if (namesServer(directory))
            return {Target::Kind::Server, conninfoOf(directory, databaseName, component)};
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
    return {Target::Kind::Directory, QDir(directory).absolutePath()};
}

QString resolve(const QString& databaseName, const QString& component) {
    const Target t = target(databaseName, component);
    if (t.kind == Target::Kind::Server)
        throw EDatabaseError::about(
            component, QStringLiteral("Database '%1' is on a database server, which keeps no "
                                      "table files")
                           .arg(databaseName));
    return t.location;
}

}  // namespace alias
