// The splash window and the About window: frames, places, contents, and the ways they close.
// Real windows on the offscreen platform.
#include "Ui.h"
#include "Unit4.h"
#include "Unit9.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

namespace {

// A close as the window system asks for it (the user's close button or keyboard), delivered to
// the window as the system delivers it.
void closeFromWindowSystem(QWidget* window) {
    // The window must already have been shown once, because windowHandle() is null until the
    // native window exists. The event then reaches the widget through its QWindow, the way a real
    // close request does.
    QCloseEvent close;
    // The spontaneous flag is what tells a close by the window system from QWidget::close(). It
    // goes out through notify() because QCoreApplication::sendEvent() would clear the flag again.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window->windowHandle(), &close);
}

// The rows of an image between top and bottom (inclusive) and the columns in which a pixel
// of exactly the given colour occurs.
struct Ink {
    // -1 stands for "no such pixel". All four fields are set together at the first match, so
    // found() needs to look at left alone.
    int left = -1, right = -1, top = -1, bottom = -1;
    bool found() const { return left >= 0; }
};

// Scans row by row from the top, so the first matching row gives top and the latest one gives
// bottom. Both row limits are inclusive and must lie inside the image. If nothing matches, the
// result keeps its -1 values.
Ink inkOf(const QImage& image, QRgb colour, int fromRow, int toRow) {
    Ink ink;
    for (int y = fromRow; y <= toRow; ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue are compared.
            if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) continue;
            // found() has to be asked first: left starts at -1, and no column is smaller than
            // that. right needs no such test, since any column exceeds -1.
            if (!ink.found() || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    return ink;
}

// Searches all descendants and returns the first label whose text is exactly equal, spaces
// included, or nullptr if there is none.
QLabel* labelWithText(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

}  // namespace

// QtTest calls init() and cleanup() around every test function, and around every row of those with
// a _data() partner, so each case starts with a fresh pair of windows.
class TestSmallWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splashFrame();
    void splashCloses_data();
    void splashCloses();
    void splashCaptionLines_data();
    void splashCaptionLines();
    void splashPicture();

    void aboutFrame();
    void aboutCreditRows_data();
    void aboutCreditRows();
    void aboutCreditFonts();
    void aboutTamamHidesTheSameWindow_data();
    void aboutTamamHidesTheSameWindow();
    void aboutOnlyTamamTakesFocus();
    void aboutIsModeless();
};

void TestSmallWindows::init() {
    new TForm9;
    new TForm4;
}

// Runs after a failed case too. The pointers are cleared so that nothing is left pointing at a
// deleted window before the next init().
void TestSmallWindows::cleanup() {
    delete Form4;
    Form4 = nullptr;
    delete Form9;
    Form9 = nullptr;
}

void TestSmallWindows::splashFrame() {
    QCOMPARE(Form9->windowTitle(), QStringLiteral("Tovek 2002"));
    QCOMPARE(Form9->size(), QSize(246, 328));
    QCOMPARE(Form9->minimumSize(), Form9->maximumSize());
    const Qt::WindowFlags flags = Form9->windowFlags();
    // The window type is a value made of several bits, and Qt::Tool shares bits with other types.
    // It is therefore compared whole under the mask, while the hints below are single flags.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));

    Form9->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form9));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect client = Form9->geometry();
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels.
    QVERIFY2(qAbs(client.center().x() - screen.center().x()) <= 1, "centred across");
    QVERIFY2(qAbs(client.center().y() - screen.center().y()) <= 1, "centred down");
}

// Each row pairs a way of closing with the expected visibility: closes made by the program take
// the splash away, closes made by the user leave it on the screen.
void TestSmallWindows::splashCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("visibleAfter");
    const auto row = [](const char* name, const char* how, bool visibleAfter) {
        QTest::newRow(name) << QString(how) << visibleAfter;
    };
    row("start-up: hide, then close", "hide+close", false);
    row("the program's close while shown", "close", false);
    row("the window system's close (the user)", "system", true);
    row("Escape", "escape", true);
    row("Alt+F4", "alt+f4", true);
}

void TestSmallWindows::splashCloses() {
    QFETCH(QString, how);
    QFETCH(bool, visibleAfter);
    Form9->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form9));
    // A QPointer turns null when its object is destroyed, so it can show that closing did not
    // delete the window. A plain pointer would only dangle.
    QPointer<TForm9> splash = Form9;
    if (how == "hide+close") {
        Form9->hide();
        Form9->close();
    } else if (how == "close") {
        QVERIFY(Form9->close());
    } else if (how == "escape") {
        QTest::keyClick(Form9, Qt::Key_Escape);
    } else if (how == "alt+f4") {
        QTest::keyClick(Form9, Qt::Key_F4, Qt::AltModifier);
    } else {
        // Only the "system" row comes here. Any new value of "how" needs its own branch above, or
        // it will be treated as this one.
        closeFromWindowSystem(Form9);
    }
    QCoreApplication::processEvents();
    QVERIFY2(splash, "the window stays in memory");
    QCOMPARE(Form9->isVisible(), visibleAfter);
    Form9->show();  // and it can be shown again
    QVERIFY(Form9->isVisible());
}

