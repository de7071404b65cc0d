#include "Unit7.h"

#include "Ui.h"
#include "Unit5.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>

TForm7* Form7 = nullptr;

namespace {

constexpr int kFirstRow = 8;
constexpr int kRowStep = 24;
constexpr int kLabelRight = 74;  // the common right edge of the labels
constexpr int kBoxLeft = 80;

// The condition "field begins with text" in the filter syntax of the table: the field in
// brackets and the text, its single quotes doubled, before the prefix marker "*". An empty
// text gives the empty condition, which lets every record through (a constant of "*" alone
// would match only the one-character value "*").
QString beginsWith(const QString& field, const QString& text) {
    if (text.isEmpty()) return {};
    QString constant = text;
    constant.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("[%1]='%2*'").arg(field, constant);
}

// Narrows the record table to the records whose field begins with text: the filter on, then
// the condition. Each step settles a pending edit first; a step the engine refuses leaves the
// filter as that step found it. Once the filter is on, turning it on again would only apply the
// old condition anew just before the new one replaces it (the same settling, the same cursor
// at the end), so that step is left out and a keystroke costs one pass over the register.
void narrow(const QString& field, const QString& text) {
    Table* table = Form5->Table1;
    if (!table->filtered()) table->setFiltered(true);
    table->setFilter(beginsWith(field, text));
}

}  // namespace

TForm7::TForm7(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Aktif Arama"));
    setFixedSize(175, 156);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    move(309, 141);

    QFont labelFont(ui::fontFamily(QStringLiteral("Tahoma")));
    labelFont.setPixelSize(11);  // 8 pt
    labelFont.setBold(true);
    QFont boxFont(ui::fontFamily(QStringLiteral("MS Sans Serif")));
    boxFont.setPixelSize(11);

    // The rows top to bottom; the fourth row is Edit5 and the fifth Edit4.
    struct SearchRow {
        const char* label;
        QLineEdit** box;
        const char* name;
    };
    const SearchRow rows[] = {
        {"Soyadı", &Edit1, "Edit1"}, {"Adı", &Edit2, "Edit2"},  {"Baba Adı", &Edit3, "Edit3"},
        {"İli", &Edit5, "Edit5"},    {"Suçu", &Edit4, "Edit4"}, {"A. Makam", &Edit6, "Edit6"},
    };
    int number = 1;
    for (int i = 0; i < 6; ++i) {
        const int top = kFirstRow + i * kRowStep;
        auto* label = new QLabel(QString::fromUtf8(rows[i].label), this);
        label->setObjectName(QStringLiteral("Label%1").arg(number++));
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(0, top, kLabelRight, 17);
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(rows[i].name));
        box->setFont(boxFont);
        box->setGeometry(kBoxLeft, top, 89, 17);
        *rows[i].box = box;
    }
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Edit6);

    connect(Edit1, &QLineEdit::textChanged, this, ui::handler([this] { Edit1Change(); }));
    connect(Edit2, &QLineEdit::textChanged, this, ui::handler([this] { Edit2Change(); }));
    connect(Edit3, &QLineEdit::textChanged, this, ui::handler([this] { Edit3Change(); }));
    connect(Edit4, &QLineEdit::textChanged, this, ui::handler([this] { Edit4Change(); }));
    connect(Edit5, &QLineEdit::textChanged, this, ui::handler([this] { Edit5Change(); }));
    connect(Edit6, &QLineEdit::textChanged, this, ui::handler([this] { Edit6Change(); }));
    Form7 = this;
}

void TForm7::showWindow() {
    show();
    raise();
    activateWindow();
}

void TForm7::Edit1Change() {
    narrow(QStringLiteral("Soyadi"), Edit1->text());
}
void TForm7::Edit2Change() {
    narrow(QStringLiteral("Adi"), Edit2->text());
}
void TForm7::Edit3Change() {
    narrow(QStringLiteral("Babaadi"), Edit3->text());
}
void TForm7::Edit4Change() {
    narrow(QStringLiteral("Sucu"), Edit4->text());
}
void TForm7::Edit5Change() {
    narrow(QStringLiteral("Il"), Edit5->text());
}
void TForm7::Edit6Change() {
    narrow(QStringLiteral("Makam"), Edit6->text());
}

void TForm7::FormHide() {
    if (Form5) Form5->Table1->setFiltered(false);  // the data window goes first at the end
}

void TForm7::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide the window system reports on its own (the desktop minimised) is no hiding of
    // the window; the filter stays.
    if (!event->spontaneous()) ui::run([this] { FormHide(); });
}
