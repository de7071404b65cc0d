// tovek-db: the database tool of Tovek2002. Finds the command named by the first argument and
// runs it; every error ends the program with one line on the standard error.
#include "Command.h"
#include "Output.h"

#include <QCoreApplication>

#include <exception>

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
