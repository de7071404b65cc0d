// The splash window. Everything in it is painted here: the lowered bevel, the emblem of the
// command (drawn once in true colour, then reduced to a palette of 256 colours) and the two
// caption lines, each a white text over its black shadow two pixels to the right.
#include "Unit9.h"

#include "Ui.h"

#include <qdrawutil.h>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QtMath>

#include <algorithm>

TForm9* Form9 = nullptr;

namespace {

constexpr int kClientWidth = 246;
constexpr int kClientHeight = 328;
constexpr int kPictureWidth = 250;
constexpr int kPictureHeight = 327;
constexpr int kCaptionPixels = 16;  // the character height of the caption lines

const QColor kGold(226, 178, 64);
const QColor kDarkGold(150, 104, 24);
const QColor kLightGold(250, 222, 140);

// A five-pointed star around centre, one point in the direction angle (degrees, y down).
QPainterPath star(QPointF centre, qreal outer, qreal inner, qreal angle) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal a = qDegreesToRadians(angle + i * 36.0);
        const QPointF p = centre + QPointF(r * qCos(a), r * qSin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// One branch of the laurel: leaves along an arc around centre from angle `from` to angle `to`
// (degrees, y down), the leaves pointing towards the branch's tip.
void laurelBranch(QPainter& p, QPointF centre, qreal radius, qreal from, qreal to) {
    const int leaves = 13;
    const qreal step = (to - from) / leaves;
    QPainterPath stem;
    for (int i = 0; i <= leaves; ++i) {
        const qreal a = qDegreesToRadians(from + i * step);
        const QPointF at = centre + QPointF(radius * qCos(a), radius * qSin(a));
        i == 0 ? stem.moveTo(at) : stem.lineTo(at);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDarkGold, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stem);

    const qreal tangent = step > 0 ? 90.0 : -90.0;  // the direction of travel along the arc
    for (int i = 0; i < leaves; ++i) {
        const qreal deg = from + (i + 0.5) * step;
        const qreal a = qDegreesToRadians(deg);
        const qreal size = 1.0 - 0.35 * i / leaves;  // smaller towards the tip
        for (int side : {-1, 1}) {
            const QPointF at = centre + QPointF(radius * qCos(a), radius * qSin(a));
            p.save();
            p.translate(at);
            p.rotate(deg + tangent - side * 38.0);
            QLinearGradient fill(0, -3, 0, 3);
            fill.setColorAt(0, kLightGold);
            fill.setColorAt(1, kGold.darker(120));
            p.setBrush(fill);
            p.setPen(QPen(kDarkGold, 0.8));
            QPainterPath leaf;
            const qreal len = 17 * size, half = 4.2 * size;
            leaf.moveTo(0, 0);
            leaf.quadTo(len * 0.5, -half, len, 0);
            leaf.quadTo(len * 0.5, half, 0, 0);
            p.drawPath(leaf);
            p.restore();
        }
    }
    // A berry between the leaves every few steps.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 40, 40));
    for (int i = 2; i < leaves; i += 3) {
        const qreal a = qDegreesToRadians(from + i * step);
        p.drawEllipse(centre + QPointF((radius - 7) * qCos(a), (radius - 7) * qSin(a)), 2.2, 2.2);
    }
}

QPainterPath shieldOutline() {
    QPainterPath shield;
    shield.moveTo(62, 50);
    shield.quadTo(125, 64, 188, 50);
    shield.lineTo(188, 150);
    shield.cubicTo(188, 196, 156, 222, 125, 240);
    shield.cubicTo(94, 222, 62, 196, 62, 150);
    shield.closeSubpath();
    return shield;
}

// The emblem in true colour: a red shield with the crescent and star inside a golden laurel
// on a night-blue ground, and below it a band for the caption lines.
QImage drawEmblem() {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, 0, kPictureHeight);
    ground.setColorAt(0, QColor(22, 46, 96));
    ground.setColorAt(0.8, QColor(10, 24, 56));
    ground.setColorAt(1, QColor(6, 14, 34));
    p.fillRect(image.rect(), ground);
    QRadialGradient glow(QPointF(125, 140), 130);
    glow.setColorAt(0, QColor(90, 124, 190, 170));
    glow.setColorAt(1, QColor(90, 124, 190, 0));
    p.fillRect(image.rect(), glow);

    // A golden double frame; the outer two columns on each side are cut off by the window.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 2));
    p.drawRect(QRectF(6, 5, kPictureWidth - 12, kPictureHeight - 11));
    p.setPen(QPen(kDarkGold, 1));
    p.drawRect(QRectF(10.5, 9.5, kPictureWidth - 21, kPictureHeight - 20));

    laurelBranch(p, QPointF(125, 142), 96, 100, 232);
    laurelBranch(p, QPointF(125, 142), 96, 80, -52);

    // The shield: golden rim, red field, a thin white inner line.
    const QPainterPath shield = shieldOutline();
    QLinearGradient red(62, 50, 188, 240);
    red.setColorAt(0, QColor(222, 30, 46));
    red.setColorAt(1, QColor(140, 10, 24));
    p.setBrush(red);
    p.setPen(QPen(kGold, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shield);
    QTransform inward;
    inward.translate(125, 145);
    inward.scale(0.9, 0.9);
    inward.translate(-125, -145);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 236, 200), 1.4));
    p.drawPath(inward.map(shield));

    // Crescent and star.
    QPainterPath outer, inner;
    outer.addEllipse(QPointF(106, 140), 32, 32);
    inner.addEllipse(QPointF(114, 140), 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 246));
    p.drawPath(outer.subtracted(inner));
    p.drawPath(star(QPointF(151, 140), 14, 5.6, 180));

    // A small star above the shield and the ribbon below it.
    p.setBrush(kGold);
    p.setPen(QPen(kDarkGold, 0.8));
    p.drawPath(star(QPointF(125, 30), 10, 4, -90));
    QPainterPath ribbon;
    ribbon.moveTo(52, 236);
    ribbon.quadTo(125, 262, 198, 236);
    ribbon.lineTo(204, 252);
    ribbon.quadTo(125, 278, 46, 252);
    ribbon.closeSubpath();
    QLinearGradient band(0, 236, 0, 270);
    band.setColorAt(0, kLightGold);
    band.setColorAt(1, kGold.darker(125));
    p.setBrush(band);
    p.drawPath(ribbon);
    p.setBrush(QColor(176, 30, 40));
    p.setPen(Qt::NoPen);
    p.drawPath(star(QPointF(125, 254), 5, 2, -90));
    p.drawPath(star(QPointF(95, 251), 3.5, 1.4, -90));
    p.drawPath(star(QPointF(155, 251), 3.5, 1.4, -90));

    // The band behind the caption lines, mid blue so that both the white text and its black
    // shadow show.
    const QRectF captions(14, 268, kPictureWidth - 28, 48);
    QLinearGradient plate(0, captions.top(), 0, captions.bottom());
    plate.setColorAt(0, QColor(44, 74, 136));
    plate.setColorAt(1, QColor(30, 54, 108));
    p.setBrush(plate);
    p.setPen(QPen(kGold, 1));
    p.drawRoundedRect(captions, 4, 4);
    p.end();
    return image;
}