// top is the window row where the caption line starts. The lines are 24 pixels apart, 272 and 296.
void TestSmallWindows::splashCaptionLines_data() {
    QTest::addColumn<int>("top");
    QTest::newRow("SELVAT İL KORVAZ") << 272;
    QTest::newRow("KOMUTANLIĞI") << 296;
}

void TestSmallWindows::splashCaptionLines() {
    QFETCH(int, top);
    const QImage image = Form9->grab().toImage();
    QCOMPARE(image.size(), QSize(246, 328));
    // The band reaches from 4 rows above the line to 20 below it: 268 to 292 for the first line,
    // 292 to 316 for the second. The first line's band ends before the second line starts at 296,
    // so the two are measured apart.
    const Ink white = inkOf(image, qRgb(255, 255, 255), top - 4, top + 20);
    const Ink black = inkOf(image, qRgb(0, 0, 0), top - 4, top + 20);
    QVERIFY2(white.found(), "the white copy");
    QVERIFY2(black.found(), "the black copy");
    // Both start at the line's top (an accent may reach it) and stay within its 16 pixels
    // plus the line spacing of the font.
    QVERIFY2(white.top >= top && white.top <= top + 6, qPrintable(QString::number(white.top)));
    QVERIFY2(white.bottom <= top + 18, qPrintable(QString::number(white.bottom)));
    // Both ends are inclusive, so a difference of 10 means at least 11 rows of ink.
    QVERIFY2(white.bottom - white.top >= 10, "letters of a 16-pixel font");
    // The white copy is centred (the trailing space of the first line is part of its width),
    // the black one two pixels to the right of it.
    const int middle = (white.left + white.right) / 2;
    // 123 is half of the window's 246 pixels.
    QVERIFY2(qAbs(middle - 123) <= 5, qPrintable(QString::number(middle)));
    // Only the right edges are compared, with one pixel of slack around the shift of two: white
    // ending at column 200 allows black to end at 201 to 203.
    QVERIFY2(black.right >= white.right + 1 && black.right <= white.right + 3,
             qPrintable(QStringLiteral("%1 %2").arg(black.right).arg(white.right)));
    // Nothing white just above the line: the emblem leaves these rows to the captions.
    QVERIFY(!inkOf(image, qRgb(255, 255, 255), top - 3, top - 1).found());
}

void TestSmallWindows::splashPicture() {
    const QImage image = Form9->grab().toImage();
    // The emblem fills the window from edge to edge: the picture is wider than the window, so
    // no column of the bevel shows at either side.
    QSet<QRgb> colours;
    for (int y = 0; y < 266; ++y)  // above the caption lines
        for (int x = 0; x < 246; ++x) colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 40, "a picture, not a plain area");
    QVERIFY2(colours.size() <= 256, "a picture in 256 colours");
    // Columns 0 and 245 are the first and last of the 246-pixel window.
    const QColor left = image.pixelColor(0, 160), right = image.pixelColor(245, 160);
    QVERIFY2(left.blue() > left.red(), "the night-blue ground reaches the left edge");
    QVERIFY2(right.blue() > right.red(), "and the right edge");
}

void TestSmallWindows::aboutFrame() {
    QCOMPARE(Form4->windowTitle(), QStringLiteral("Hakkında"));
    QCOMPARE(Form4->size(), QSize(272, 228));
    QCOMPARE(Form4->minimumSize(), Form4->maximumSize());
    const Qt::WindowFlags flags = Form4->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!Form4->isVisible());
    Form4->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Form4));
    // pos() is the corner of the window with its frame, whereas geometry() would leave the frame
    // out.
    QCOMPARE(Form4->pos(), QPoint(345, 235));
}

// The double and trailing spaces in the captions matter, because labelWithText() compares the
// whole text.
void TestSmallWindows::aboutCreditRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    const auto row = [](const char* name, int index, const char* caption, const char* value) {
        QTest::newRow(name) << index << QString(caption) << QString(value);
    };
    row("author", 0, "Hazırlayan", "Dalvera Yazılım");
    row("development tool", 1, "Geliştirme  Aracı ", "C++ ve Qt 6");
    row("version", 2, "Versiyon ", "1.0.0.1");
}

