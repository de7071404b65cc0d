#pragma once

#include <QString>

// Database aliases: a name that stands for the directory holding a database's table files, or
// for the database server that holds its tables (a libpq connection text, see namesServer()).
// They live in the engine's configuration file, section [Aliases], one "name=directory" per
// alias: $XDG_CONFIG_HOME/tovek2002/engine.ini (by default ~/.config/tovek2002/engine.ini),
// the user's own, and then the system's in $XDG_CONFIG_DIRS (by default
// /etc/xdg/tovek2002/engine.ini), for an alias the user's file does not define.
//
// Threads: the functions read or write the files each time they are called and keep nothing in
// between; any thread may call them, but define() must not run while another thread reads.
namespace alias {

QString configFilePath();

// Where "tovek-db init" puts the register when no directory is given:
// $XDG_DATA_HOME/tovek2002 (by default ~/.local/share/tovek2002).
QString defaultDataDirectory();

// The directory an alias names in the first configuration file that defines it, as it stands
// there, or an empty text when none does. The configuration is read as UTF-8 when it is valid
// UTF-8, else in code page 1254. Throws EIniFileError naming the file when it cannot be read (not a
// regular file, larger than IniFile::kMaxFileSize).
QString lookup(const QString& name);

// Defines (or redefines) an alias in the user's own file. Throws EIniFileError when the file
// cannot be written.
void define(const QString& name, const QString& directory);

// Whether text names a database server: a libpq connection URI ("postgresql://…",
// "postgres://…") or "postgresql:" followed by libpq key words ("postgresql:host=x dbname=y").
bool namesServer(const QString& text);

// What a database name stands for: a directory of table files, or a database server.
struct Target {
    enum class Kind { Directory, Server };
    Kind kind = Kind::Directory;
    QString location;  // the directory's absolute path, or the libpq connection text
};

// The target of a table's database name: a name that itself names a server (see namesServer())
// or an alias whose value does is a server, anything else a directory as resolve() finds it.
// A connection text that holds a password is refused: passwords are libpq's business
// (~/.pgpass, PGPASSWORD), never the configuration's. Throws as resolve() does.
Target target(const QString& databaseName, const QString& component);

// The directory a table's database name stands for. A name holding '/', '\' or ':' is a
// directory itself; any other name is an alias, whose directory, when relative, is taken from
// the folder of the configuration file that defines it. Throws EDatabaseError, prefixed with
// component, when the configuration cannot be read, the alias is not defined or its directory does
// not exist or is no directory, or the name stands for a database server.
QString resolve(const QString& databaseName, const QString& component);

}  // namespace alias
