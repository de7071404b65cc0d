/*
 * Builds a small fixed-size window once, placing every child by pixel coordinates without a
 * layout, and afterwards only shows and closes it. The constructor draws the logo and the button's
 * tick in code, lays out the credit labels from a list, and sets Form4 last. A click on the button
 * and either Enter key end in BitBtn1Click, which closes the window without destroying it, so
 * showWindow can bring the same object back.
 */
#include "Unit4.h"

#include "DrawnPixmap.h"
#include "Ui.h"

#include <qdrawutil.h>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>

TForm4* Form4 = nullptr;

namespace {

constexpr int kRowTop = 80;   // the first credit row
constexpr int kRowStep = 16;  // one row every 16 pixels
constexpr int kCaptionLeft = 14;
constexpr int kValueLeft = 120;

// The frame of the window: a lowered bevel under a white rectangle with a black pen, both
// filling the client area.
class Frame : public QWidget {
public:
    explicit Frame(QWidget* parent) : QWidget(parent) {
        // The frame covers the whole client area, so it lets mouse events pass through to what
        // lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        qDrawShadeRect(&p, rect(), palette(), true, 1);  // Bevel1
        p.setPen(Qt::black);                             // Shape1
        p.setBrush(Qt::white);
        // A one-pixel pen draws an outline one pixel wider and higher than the rectangle given, so
        // 272 × 228 is reduced to 271 × 227 to keep the right and bottom edges visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The maker's logo, 105 × 57: a blue badge with a white "D" swept by a gold arc, and the
// maker's name beside it.
QPixmap makerLogo() {
    QPixmap pixmap(105, 57);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF badge(3, 8, 40, 40);
    QLinearGradient blue(badge.topLeft(), badge.bottomRight());
    blue.setColorAt(0, QColor(40, 96, 196));
    blue.setColorAt(1, QColor(12, 40, 110));
    p.setPen(QPen(QColor(8, 28, 80), 1));
    p.setBrush(blue);
    p.drawRoundedRect(badge, 8, 8);

    // The letter is an outer outline minus a hole: the stem runs from x 14 to 19, so it is 5
    // pixels thick, and the top bar likewise from y 16 to 21.
    QPainterPath d;
    d.moveTo(14, 16);
    d.lineTo(22, 16);
    d.cubicTo(40, 16, 40, 40, 22, 40);
    d.lineTo(14, 40);
    d.closeSubpath();
    QPainterPath hole;
    hole.moveTo(19, 21);
    hole.lineTo(22, 21);
    hole.cubicTo(33, 21, 33, 35, 22, 35);
    hole.lineTo(19, 35);
    hole.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(d.subtracted(hole));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(232, 176, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath sweep;
    sweep.moveTo(6, 44);
    sweep.quadTo(40, 50, 100, 34);
    p.drawPath(sweep);

    QFont name(ui::fontFamily(QStringLiteral("Tahoma")));
    name.setPixelSize(16);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(12, 40, 110));
    p.drawText(QRect(46, 8, 59, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dalvera"));
    // Copies the bold caption font, so only the size and letter spacing differ on the second line.
    QFont small(name);
    small.setPixelSize(9);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(small);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(47, 27, 58, 10), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("YAZILIM"));
    p.end();
    return pixmap;
}

// The check mark of an OK button: a green tick with a dark rim.
QIcon checkMark() {
    // The same path is stroked twice, 4 wide and then 2.2 wide, which leaves a dark rim of 0.9 on
    // each side.
    return QIcon(ui::drawnPixmap([](QPainter& p) {
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        p.setPen(QPen(QColor(0, 80, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        p.setPen(QPen(QColor(0, 176, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }));
}

}  // namespace

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Hakkında"));
    setFixedSize(272, 228);
    move(345, 235);

    // Made before the other children, so it lies lowest in the stacking order and they show on top
    // of its white fill.
    auto* frame = new Frame(this);
    frame->setGeometry(rect());

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setGeometry(8, 8, 105, 57);
    logo->setPixmap(makerLogo());

    QFont bold(ui::fontFamily(QStringLiteral("Tahoma")));
    bold.setPixelSize(11);  // 8 pt
    bold.setBold(true);
    const QList<QPair<QString, QString>> credits = {
        {QStringLiteral("Hazırlayan"), QStringLiteral("Dalvera Yazılım")},
        {QStringLiteral("Geliştirme  Aracı "), QStringLiteral("C++ ve Qt 6")},
        {QStringLiteral("Versiyon "), QStringLiteral("1.0.0.1")},
        {QStringLiteral("Yapım Yılı"), QStringLiteral("2002")},
        {QStringLiteral("Lisans"), QStringLiteral("Kurum içi kullanım")},
    };
    // Labels are numbered across each row: the third row gets Label5 and Label6, at top 80 + 2 *
    // 16 = 112.
    int number = 1;
    for (int row = 0; row < credits.size(); ++row) {
        const int top = kRowTop + row * kRowStep;
        for (int column = 0; column < 2; ++column) {
            auto* label = new QLabel(column == 0 ? credits[row].first : credits[row].second, this);
            label->setObjectName(QStringLiteral("Label%1").arg(number++));
            label->setFont(bold);
            label->move(column == 0 ? kCaptionLeft : kValueLeft, top);
            label->adjustSize();
        }
    }

    BitBtn1 = new QPushButton(checkMark(), QStringLiteral("Tamam"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    QFont buttonFont(ui::fontFamily(QStringLiteral("MS Sans Serif")));
    buttonFont.setPixelSize(11);
    BitBtn1->setFont(buttonFont);
    BitBtn1->setGeometry(98, 190, 75, 25);
    // In a plain QWidget, unlike a QDialog, this does not make Enter press the button; the
    // shortcuts below do that, one for the main key and one for the keypad.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, ui::handler([this] { BitBtn1Click(); }));
    // The default button: Enter presses it wherever the focus is.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, BitBtn1, &QPushButton::click);
    }
    setFocusProxy(BitBtn1);
    Form4 = this;
}

void TForm4::showWindow() {
    // Showing comes first because a hidden window cannot be activated; if the window is already
    // open, the remaining calls bring it forward.
    show();
    raise();
    activateWindow();
    BitBtn1->setFocus();
}

void TForm4::BitBtn1Click() {
    close();
}
