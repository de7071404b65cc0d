// The error message of a failed start-up on a real X server: the whole start-up runs, and while
// the message box is up the test asks the X server whether the box is on the screen above the
// splash window, which is kept above all others, and compares what the screen shows in the
// box's place with the box's own rendering. Then it presses "Tamam" as the user does.
#include "DialogAnswerer.h"
#include "TestDatabase.h"

#include "Alias.h"
#include "Application.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit9.h"

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// How long a test waits for the window manager, which is slow on a loaded machine.
constexpr int kWindowManagerWait = 20000;

bool withWindowManager() {
    return qEnvironmentVariableIntValue("TOVEK_X11_WM") == 1;
}

// The X server as it is, asked over the program's own connection.
xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_window_t rootWindow() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// The child of the root window that holds window: the window itself without a window manager,
// the frame the manager put it in with one.
xcb_window_t topLevelOf(xcb_window_t window) {
    for (;;) {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr),
            &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
}

// The place of window among the root's children, from the bottom: a window covers those below.
int stackingPlace(xcb_window_t window) {
    const xcb_window_t top = topLevelOf(window);
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), rootWindow()), nullptr),
        &std::free);
    if (!tree) return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (children[i] == top) return i;
    return -1;
}

// Whether the window and every window around it are mapped: it is on the screen.
bool viewable(xcb_window_t window) {
    Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection(),
                                        xcb_get_window_attributes(connection(), window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window's client area on the screen, as the X server has it.
QRect onScreen(xcb_window_t window) {
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr),
        &std::free);
    Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            connection(), xcb_translate_coordinates(connection(), window, rootWindow(), 0, 0),
            nullptr),
        &std::free);
    if (!geometry || !origin) return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

// The pixels of the box's place on the screen that differ from the box's own rendering.
int coveredPixels(QWidget* box) {
    const QRect place = onScreen(xcb_window_t(box->winId()));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage own = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (screen.size() != own.size()) return place.width() * place.height();
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) differ += screen.pixel(x, y) != own.pixel(x, y);
    return differ;
}

// Watches the splash window from the start-up on: whether it was on the screen before the
// error box came, and whether it left the screen before the box was answered.
class SplashWatch : public QObject {
public:
    SplashWatch() { qApp->installEventFilter(this); }
    bool exposedBeforeBox = false;
    bool leftBeforeAnswer = false;
    bool boxShown = false;
    bool answered = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Form9 || answered) return false;
        if (watched == Form9->windowHandle() && event->type() == QEvent::Expose) {
            const bool exposed = Form9->windowHandle()->isExposed();
            if (exposed && !boxShown) exposedBeforeBox = true;
            if (!exposed && exposedBeforeBox) leftBeforeAnswer = true;
        }
        if (watched == Form9 && event->type() == QEvent::Hide) leftBeforeAnswer = true;
        return false;
    }
};

}  // namespace

class TestStartError : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void messageAboveSplash_data();
    void messageAboveSplash();
};

void TestStartError::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(qGuiApp->nativeInterface<QNativeInterface::QX11Application>());
}

void TestStartError::cleanup() {
    program::destroyWindows();
    QFile::remove(TForm1::settingsFilePath());
}

void TestStartError::messageAboveSplash_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("named");  // what the message names; "@DIR" is the register's
    QTest::addColumn<bool>("ends");      // the start-up ends, or goes on to the main window
    QTest::newRow("alias") << "alias"
                           << "Unknown database alias 'Tovek2002'" << true;
    QTest::newRow("record table") << "record table"
                                  << "Table file '@DIR/TakipData.DB'" << true;
    QTest::newRow("crime table") << "crime table"
                                 << "Table file '@DIR/SucData.db'" << false;
}

// The box is on the screen above the splash window and nothing covers it; the splash window is
// there all the time until "Tamam"; the message names what is missing; the program ends with 0,
// or, with the crime table missing, goes on to the main window.
void TestStartError::messageAboveSplash() {
    QFETCH(QString, missing);
    QFETCH(QString, named);
    QFETCH(bool, ends);
    const TestDatabase db;
    QFile::remove(alias::configFilePath());
    if (missing != QLatin1String("alias")) {
        alias::define(QLatin1String(tables::kAlias), db.directory());
    } else {
        // A configuration that names no register (without one at all, the first start offers
        // to make the default register before this error).
        alias::define(QStringLiteral("BaskaBirKutuk"), db.directory());
    }
    if (missing == QLatin1String("record table")) QFile::remove(db.recordFile());
    if (missing == QLatin1String("crime table")) QFile::remove(db.crimeFile());
    named.replace(QLatin1String("@DIR"), db.directory());

    SplashWatch splash;
    bool splashUp = false, boxUp = false, framed = false, overSplash = false, above = false;
    int covered = -1;
    QString stacking;
    auto error = DialogAnswerer([&](QWidget* box) {
        splash.boxShown = true;
        const auto boxWindow = xcb_window_t(box->winId());
        const auto splashWindow = xcb_window_t(Form9->winId());
        boxUp = QTest::qWaitForWindowExposed(box, kWindowManagerWait) &&
                QTest::qWaitFor([&] { return viewable(boxWindow); }, kWindowManagerWait);
        splashUp = Form9->isVisible() && viewable(splashWindow);
        framed = topLevelOf(boxWindow) != boxWindow;
        // Where the user looks: across the middle of the splash window.
        overSplash = onScreen(boxWindow).contains(onScreen(splashWindow).center());
        // A window manager stacks a window it has just framed in its own time.
        above =
            QTest::qWaitFor([&] { return stackingPlace(boxWindow) > stackingPlace(splashWindow); },
                            kWindowManagerWait);
        stacking = QStringLiteral("box at %1, splash at %2 from the bottom")
                       .arg(stackingPlace(boxWindow))
                       .arg(stackingPlace(splashWindow));
        (void)QTest::qWaitFor([&] { return coveredPixels(box) == 0; }, kWindowManagerWait);
        covered = coveredPixels(box);
        auto* message = qobject_cast<QMessageBox*>(box);
        QAbstractButton* ok = message ? message->button(QMessageBox::Ok) : nullptr;
        if (!ok || ok->text().remove(QLatin1Char('&')) != QLatin1String("Tamam")) {
            box->close();
            return;
        }
        splash.answered = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The crime table's message does not end the start-up: the user leaves the main window.
    std::unique_ptr<DialogAnswerer> exitQuestion;
    QTimer leave;
    connect(&leave, &QTimer::timeout, this, [&] {
        if (!Form1 || !Form1->isVisible() || !splash.answered) return;
        leave.stop();
        exitQuestion = std::make_unique<DialogAnswerer>(DialogAnswerer::pressing("Evet"));
        Form1->k2->trigger();
    });
    if (!ends) leave.start(20);

    QCOMPARE(program::run(*static_cast<Application*>(qApp)), 0);
    QVERIFY(error.answered());
    QVERIFY2(error.text().contains(named), qPrintable(error.text()));
    QVERIFY(boxUp);
    QCOMPARE(framed, withWindowManager());
    QVERIFY(overSplash);
    QVERIFY(splash.exposedBeforeBox);
    QVERIFY(splashUp);
    QVERIFY(!splash.leftBeforeAnswer);
    QVERIFY2(above, qPrintable(stacking));
    QCOMPARE(covered, 0);
    QVERIFY(splash.answered);
    // The main window came only when the start-up went on.
    QCOMPARE(bool(exitQuestion), !ends);
    if (exitQuestion) QVERIFY(exitQuestion->answered());
    QVERIFY(!Form1 && !Form9);
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestStartError test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_starterror.moc"
