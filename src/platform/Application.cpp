#include "Application.h"

#include "Error.h"
#include "Ui.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The interface is Turkish whatever the system's language: the standard buttons and the
    // file dialog too. Numbers and dates keep the system's own forms.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        ui::showError(e.message());
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
    return false;
}
