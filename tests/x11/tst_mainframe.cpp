// The main window on a real X server, without and with a window manager: the bounds it opens
// at, those it writes at exit and opens at again, the sizes it takes, and the title the server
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
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// How long a test waits for the window manager, which is slow on a loaded machine.
constexpr int kWindowManagerWait = 20000;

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

// The state the window manager gives the window in WM_STATE: 1 normal, 3 iconic.
int wmState(QWidget* window) {
    const std::optional<QByteArray> state = serverProperty(window, "WM_STATE");
    if (!state || state->size() < 4) return 0;
    quint32 value;
    std::memcpy(&value, state->constData(), 4);
    return int(value);
}

// Moves and sizes the window as the user does: under a window manager through the request a
// pager sends for the user (the frame's top-left corner, the inner size), else directly.
void moveAsTheUser(QWidget* window, const QPoint& frameTopLeft, const QSize& inner) {
    if (!withManager()) {
        window->move(frameTopLeft);
        window->resize(inner);
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom("_NET_MOVERESIZE_WINDOW");
    // North-west gravity, x, y, width and height given, sent on the user's behalf.
    event.data.data32[0] = XCB_GRAVITY_NORTH_WEST | 0xF00 | (2 << 12);
    event.data.data32[1] = uint32_t(frameTopLeft.x());
    event.data.data32[2] = uint32_t(frameTopLeft.y());
    event.data.data32[3] = uint32_t(inner.width());
    event.data.data32[4] = uint32_t(inner.height());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    xcb_send_event(connection(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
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
        QVERIFY(QTest::qWaitForWindowExposed(Form1, kWindowManagerWait));
        if (withManager())
            QTRY_VERIFY_WITH_TIMEOUT(Form1->frameGeometry() != Form1->geometry(),
                                     kWindowManagerWait);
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

QString storedBounds(const QRect& r) {
    return QString("[Form]\r\nTop=%1\r\nLeft=%2\r\nWidth=%3\r\nHeight=%4\r\n")
        .arg(r.top())
        .arg(r.left())
        .arg(r.width())
        .arg(r.height());
}

QString setting(const char* key) {
    return IniFile(TForm1::settingsFilePath()).readString("Form", key, "missing");
}

QRect writtenBounds() {
    return QRect(setting("Left").toInt(), setting("Top").toInt(), setting("Width").toInt(),
                 setting("Height").toInt());
}

// Whether each edge of a lies within one pixel of b's.
bool withinAPixel(const QRect& a, const QRect& b) {
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
           std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

}  // namespace

class TestMainFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensAtStoredBounds_data();
    void opensAtStoredBounds();
    void exitWritesWhatOpensAgain_data();
    void exitWritesWhatOpensAgain();
    void emptyCaptionIsEmptyOnTheServer();
};

void TestMainFrame::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(qGuiApp->nativeInterface<QNativeInterface::QX11Application>());
}

void TestMainFrame::init() {
    QFile::remove(TForm1::settingsFilePath());
}

void TestMainFrame::opensAtStoredBounds_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("no file") << QString() << QRect(100, 10, 649, 410);
    QTest::newRow("stored") << storedBounds({200, 150, 500, 300}) << QRect(200, 150, 500, 300);
    QTest::newRow("300 x 100") << storedBounds({40, 30, 300, 100}) << QRect(40, 30, 300, 100);
    QTest::newRow("120 x 40") << storedBounds({40, 30, 120, 40}) << QRect(40, 30, 120, 40);
}

// The frame opens at the stored bounds, however small, and the user can make it smaller still.
void TestMainFrame::opensAtStoredBounds() {
    QFETCH(QString, file);
    QFETCH(QRect, bounds);
    if (!file.isNull()) writeSettingsFile(file);
    Program p;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(Form1->frameGeometry(), bounds, kWindowManagerWait);
    const QSize smaller = Form1->size() / 2;
    moveAsTheUser(Form1, Form1->frameGeometry().topLeft(), smaller);
    QTRY_COMPARE_WITH_TIMEOUT(Form1->size(), smaller, kWindowManagerWait);
}

void TestMainFrame::exitWritesWhatOpensAgain_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("moved by the user") << "moved";
    QTest::newRow("maximised") << "maximised";
}

// What the exit writes is the frame's bounds, which the next start opens at again: those before
// minimising for a minimised window, the maximised ones for a maximised window.
void TestMainFrame::exitWritesWhatOpensAgain() {
    QFETCH(QString, change);
    const QRect stored(200, 150, 500, 300);
    writeSettingsFile(storedBounds(stored));
    Program p;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(Form1->frameGeometry(), stored, kWindowManagerWait);
    QRect expected = stored;
    if (change == "minimised") {
        Form1->showMinimized();
        QVERIFY(Form1->isMinimized());
        if (withManager()) QTRY_COMPARE_WITH_TIMEOUT(wmState(Form1), 3, kWindowManagerWait);
    } else if (change == "moved") {
        moveAsTheUser(Form1, {260, 180}, {420, 260});
        QTRY_COMPARE_WITH_TIMEOUT(Form1->frameGeometry().topLeft(), QPoint(260, 180),
                                  kWindowManagerWait);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->size(), QSize(420, 260), kWindowManagerWait);
        expected = Form1->frameGeometry();
    } else {
        Form1->showMaximized();
        // The manager takes the border away from a maximised window once it has resized it; the
        // window's frame as the window system has it follows, while the widget's keeps the
        // margins of its last resize. Each edge may still be one pixel out.
        const auto frame = [] { return Form1->windowHandle()->frameGeometry(); };
        if (withManager())
            QTRY_VERIFY2_WITH_TIMEOUT(withinAPixel(frame(), Form1->screen()->availableGeometry()),
                                      qPrintable(QDebug::toString(frame())), kWindowManagerWait);
        expected = frame();
    }
    Program::exit();
    QCOMPARE(writtenBounds(), expected);
    QCOMPARE(setting("InitMax"), change == "maximised" ? "1" : "0");
    p.start();
    QVERIFY(!Form1->isMaximized());
    QTRY_COMPARE_WITH_TIMEOUT(Form1->frameGeometry(), expected, kWindowManagerWait);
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
