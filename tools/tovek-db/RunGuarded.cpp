/*
 * Runs the command and flushes its output inside one try block, so that an error from either ends
 * in the handlers below, which pick the message and the exit code.
 */
#include "RunGuarded.h"

#include "Command.h"
#include "Output.h"
#include "Progress.h"

#include <csignal>
#include <exception>

int runGuarded(const std::function<int()>& command) {
    int code = kFailureExit;
    try {
        code = command();
        // A command's own code is returned only once this flush has gone through.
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
        // Handlers are tried from the top, so this one stands above Error to give kUsageExit.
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
