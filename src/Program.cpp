#include "Program.h"

#include "Alias.h"
#include "Application.h"
#include "LoginDialog.h"
#include "ServerStore.h"
#include "TableDefs.h"
#include "Ui.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit9.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

namespace program {

void createWindows() {
    // Both tables live in the directory or on the server of the one alias: when it cannot be
    // reached, the record table's message is the only one, not a second one after the crime
    // window's. A server that wants a password asks for it here, before any window is built.
    const alias::Target target =
        alias::target(QLatin1String(tables::kAlias), QStringLiteral("Table1"));
    if (target.kind == alias::Target::Kind::Server) {
        server::setPasswordPrompt([](const QString& server, const QString& user,
                                     const QString& refusal) -> std::optional<server::Login> {
            const auto given = login::ask(Form9, server, user, refusal);
            if (!given) return std::nullopt;
            return server::Login{given->user, given->password};
        });
        server::signIn(target.location, QStringLiteral("Table1"));
    }
    // Each reference is set before the next window is made: later windows bind to earlier ones.
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form6 = new TForm6;
    Form7 = new TForm7;
    Form5 = new TForm5;
}

void destroyWindows() {
    // In the reverse order, so nothing points at a window that is gone.
    delete Form5;
    Form5 = nullptr;
    delete Form7;
    Form7 = nullptr;
    delete Form6;
    Form6 = nullptr;
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

namespace {

// Shows the splash window and lets it paint before the slow work begins. A window manager maps
// the window in its own time, and only a mapped window is painted: this waits for that, at most
// a moment, so that a manager that never maps it does not hold up the start-up.
void showSplash(Application& app) {
    Form9->show();
    QTimer wake;  // ends each wait below also when no event comes
    wake.start(10);
    const QDeadlineTimer deadline(2000);
    while (!Form9->windowHandle()->isExposed() && !deadline.hasExpired())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    app.processEvents();
}

// Whether the program starts for the first time on this computer: no configuration file names
// a register yet (one that exists but says nothing of the alias was edited by someone, and gets
// the start-up error).
bool firstStart() {
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        if (QFileInfo::exists(dir + QLatin1String("/tovek2002/engine.ini"))) return false;
    return true;
}

// On the first start, offers to make the default register, as "tovek-db init" does: the tool
// beside the program makes it. Declined, or when the tool fails (shown), start-up goes on as
// ever and meets the missing register.
void offerDefaultRegister() {
    if (!firstStart()) return;
    if (!ui::ask(QStringLiteral("Bu bilgisayarda henüz bir kütük yok. Varsayılan kütük\n%1\n"
                                "klasöründe oluşturulsun mu?")
                     .arg(alias::defaultDataDirectory())))
        return;
    QProcess init;
    init.start(QCoreApplication::applicationDirPath() + QLatin1String("/tovek-db"),
               {QStringLiteral("init")});
    const bool done = init.waitForFinished(60 * 1000) &&
                      init.exitStatus() == QProcess::NormalExit && init.exitCode() == 0;
    if (done) return;
    const QString said = QString::fromUtf8(init.readAllStandardError()).trimmed();
    ui::showError(QStringLiteral("Varsayılan kütük oluşturulamadı: %1")
                      .arg(said.isEmpty() ? init.errorString() : said));
}

}  // namespace

int run(Application& app) {
    Form9 = new TForm9;
    // The splash window goes when the program ends, on every way out: after a start-up error it
    // is still on the screen until then.
    const auto splashGoes = qScopeGuard([] {
        delete Form9;
        Form9 = nullptr;
    });
    showSplash(app);
    offerDefaultRegister();
    if (!ui::run(createWindows)) {
        destroyWindows();
        return 0;
    }
    ui::pause(1000);
    Form9->hide();
    Form9->close();
    Form1->show();
    app.exec();
    destroyWindows();
    return 0;
}

}  // namespace program
