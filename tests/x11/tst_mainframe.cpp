// The main window on a real X server, without and with a window manager: the title the server
// holds for it.
#include "DialogAnswerer.h"
#include "TestDatabase.h"

#include "Alias.h"
#include "Application.h"
#include "Cp1254.h"
#include "IniFile.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit1.h"

#include <QtGui/qguiapplication_platform.h>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

bool withManager() {
    return qEnvironmentVariableIntValue("TOVEK_X11_WM") == 1;
}

// ---- the X server

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
    const auto cookie = xcb_intern_atom(connection(), 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection(), cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A property of a window as the server holds it; nothing when the window has none.
std::optional<QByteArray> serverProperty(QWidget* window, const char* name) {
    const auto cookie = xcb_get_property(connection(), 0, xcb_window_t(window->winId()), atom(name),
                                         XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection(), cookie, nullptr);
    std::optional<QByteArray> value;
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// ---- the program

// A database of its own and the window set on it; the settings file beside the program.
class Program {
public:
    Program() { alias::define(QLatin1String(tables::kAlias), m_db.directory()); }
    ~Program() { program::destroyWindows(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Makes the window set anew and shows the main window once the window system has framed it.
    void start() {
        program::destroyWindows();
        program::createWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        if (withManager()) QTRY_VERIFY(Form1->frameGeometry() != Form1->geometry());
    }

    // The exit command answered with "Evet"; the application's loop is ready again after it.
    static void exit() {
        auto question = DialogAnswerer::pressing("Evet");
        Form1->k2->trigger();
        QVERIFY(question.answered());
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

private:
    TestDatabase m_db;
};

void writeSettingsFile(const QString& text) {
    QFile f(TForm1::settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cp1254::encode(text));
}

QString setting(const char* key) {
    return IniFile(TForm1::settingsFilePath()).readString("Form", key, "missing");
}

}  // namespace

class TestMainFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void emptyCaptionIsEmptyOnTheServer();
};

void TestMainFrame::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(qGuiApp->nativeInterface<QNativeInterface::QX11Application>());
}

void TestMainFrame::init() {
    QFile::remove(TForm1::settingsFilePath());
}

// An empty title stays empty: in the window, on the server, and in the file at exit.
void TestMainFrame::emptyCaptionIsEmptyOnTheServer() {
    writeSettingsFile("[Form]\r\nCaption=\r\n");
    Program p;
    p.start();
    QCOMPARE(Form1->windowTitle(), QString());
    const auto title = [](const char* name) {
        return serverProperty(Form1, name).value_or("none");
    };
    QCOMPARE(title("_NET_WM_NAME"), QByteArray());
    QCOMPARE(title("WM_NAME"), QByteArray());
    Form1->setWindowTitle("Aranan Şahıslar");
    QCOMPARE(title("_NET_WM_NAME"), QString("Aranan Şahıslar").toUtf8());
    Form1->setWindowTitle(QString());
    QCOMPARE(title("_NET_WM_NAME"), QByteArray());
    QCOMPARE(title("WM_NAME"), QByteArray());
    Program::exit();
    QCOMPARE(setting("Caption"), QString());
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestMainFrame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainframe.moc"
