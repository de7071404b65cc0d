// tovek-db: the database tool of Tovek2002. Finds the command named by the first argument and
// runs it; every error ends the program with one line on the standard error.
#include "Command.h"
#include "Output.h"

#include <QGuiApplication>

#include <exception>
#include <memory>

namespace {

int dispatch(const QStringList& arguments) {
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("no command given (see \"tovek-db --help\")"));
    const QString name = arguments.first();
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