// The same picture in 256 colours: the most frequent colours (five bits a channel) form the
// palette, and every pixel takes the nearest of them.
QImage toPalette(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) ++counts[line[x] & 0xfff8f8f8];
    }
    QList<QPair<int, QRgb>> byCount;
    byCount.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.append({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> palette;
    for (const auto& [count, colour] : byCount) {
        if (palette.size() == 256) break;
        palette.append(colour | 0x00040404);  // the middle of the five-bit cell
    }
    return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

}  // namespace

TForm9::TForm9(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Tovek 2002"));
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect client(0, 0, kClientWidth, kClientHeight);
        client.moveCenter(screen->geometry().center());
        setGeometry(client);  // the client area, the frame around it
    }
    m_picture = toPalette(drawEmblem());
    m_captionFont = QFont(ui::fontFamily(QStringLiteral("Tahoma")));
    m_captionFont.setPixelSize(kCaptionPixels);
    m_captionFont.setBold(true);
    Form9 = this;
}

void TForm9::paintEvent(QPaintEvent*) {
    QPainter p(this);
    qDrawShadeRect(&p, rect(), palette(), true, 1);  // the lowered bevel
    // Centred and not scaled: (246 - 250) / 2 cuts two columns on each side.
    p.drawImage((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2, m_picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_captionFont);
    drawCaption(p, QStringLiteral("SELVAT İL KORVAZ "), 272);
    drawCaption(p, QStringLiteral("KOMUTANLIĞI"), 296);
}

void TForm9::drawCaption(QPainter& painter, const QString& text, int top) const {
    const QFontMetrics metrics(m_captionFont);
    const int w = metrics.horizontalAdvance(text);
    const int left = (width() - w) / 2;  // the white copy is the centred one
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(Qt::black);
    painter.drawText(QRect(left + 2, top, w, metrics.height()), flags, text);
    painter.setPen(Qt::white);
    painter.drawText(QRect(left, top, w, metrics.height()), flags, text);
}

void TForm9::closeEvent(QCloseEvent* event) {
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}
