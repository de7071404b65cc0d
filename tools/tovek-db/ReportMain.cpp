// tovek-db-report: the report command of tovek-db, which the tool runs in its own place for
// "tovek-db report ...". Apart from the tool because it alone needs the GUI libraries, whose
// loading would slow the start of every other command.
#include "Command.h"
#include "Output.h"
#include "RunGuarded.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    // Laying out and drawing a report's text needs a GUI application object; on a server
    // without a display it works offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notices (no runtime directory on a server, say) are not the tool's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) output::error(message);
    });
    const QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovek-db"));
    // The arguments are those of the tool: "report" and what follows it.
    return runGuarded([] { return runReport(QCoreApplication::arguments().mid(2)); });
}
