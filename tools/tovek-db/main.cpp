// tovek-db: the database tool of Tovek2002. Finds the command named by the first argument and
// runs it; every error ends the program with one line on the standard error.
#include "Command.h"
#include "Output.h"
#include "Product.h"
#include "Progress.h"

#include <QGuiApplication>

#include <csignal>
#include <exception>
#include <memory>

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

// Laying out and drawing a report's text needs a GUI application object; on a server without a
// display it works offscreen. Every other command needs none.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    if (argc < 2 || qstrcmp(argv[1], "report") != 0)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notices (no runtime directory on a server, say) are not the tool's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) output::error(message);
    });
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovek-db"));
    int code = kFailureExit;
    try {
        code = dispatch(QCoreApplication::arguments().mid(1));
        output::finish();
    } catch (const Interrupted& e) {
        // What went to the standard output (an export's records) cannot be taken back.
        output::error(QStringLiteral("interrupted (%1); %2")
                          .arg(QLatin1String(e.signal() == SIGINT ? "SIGINT" : "SIGTERM"),
                               output::written()
                                   ? QStringLiteral("nothing was changed, but the output is "
                                                    "incomplete")
                                   : QStringLiteral("nothing was changed")));
        return e.code();
    } catch (const UsageError& e) {
        output::error(e.message());
        return kUsageExit;
    } catch (const Error& e) {
        output::error(e.message());
        return kFailureExit;
    } catch (const std::exception& e) {
        output::error(QString::fromLocal8Bit(e.what()));
        return kFailureExit;
    }
    return code;
}