void TestSmallWindows::aboutCreditRows() {
    QFETCH(int, row);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QLabel* left = labelWithText(Form4, caption);
    QVERIFY2(left, qPrintable(caption));
    QLabel* first = labelWithText(Form4, QStringLiteral("Hazırlayan"));
    // Rows are 16 pixels apart, so row 2 must lie 32 pixels below "Hazırlayan".
    QCOMPARE(left->y(), first->y() + 16 * row);
    QCOMPARE(left->x(), first->x());
    // Its value: the label on the same row to the right of the caption.
    QLabel* right = nullptr;
    // The value is found by position, not by name: same y, and starting beyond the caption's right
    // edge.
    for (QLabel* label : Form4->findChildren<QLabel*>())
        if (label != left && label->y() == left->y() && label->x() > left->geometry().right())
            right = label;
    QVERIFY2(right && !right->text().trimmed().isEmpty(), "a value beside the caption");
    QCOMPARE(right->text(), value);
    QVERIFY2(right->geometry().right() < Form4->width(), "the value fits in the window");
}

void TestSmallWindows::aboutCreditFonts() {
    // Five rows of caption and value, every one bold Tahoma 8 pt, with no background.
    QList<int> rows;
    for (QLabel* label : Form4->findChildren<QLabel*>()) {
        if (label->pixmap().isNull() == false) continue;  // the logo
        QVERIFY(label->font().bold());
        // 8 pt at 96 dots per inch is 8 * 96 / 72 = 10.67, rounded to 11 pixels. pixelSize() gives
        // -1 for a font set in points, so the size has to be set in pixels.
        QCOMPARE(label->font().pixelSize(), 11);
        QCOMPARE(label->font().family(), ui::fontFamily(QStringLiteral("Tahoma")));
        QVERIFY(!label->autoFillBackground());
        rows.append(label->y());
    }
    // Two labels in each of five rows. The loop below indexes up to rows[9], and a failed
    // comparison returns before it gets there.
    QCOMPARE(rows.size(), 10);
    // After sorting, the two labels of one row stand side by side, whatever order findChildren()
    // gave: entries 0 and 1 are equal, and entry 2 is 16 more than entry 1.
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < 10; i += 2) {
        QCOMPARE(rows[i], rows[i + 1]);
        if (i > 0) QCOMPARE(rows[i] - rows[i - 1], 16);
    }
    QLabel* logo = Form4->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(logo);
    QCOMPARE(logo->pixmap().size(), QSize(105, 57));
    QVERIFY(logo->x() < 20 && logo->y() < 20);
}

void TestSmallWindows::aboutTamamHidesTheSameWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse on Tamam") << QString("mouse");
    QTest::newRow("Enter key") << QString("enter");
    QTest::newRow("Return key") << QString("return");
    QTest::newRow("space on the focused Tamam") << QString("space");
}

void TestSmallWindows::aboutTamamHidesTheSameWindow() {
    QFETCH(QString, how);
    TForm4* const window = Form4;
    // Counted before the first showing, so that a child object added by showing or hiding makes
    // the comparison in either round fail.
    const int children = Form4->findChildren<QObject*>().size();
    QCOMPARE(Form4->BitBtn1->text(), QStringLiteral("Tamam"));
    QVERIFY(!Form4->BitBtn1->icon().isNull());
    // The second round proves that the hidden window can be shown again, at the same place.
    for (int round = 0; round < 2; ++round) {
        Form4->showWindow();
        // The window must be active before the keys are sent, since the space row asks for the
        // application's focus widget.
        QVERIFY(QTest::qWaitForWindowActive(Form4));
        QVERIFY(Form4->isVisible());
        if (how == "mouse")
            QTest::mouseClick(Form4->BitBtn1, Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(Form4, Qt::Key_Enter);
        else if (how == "return")
            QTest::keyClick(Form4, Qt::Key_Return);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!Form4->isVisible());
        QCOMPARE(Form4, window);  // nothing made again
        QCOMPARE(Form4->findChildren<QObject*>().size(), children);
        QCOMPARE(Form4->pos(), QPoint(345, 235));
    }
}

void TestSmallWindows::aboutOnlyTamamTakesFocus() {
    for (QWidget* w : Form4->findChildren<QWidget*>())
        if (w != Form4->BitBtn1) QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    // A bit test, because policies such as Qt::StrongFocus contain TabFocus along with other bits.
    QVERIFY(Form4->BitBtn1->focusPolicy() & Qt::TabFocus);
    QVERIFY(Form4->BitBtn1->isDefault());
    Form4->showWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form4));
    QCOMPARE(QApplication::focusWidget(), Form4->BitBtn1);
    // With a single tab stop in the window, Tab has nowhere else to go and the focus stays on the
    // button.
    QTest::keyClick(Form4->BitBtn1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form4->BitBtn1);
}

void TestSmallWindows::aboutIsModeless() {
    QWidget other;
    other.resize(200, 100);
    other.show();
    Form4->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Form4));
    QCOMPARE(Form4->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    // A modal About window would block this one from being used. Here the other window can become
    // active while About stays visible behind or beside it.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(other.isEnabled());
    QVERIFY(Form4->isVisible());
}

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
