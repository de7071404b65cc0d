// tovek-db: the database tool of Tovek2002. Finds the command named by the first argument and
// runs it; every error ends the program with one line on the standard error.
#include "Command.h"
#include "Output.h"
#include "Product.h"
#include "RunGuarded.h"

#include <QCoreApplication>

namespace {

// What the manual says beyond the commands' own help texts.
const char* const kManualEnd =
    "Exit status:\n"
    "  0  the command did its work\n"
    "  1  it failed; one line on the standard error says why\n"
    "  2  the command line was wrong\n"
    "  130, 143  it was interrupted (SIGINT, Ctrl+C; SIGTERM) and changed nothing\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/tovek2002/engine.ini\n"
    "      the database aliases, section [Aliases]: Tovek2002=DIRECTORY (by default\n"
    "      ~/.config/tovek2002/engine.ini)\n"
    "  DIRECTORY/TakipData.DB, DIRECTORY/SucData.db\n"
    "      the register and the crime names, SQLite databases\n"
    "  $XDG_DATA_HOME/tovek2002\n"
    "      the directory init makes when none is given (by default ~/.local/share/tovek2002)\n";

// The general help, every command's help and the manual's end: the source of the manual page.
void printWholeHelp() {
    output::write(generalHelp().toUtf8());
    for (const Command& command : commands()) {
        output::write(QByteArray("\n"));
        command.run({QStringLiteral("--help")});
    }
    output::write(QByteArray("\n") + kManualEnd);
}

int dispatch(const QStringList& arguments) {
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("no command given (see \"tovek-db --help\")"));
    const QString name = arguments.first();
    if (name == QLatin1String("--version")) {
        output::write(QByteArray("tovek-db ") + product::kVersion + '\n');
        return 0;
    }
    if (name == QLatin1String("--help-all")) {
        printWholeHelp();
        return 0;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        if (arguments.size() > 1) {
            // "tovek-db help COMMAND" is "tovek-db COMMAND --help".
            if (const Command* command = findCommand(arguments[1]))
                return command->run({QStringLiteral("--help")});
            throw UsageError(
                QStringLiteral("unknown command '%1' (see \"tovek-db --help\")").arg(arguments[1]));
        }
        output::write(generalHelp().toUtf8());
        return 0;
    }
    const Command* command = findCommand(name);
    if (!command)
        throw UsageError(
            QStringLiteral("unknown command '%1' (see \"tovek-db --help\")").arg(name));
    return command->run(arguments.mid(1));
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovek-db"));
    return runGuarded([] { return dispatch(QCoreApplication::arguments().mid(1)); });
}
