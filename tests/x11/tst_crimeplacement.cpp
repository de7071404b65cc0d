// The crime window "Suç Tanımları" over the main window on a real X server: the first time it
// opens, its frame is centred on the main window's frame; later it opens where it was left.
// With a window manager the frames have title bars and borders; without one they are the
// client areas, and the same holds.
#include "TestDatabase.h"

#include "Alias.h"
#include "Application.h"
#include "Program.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit6.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// How long a test waits for the window manager, which is slow on a loaded machine.
constexpr int kWindowManagerWait = 20000;

bool withWindowManager() {
    return qEnvironmentVariableIntValue("TOVEK_X11_WM") == 1;
}

// True once the window is on the screen with the frame the window manager gives it. The
// manager reports the frame after it has mapped the window, so this waits for it.
bool framed(QWidget* window) {
    return QTest::qWaitForWindowExposed(window, kWindowManagerWait) &&
           QTest::qWaitFor(
               [window] {
                   return !withWindowManager() || window->frameGeometry() != window->geometry();
               },
               kWindowManagerWait);
}

// Opens the crime window from the menu and, once it is up with its frame, runs body in it,
// then closes it. False when the window never came up.
bool inCrimeWindow(const std::function<void()>& body) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() == Form6; },
                            kWindowManagerWait) &&
            framed(Form6)) {
            ran = true;
            body();
        }
        Form6->close();
    });
    Form1->SuTanmlar1->trigger();
    return ran;
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class TestCrimePlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstCentredOnMainFrame_data();
    void firstCentredOnMainFrame();
    void laterWhereItWasLeft();

private:
    TestDatabase m_db;
};

void TestCrimePlacement::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    m_db.addCrimes({QStringLiteral("Hırsızlık"), QStringLiteral("Yağma")});
    alias::define(QLatin1String(tables::kAlias), m_db.directory());
}

void TestCrimePlacement::cleanup() {
    program::destroyWindows();
}

void TestCrimePlacement::firstCentredOnMainFrame_data() {
    QTest::addColumn<QRect>("main");  // the main window's frame place and client size
    QTest::newRow("default bounds") << QRect(100, 10, 649, 410);
    QTest::newRow("lower right") << QRect(420, 380, 700, 500);
    QTest::newRow("low at the top: not above the screen") << QRect(300, 0, 649, 150);
}

namespace {

// Where the frame of the given size starts when it is centred over main, never left of or
// above the screen; halving an odd difference of sizes may leave it half a pixel off.
QPoint centredOver(const QRect& main, const QSize& frame) {
    const QPoint centred = main.topLeft() + QPoint((main.width() - frame.width()) / 2,
                                                   (main.height() - frame.height()) / 2);
    return {std::max(centred.x(), 0), std::max(centred.y(), 0)};
}

}  // namespace

// The crime window's frame, title bar and borders included, is centred over the main window's.
void TestCrimePlacement::firstCentredOnMainFrame() {
    QFETCH(QRect, main);
    program::createWindows();
    Form1->resize(main.size());
    Form1->move(main.topLeft());  // the frame's place, as the settings file gives it
    Form1->show();
    QVERIFY(framed(Form1));
    QRect mainFrame, crimeFrame;
    QVERIFY(inCrimeWindow([&] {
        // Wait for a placement that comes once the crime window has its frame.
        (void)QTest::qWaitFor(
            [&] {
                const QRect frame = Form6->frameGeometry();
                return (frame.topLeft() - centredOver(Form1->frameGeometry(), frame.size()))
                           .manhattanLength() <= 2;
            },
            kWindowManagerWait);
        mainFrame = Form1->frameGeometry();
        crimeFrame = Form6->frameGeometry();
    }));
    const QPoint off = crimeFrame.topLeft() - centredOver(mainFrame, crimeFrame.size());
    const QString where = describe(crimeFrame) + QStringLiteral(" over ") + describe(mainFrame);
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(where));
    if (withWindowManager())  // the title bar is part of what is centred
        QVERIFY2(crimeFrame.height() > Form6->height(), qPrintable(where));
}

// Once it was shown, the window opens where the user left it; the main window's place no longer
// counts.
void TestCrimePlacement::laterWhereItWasLeft() {
    program::createWindows();
    Form1->show();
    QVERIFY(framed(Form1));
    const QPoint left(30, 40);
    QVERIFY(inCrimeWindow([&] {
        Form6->move(left);
        (void)QTest::qWaitFor([&] { return Form6->frameGeometry().topLeft() == left; },
                              kWindowManagerWait);
    }));
    Form1->move(Form1->pos() + QPoint(200, 150));
    QRect again;
    QVERIFY(inCrimeWindow([&] { again = Form6->frameGeometry(); }));
    QCOMPARE(again.topLeft(), left);
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestCrimePlacement test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crimeplacement.moc"
