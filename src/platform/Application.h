#pragma once

#include <QApplication>

// The program's application object: shows every exception that escapes an event handler with
// the default error display and goes on with the next event, and loads Qt's Turkish texts for
// the standard buttons and dialogs whatever the system's language. The catch is the last resort: an
// exception that reaches it has passed through Qt's frames, which are built without exceptions, so
// our event overrides and slots show their failures themselves (ui::run).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
