#pragma once

#include <QString>

// Database aliases: a name that stands for the directory holding a database's table files.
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

// The directory a table's database name stands for. A name holding '/', '\' or ':' is a
// directory itself; any other name is an alias, whose directory, when relative, is taken from
// the folder of the configuration file that defines it. Throws EDatabaseError, prefixed with
// component, when the configuration cannot be read, the alias is not defined or its directory does
// not exist or is no directory.
QString resolve(const QString& databaseName, const QString& component);

}  // namespace alias
