#pragma once

#include <QApplication>

// The program's application object: shows every exception that escapes an event handler with
// the default error display and goes on with the next event, and loads Qt's Turkish texts for
// the standard buttons on a Turkish system.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
