// The window is laid out in blocks at fixed places of its 750 × 381 client area; inside each
// block the rows are spaced evenly. Activation is the program's: the handler runs when the
// window becomes the active window coming from another window of the program (or from none),
// not when a message box that was shown over it goes away, since such a box is part of the
// handler or command that raised it.
#include "Unit2.h"

#include "EntryIcons.h"
#include "Ui.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit6.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QWindow>

// Builds the entry window over one shared data source, DataSource1, and drives the editing of its
// current record. The constructor makes the groups in turn, binds their boxes to fields by name,
// sets the Tab order and then runs FormCreate, which leaves Kaydet disabled. Showing the window
// completes the bindings and centres it once; the activation that follows runs FormActivate, which
// paints the swatch, calls edit on the table and enables Kaydet. The flag m_activeForm decides
// whether an activation counts: hiding the window or moving to another window of the program
// clears it. Kaydet posts, Kapat cancels and closes.
TForm2* Form2 = nullptr;

namespace {

// Box height in pixels, less than both row steps below, so stacked boxes keep a gap of 5 pixels in
// GroupBox1 and 4 in GroupBox2.
constexpr int kBoxHeight = 18;

// The rows of the two label-and-box groups: the top of a row's box.
constexpr int identityRow(int row) {
    // Rows count from 1. Row 1 starts at 22 and row 11 at 22 + 10 * 23 = 252, so the last box ends
    // at 270, inside the group's height of 281.
    return 22 + (row - 1) * 23;
}
constexpr int proceedingsRow(int row) {
    // Rows count from 1 here too: row 10 starts at 22 + 9 * 22 = 220 and its box ends at 238,
    // inside the group's height of 249.
    return 22 + (row - 1) * 22;
}

// GroupBox1's columns: labels, boxes, and the right-hand pair of the rows with two pairs.
constexpr int kIdLabel = 8, kIdLabelWidth = 66;
// The full-width box and the right-hand box of a split row must end at the same x: 76 + 157 = 233
// and 182 + 51 = 233. Change the widths together.
constexpr int kIdBox = 76, kIdBoxWidth = 157;
constexpr int kIdLeftWidth = 62;
constexpr int kIdRightLabel = 143, kIdRightLabelWidth = 38;
constexpr int kIdRightBox = 182, kIdRightWidth = 51;

// GroupBox2's columns, in the same way.
constexpr int kProcLabel = 8, kProcLabelWidth = 46;
// The same alignment holds in this group: 56 + 193 = 249 and 178 + 71 = 249.
constexpr int kProcBox = 56, kProcBoxWidth = 193;
constexpr int kProcLeftWidth = 84;
constexpr int kProcRightLabel = 146, kProcRightLabelWidth = 31;
constexpr int kProcRightBox = 178, kProcRightWidth = 71;

const QColor kTuruncuOnActivation(0, 170, 68);
const QColor kOlive(128, 128, 0);

const QString kAccomplicesHint = QStringLiteral(
    "4422 Sayılı Kanun Kapsamına Giren Suçlara İştirak Eden Diğer\n"
    "Sanıkların Kimlik Numaraları");

// Sizes are set in pixels, not points, because the widgets sit at fixed pixel places: a font that
// grew with the screen's resolution would no longer fit its 18-pixel row.
QFont windowsFont(const char* family, int pixels, bool bold = false) {
    QFont f(ui::fontFamily(QLatin1String(family)));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Labels: bold Tahoma 8 pt, or 7 pt where the layout says so.
QFont labelFont() {
    // At 96 dots per inch 8 pt is 8 * 96 / 72 = 10.7 pixels, rounded to 11; the 7 pt of the
    // smaller font is 9.3, rounded to 9.
    return windowsFont("Tahoma", 11, true);
}
QFont smallLabelFont() {
    return windowsFont("Tahoma", 9, true);
}

// The place is in the parent's coordinates, while whatever is put inside the box is placed from
// the box's own corner. The parent owns the box.
QGroupBox* group(QWidget* parent, const char* name, const QString& title, const QRect& place) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    return box;
}

// The top-level widget whose window is window, or nullptr.
QWidget* widgetOf(QWindow* window) {
    // Top-level widgets that have no native window yet give a null handle, so window must not be
    // null or one of them would match. The caller checks that first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

}  // namespace

// ---- the swatch

Swatch::Swatch(QWidget* parent) : QWidget(parent), m_brush(palette().color(QPalette::Button)) {}

void Swatch::setBrushColor(const QColor& colour) {
    // Setting the same colour again costs no repaint, so the handlers can set the brush freely.
    if (m_brush == colour) return;
    m_brush = colour;
    update();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_brush);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size.
    // Taking one off each keeps them inside: a swatch of 145 × 25 is outlined as 144 × 24.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- building

namespace {

// Makes the labels and boxes of the window: the boxes bound through source, the labels
// numbered through the window's count.
struct Builder {
    DataSource* source;
    // A reference, so the numbering goes on from group to group although each group makes its own
    // Builder. The order in which labels are made therefore decides their object names; inserting
    // one shifts the names of those after it.
    int& labels;

    QLabel* label(QWidget* parent, const QString& text, const QRect& place,
                  const QFont& font = labelFont(), Qt::Alignment align = Qt::AlignLeft) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QStringLiteral("Label%1").arg(++labels));
        l->setFont(font);
        // Callers choose the horizontal alignment only; vertical centring is added here so that a
        // label lines up with the box of equal height beside it.
        l->setAlignment(align | Qt::AlignVCenter);
        l->setGeometry(place);
        return l;
    }

    // A box bound to field; length 0 takes the field's size. A white box is painted white, the
    // others in the system's window colour.
    DBEdit* edit(QWidget* parent, const char* name, const char* field, const QRect& place,
                 int length = DBEdit::LengthFromField, bool white = false) const {
        auto* e = new DBEdit(parent);
        e->setObjectName(QLatin1String(name));
        // The source is set before the field name, and the length after both, since a length may
        // be taken from the field.
        e->setDataSource(source);
        e->setDataField(QLatin1String(field));
        e->setMaxLength(length);
        if (white) {
            // The palette is copied, changed in its Base colour and set back, so the box's other
            // colours stay as they were.
            QPalette pal = e->palette();
            pal.setColor(QPalette::Base, Qt::white);
            e->setPalette(pal);
        }
        e->setGeometry(place);
        return e;
    }
};

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The window flags leave a title bar without the system menu or its buttons, so Kapat is the
    // visible way to close the window.
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Ekle / Düzenle"));
    setFixedSize(750, 381);
    setAttribute(Qt::WA_QuitOnClose, false);  // closing only hides it
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(windowsFont("MS Sans Serif", 11));
    // Made before the groups, because their builders take this pointer when they bind the boxes.
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    createIdentityGroup();
    createProceedingsGroup();
    createColourRow();
    createRegisterGroup();
    createNote();
    createAccomplicesGroup();
    createFormGroup();
    createOperatorGroup();
    createRemarksGroup();
    createButtons();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, height() - 19, width(), 19);
    // Needs every widget named in the order to exist, so it comes after the last of the create
    // methods.
    setFocusOrder();
    DBEdit11->setFocus();  // the first box has the focus when the window first shows

    // Replaces the source that createOperatorGroup gave this box. Without a main window it stays
    // on the window's own source, and completeBindings moves it over at a later showing.
    DBEdit49->setDataSource(Form1 ? Form1->DataSource1 : DataSource1);
    completeBindings();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TForm2::onFocusWindowChanged);
    // The global is set before FormCreate runs, so code reached from the handler already finds
    // this window through it.
    Form2 = this;
    ui::run([this] { FormCreate(); });
}

void TForm2::createIdentityGroup() {
    GroupBox1 = group(this, "GroupBox1", QStringLiteral("Kimlik Bilgileri"), {0, 0, 241, 281});
    Builder b{DataSource1, m_labels};
    QWidget* g = GroupBox1;
    // The three helpers take the box by reference and fill the window's member with it. They
    // differ in their columns: row spans the full width, while left and right share one row. For
    // row 7 the two boxes start at x 76 and 182, both at y 22 + 6 * 23 = 160.
    const auto row = [&](int r, const QString& text, DBEdit*& box, const char* name,
                         const char* field, int length, bool white) {
        b.label(g, text, {kIdLabel, identityRow(r), kIdLabelWidth, kBoxHeight});
        box = b.edit(g, name, field, {kIdBox, identityRow(r), kIdBoxWidth, kBoxHeight}, length,
                     white);
    };
    const auto left = [&](int r, const QString& text, DBEdit*& box, const char* name,
                          const char* field, int length = 0) {
        b.label(g, text, {kIdLabel, identityRow(r), kIdLabelWidth, kBoxHeight});
        box = b.edit(g, name, field, {kIdBox, identityRow(r), kIdLeftWidth, kBoxHeight}, length,
                     true);
    };
    const auto right = [&](int r, const QString& text, DBEdit*& box, const char* name,
                           const char* field) {
        b.label(g, text, {kIdRightLabel, identityRow(r), kIdRightLabelWidth, kBoxHeight});
        box = b.edit(g, name, field, {kIdRightBox, identityRow(r), kIdRightWidth, kBoxHeight}, 0,
                     true);
    };
    // The identity number is limited to 11 characters here, whatever size the field has; D.Tarihi
    // is limited to 10 in the same way.
    row(1, QStringLiteral("T.C.Kim.No."), DBEdit11, "DBEdit11", "Tckimlikno", 11, false);
    row(2, QStringLiteral("Soyadı"), DBEdit2, "DBEdit2", "Soyadi", 0, true);
    row(3, QStringLiteral("Kız. S. Adı"), DBEdit47, "DBEdit47", "KizSayadi", 0, false);
    row(4, QStringLiteral("Adı"), DBEdit3, "DBEdit3", "Adi", 0, true);
    row(5, QStringLiteral("Baba Adi"), DBEdit4, "DBEdit4", "Babaadi", 0, true);
    row(6, QStringLiteral("Ana Adi"), DBEdit5, "DBEdit5", "Anaadi", 0, true);
    left(7, QStringLiteral("D.Tarihi"), DBEdit6, "DBEdit6", "Dtarih", 10);
    right(7, QStringLiteral("Yeri"), DBEdit7, "DBEdit7", "Dyeri");
    left(8, QStringLiteral("İl"), DBEdit8, "DBEdit8", "Il");
    right(8, QStringLiteral("İlçe"), DBEdit9, "DBEdit9", "Ilce");
    row(9, QStringLiteral("Mahalle"), DBEdit10, "DBEdit10", "Mah", 0, true);
    left(10, QStringLiteral("K. No"), DBEdit13, "DBEdit13", "Kno");
    left(11, QStringLiteral("H. No"), DBEdit14, "DBEdit14", "Hno");
    right(10, QStringLiteral("C. No"), DBEdit15, "DBEdit15", "Cno");
    right(11, QStringLiteral("Sh. No"), DBEdit16, "DBEdit16", "Shno");
}

void TForm2::createProceedingsGroup() {
    GroupBox2 = group(this, "GroupBox2", QStringLiteral("İşlem Bilgileri"), {248, 0, 257, 249});
    Builder b{DataSource1, m_labels};
    QWidget* g = GroupBox2;
    const auto label = [&](int r, const QString& text) {
        b.label(g, text, {kProcLabel, proceedingsRow(r), kProcLabelWidth, kBoxHeight});
    };
    const auto row = [&](int r, const QString& text, DBEdit*& box, const char* name,
                         const char* field) {
        label(r, text);
        box = b.edit(g, name, field, {kProcBox, proceedingsRow(r), kProcBoxWidth, kBoxHeight});
    };
    const auto left = [&](int r, const QString& text, DBEdit*& box, const char* name,
                          const char* field, int length = 0) {
        label(r, text);
        box = b.edit(g, name, field, {kProcBox, proceedingsRow(r), kProcLeftWidth, kBoxHeight},
                     length);
    };
    const auto right = [&](int r, const QString& text, DBEdit*& box, const char* name,
                           const char* field, int length = 0) {
        b.label(g, text, {kProcRightLabel, proceedingsRow(r), kProcRightLabelWidth, kBoxHeight});
        box = b.edit(g, name, field,
                     {kProcRightBox, proceedingsRow(r), kProcRightWidth, kBoxHeight}, length);
    };
    row(1, QStringLiteral("Örgütü"), DBEdit17, "DBEdit17", "Orgutu");
    // Only the label of row 2 is made in the group; the pick list that fills the row follows at
    // the end of this method.
    label(2, QStringLiteral("Suçu"));
    left(3, QStringLiteral("İl"), DBEdit18, "DBEdit18", "Sucyeri");
    right(3, QStringLiteral("İlçe"), DBEdit1, "DBEdit1", "Sucilce");
    row(4, QStringLiteral("M/Köy"), DBEdit50, "DBEdit50", "Sucmah");
    // "Tah. Yapan " heads the Makam box of the next row.
    b.label(g, QStringLiteral("Tah. Yapan "),
            {kProcBox, proceedingsRow(5), kProcRightLabel - kProcBox, kBoxHeight});
    right(5, QStringLiteral("Tarihi"), DBEdit19, "DBEdit19", "Suctarihi", 10);
    row(6, QStringLiteral("Makam"), DBEdit20, "DBEdit20", "Makam");
    row(7, QStringLiteral("Cinsi"), DBEdit21, "DBEdit21", "Muzekcinsi");
    left(8, QStringLiteral("Tarih"), DBEdit22, "DBEdit22", "Tarih", 10);
    right(8, QStringLiteral("No"), DBEdit23, "DBEdit23", "No");
    // Row 9 is a heading with no box. Its width is the group's 257 less a margin of 8 on both
    // sides, 241.
    b.label(g, QStringLiteral("Formu Açan  Güvenlik Kuvveti"),
            {kProcLabel, proceedingsRow(9), 257 - 2 * kProcLabel, kBoxHeight});
    left(10, QStringLiteral("İli"), DBEdit24, "DBEdit24", "Gkil");
    right(10, QStringLiteral("İlçe"), DBEdit25, "DBEdit25", "Gkilce");

    // The pick list belongs to the window and lies over the group's second row.
    DBLookupComboBox1 = new DBLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setDataSource(DataSource1);
    DBLookupComboBox1->setDataField(QStringLiteral("Sucu"));
    // Key and list field are the same, so the text picked from the list is itself what goes into
    // the record's Sucu field. The rows of the list come from another source, set in
    // completeBindings.
    DBLookupComboBox1->setKeyField(QStringLiteral("Suc"));
    DBLookupComboBox1->setListField(QStringLiteral("Suc"));
    // The list is a child of the window, so the group's corner is added to the column and row: x =
    // 248 + 56 = 304 and y = 0 + 44 - 1 = 43. It is one pixel taller than a box at the top and at
    // the bottom. Being made after the group, it is stacked above it.
    DBLookupComboBox1->setGeometry(GroupBox2->x() + kProcBox,
                                   GroupBox2->y() + proceedingsRow(2) - 1, kProcBoxWidth,
                                   kBoxHeight + 2);
}

void TForm2::createColourRow() {
    Builder b{DataSource1, m_labels};
    b.label(this, QStringLiteral("Renk"), {259, 256, 36, 25});
    DBComboBox1 = new DBComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The order is tied to DBComboBox1Change, which chooses by index, and the spelling to
    // FormActivate, which compares the record's text. A change here must be made in both.
    DBComboBox1->addItems({QStringLiteral("Sarı"), QStringLiteral("Mavi"),
                           QStringLiteral("Turuncu"), QStringLiteral("Beyaz")});
    DBComboBox1->setDataSource(DataSource1);
    DBComboBox1->setDataField(QStringLiteral("Renk"));
    QPalette pal = DBComboBox1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    DBComboBox1->setPalette(pal);
    DBComboBox1->setGeometry(297, 258, 57, 21);
    connect(DBComboBox1, &DBComboBox::changed, this, ui::handler([this] { DBComboBox1Change(); }));

    Shape1 = new Swatch(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(360, 256, 145, 25);
}

void TForm2::createRegisterGroup() {
    GroupBox4 = group(this, "GroupBox4", QStringLiteral("Kayıt Bilgileri"), {512, 48, 137, 233});
    Builder b{DataSource1, m_labels};
    QWidget* g = GroupBox4;
    constexpr int left = 8, width = 121, labelHeight = 14;
    // Blocks count from 0, each a label of 14 pixels with its box directly below. Block 4 starts
    // at 21 + 4 * 41 = 185, and its box runs from 199 to 217 in a group 233 high.
    const auto top = [](int block) { return 21 + block * 41; };
    const auto box = [&](int block, const char* name, const char* field, int x, int w,
                         int length = 0) {
        return b.edit(g, name, field, {x, top(block) + labelHeight, w, kBoxHeight}, length);
    };
    b.label(g, QStringLiteral("Cetvel S. No"), {left, top(0), width, labelHeight});
    DBEdit31 = box(0, "DBEdit31", "Cetvelsira", left, width);

    const QString takip = QStringLiteral("S. Takip ");
    // One caption in two fonts needs two labels. The bold part is measured in the font it is drawn
    // with, so the plain part starts exactly where it ends and takes the rest of the 121 pixels.
    const int takipWidth = QFontMetrics(labelFont()).horizontalAdvance(takip);
    b.label(g, takip, {left, top(1), takipWidth, labelHeight});
    b.label(g, QStringLiteral("Dosya No"),
            {left + takipWidth, top(1), width - takipWidth, labelHeight}, font());
    DBEdit32 = box(1, "DBEdit32", "Takipno", left, width);

    b.label(g, QStringLiteral("S.lık Teslim Tarih ve No"), {left, top(2), width, labelHeight},
            smallLabelFont());
    DBEdit33 = box(2, "DBEdit33", "Csteslimtarihi", left, 66, 10);
    // Shares the block with the date: 66 pixels, a gap of 4, then the remaining 121 - 70 = 51.
    DBEdit34 = box(2, "DBEdit34", "Csteslimno", left + 70, width - 70);

    b.label(g, QStringLiteral("Tutuklanma Tarihi"), {left, top(3), width, labelHeight});
    DBEdit35 = box(3, "DBEdit35", "Tutuklanmatarihi", left, width, 10);

    b.label(g, QStringLiteral("Kesinleşen Ceza Kararı"), {left, top(4), width, labelHeight},
            smallLabelFont());
    DBEdit36 = box(4, "DBEdit36", "Cezakarari", left, width);
}

void TForm2::createNote() {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(windowsFont("MS Sans Serif", 9));
    QPalette pal = Memo1->palette();
    // The note takes the window's background colour and, having no frame either, looks like a
    // printed text rather than an entry box.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Memo1->setPalette(pal);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this, Tab would be typed into the note and the Tab order would stop there.
    Memo1->setTabChangesFocus(true);
    Memo1->document()->setDocumentMargin(2);
    Memo1->setPlainText(
        QStringLiteral("4422 Sayılı Kanun Kapsamına \n"
                       "Giren Suçlara İştirak Eden Diğer\n"
                       "Sanıkların T.C. Kimlik Numaraları"));
    Memo1->setGeometry(592, 0, 153, 49);
}

void TForm2::createAccomplicesGroup() {
    GroupBox6 = group(this, "GroupBox6", QStringLiteral("Kimlik No"), {656, 48, 89, 281});
    GroupBox6->setToolTip(kAccomplicesHint);
    Builder b{DataSource1, m_labels};
    // Pointers to the members let the loop fill them; entry i must stay the box named DBEdit37 +
    // i.
    DBEdit** boxes[] = {&DBEdit37, &DBEdit38, &DBEdit39, &DBEdit40, &DBEdit41,
                        &DBEdit42, &DBEdit43, &DBEdit44, &DBEdit45, &DBEdit46};
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "DBEdit" + QByteArray::number(37 + i);
        // The field digits run 1 to 9 and then 0: i = 0 gives Tckimlik1, i = 8 gives Tckimlik9,
        // and i = 9 gives 10 % 10 = 0, so DBEdit46 shows Tckimlik0.
        const QByteArray field = "Tckimlik" + QByteArray::number((i + 1) % 10);
        DBEdit* e = b.edit(GroupBox6, name.constData(), field.constData(),
                           {5, 23 + i * 25, 79, kBoxHeight}, 11);
        e->setToolTip(kAccomplicesHint);
        *boxes[i] = e;
    }
}

void TForm2::createFormGroup() {
    GroupBox3 = group(this, "GroupBox3", QStringLiteral("Fiş Bilgileri"), {0, 288, 281, 68});
    Builder b{DataSource1, m_labels};
    QWidget* g = GroupBox3;
    struct Column {
        int x, width;
    };
    // Left edge and width of each column, with 2 pixels between neighbours: 6 + 40 = 46, and the
    // next starts at 48. The last ends at 274, inside the group's 281.
    const Column columns[] = {{6, 40}, {48, 52}, {102, 52}, {156, 52}, {210, 64}};
    const QFont small = smallLabelFont();
    constexpr auto centred = Qt::AlignHCenter;
    b.label(g, QStringLiteral("Suç Def./Cer."),
            {columns[0].x, 18, columns[1].x + columns[1].width - columns[0].x, 11}, small, centred);
    b.label(g, QStringLiteral("Form Aç."), {columns[2].x, 18, columns[2].width, 11}, small,
            centred);
    const auto column = [&](int c, const QString& text, const char* name, const char* field,
                            int length = 0) {
        b.label(g, text, {columns[c].x, 29, columns[c].width, 11}, small, centred);
        return b.edit(g, name, field, {columns[c].x, 41, columns[c].width, kBoxHeight}, length);
    };
    DBEdit26 = column(0, QStringLiteral("Sıra No"), "DBEdit26", "Yil");
    DBEdit27 = column(1, QStringLiteral("Fiş No"), "DBEdit27", "Fisno");
    DBEdit28 = column(2, QStringLiteral("Nedeni"), "DBEdit28", "Fisnedeni");
    DBEdit29 = column(3, QStringLiteral("Dosya No"), "DBEdit29", "Dosyano");
    DBEdit30 = column(4, QStringLiteral("Form Tar."), "DBEdit30", "Fistarihi", 10);
}

void TForm2::createOperatorGroup() {
    GroupBox7 = group(this, "GroupBox7", QString(), {288, 288, 185, 68});
    Builder b{DataSource1, m_labels};
    b.label(GroupBox7, QStringLiteral("Ver.Gir.Op"), {8, 12, 62, kBoxHeight});
    DBEdit48 = b.edit(GroupBox7, "DBEdit48", "Vergirop", {72, 12, 105, kBoxHeight});
    b.label(GroupBox7, QStringLiteral("Tas. Gör."), {8, 38, 62, kBoxHeight});
    // Bound through the main window's source when the window is made; see the constructor.
    DBEdit49 = b.edit(GroupBox7, "DBEdit49", "Tasgor", {72, 38, 105, kBoxHeight});
}

void TForm2::createRemarksGroup() {
    GroupBox5 = group(this, "GroupBox5", QStringLiteral("Düşünceler"), {480, 288, 169, 41});
    Builder b{DataSource1, m_labels};
    DBEdit12 = b.edit(GroupBox5, "DBEdit12", "Dusunceler", {8, 19, 153, kBoxHeight});
}

void TForm2::createButtons() {
    const auto button = [this](const char* name, const QString& text, const QIcon& icon,
                               const QRect& place) {
        auto* b = new QPushButton(icon, text, this);
        b->setObjectName(QLatin1String(name));
        // Outside a dialog a push button would otherwise answer only to Space.
        b->setAutoDefault(true);  // Enter presses the button that has the focus
        b->setGeometry(place);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("Kaydet"), entryicons::ok(), {488, 336, 75, 25});
    // Kaydet keeps the default frame, which Qt takes from a button outside a dialog once it
    // loses the focus; only another focused button shows the frame meanwhile.
    BitBtn1->setAutoDefault(false);
    // With automatic default off, the button still takes Enter through its default state.
    BitBtn1->setDefault(true);
    // When the focus leaves the program or goes to another of its windows, the frame stays as it
    // was. Inside this window Kaydet gives it up to another push button and takes it back as soon
    // as a box or Kaydet itself has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            BitBtn1->setDefault(!qobject_cast<QPushButton*>(now) || now == BitBtn1);
    });
    BitBtn3 =
        button("BitBtn3", QStringLiteral("Yazdır"), entryicons::printer(), {576, 336, 75, 25});
    BitBtn2 = button("BitBtn2", QStringLiteral("Kapat"), entryicons::close(), {664, 336, 83, 25});
    connect(BitBtn1, &QPushButton::clicked, this, ui::handler([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, ui::handler([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, ui::handler([this] { BitBtn3Click(); }));
}

void TForm2::setFocusOrder() {
    const QList<QWidget*> order = {
        // GroupBox1
        DBEdit11, DBEdit2, DBEdit47, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9,
        DBEdit10, DBEdit13, DBEdit14, DBEdit15, DBEdit16,
        // the pick list, then GroupBox2
        DBLookupComboBox1, DBEdit17, DBEdit18, DBEdit1, DBEdit50, DBEdit19, DBEdit20, DBEdit21,
        DBEdit22, DBEdit23, DBEdit24, DBEdit25,
        // GroupBox3, GroupBox4, GroupBox5
        DBEdit26, DBEdit27, DBEdit28, DBEdit29, DBEdit30, DBEdit31, DBEdit32, DBEdit33, DBEdit34,
        DBEdit35, DBEdit36, DBEdit12,
        // the buttons and the colour box
        BitBtn1, BitBtn2, BitBtn3, DBComboBox1,
        // GroupBox6, Memo1, GroupBox7
        DBEdit37, DBEdit38, DBEdit39, DBEdit40, DBEdit41, DBEdit42, DBEdit43, DBEdit44, DBEdit45,
        DBEdit46, Memo1, DBEdit48, DBEdit49};
    // Each call links one neighbour to the next, so the pairs must be set from front to back to
    // form one chain.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// The main window and the crime window are made before the data window completes the
// bindings to the record table, the crime window after this one: what was missing when the
// window was made is bound before it first shows.
void TForm2::completeBindings() {
    // Runs at each showing by the program, so the comparison keeps a box that is already bound
    // from being bound again.
    if (Form1 && DBEdit49->dataSource() != Form1->DataSource1)
        DBEdit49->setDataSource(Form1->DataSource1);
    // Only the rows offered come from the crime window's source; the chosen value still goes
    // through DataSource1.
    if (Form6 && DBLookupComboBox1->listSource() != Form6->DataSource1)
        DBLookupComboBox1->setListSource(Form6->DataSource1);
}

// ---- showing and activation

void TForm2::showWindow() {
    // For a hidden window this runs showEvent, so the bindings are complete before the activation
    // asked for below reaches FormActivate. For a window already open, the other two calls bring
    // it to the front.
    show();
    raise();
    activateWindow();
}

void TForm2::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; it needs neither binding nor placing.
    if (!event->spontaneous()) {
        completeBindings();
        if (!m_placed) {
            // The whole window, frame included, in the middle of the desktop.
            const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            // Until the window system has framed the window the margins are null and the inner
            // size stands for the whole. On a screen of 1920 × 1080 that puts the 750 × 381 window
            // at (585, 349).
            QRect outer(QPoint(), frame.isNull() ? size() : size().grownBy(frame));
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                outer.moveCenter(screen->geometry().center());
            move(outer.topLeft());
            // Placed once only, so a window the user has moved comes back where it was left.
            m_placed = true;
        }
    }
    QWidget::showEvent(event);
}

void TForm2::hideEvent(QHideEvent* event) {
    // Closing by the program makes the next showing an activation, which starts a new edit.
    // Minimising is spontaneous and leaves the flag alone.
    if (!event->spontaneous()) m_activeForm = false;
    QWidget::hideEvent(event);
}

bool TForm2::event(QEvent* event) {
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activeForm) {
        // Set before the handler runs, so that a message box raised inside it does not start the
        // handler again when the box goes away.
        m_activeForm = true;
        ui::run([this] { FormActivate(); });
    }
    return done;
}

// Another window of the program became the active one: the next activation of this window
// is one again. A message box does not count, nor a drop-down list or a hint, nor the moment
// when no window of the program is active (the user is in another program).
void TForm2::onFocusWindowChanged(QWindow* window) {
    if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip) return;
    QWidget* widget = widgetOf(window);
    // A focus window that belongs to no top-level widget gives nullptr, passes both tests and
    // counts as another window.
    if (widget == this || qobject_cast<QMessageBox*>(widget)) return;
    m_activeForm = false;
}

// Enter in a box presses the default button; the boxes leave the key to the window. The note
// and a focused button take Enter themselves.
void TForm2::keyPressEvent(QKeyEvent* event) {
    // Shift and the keypad's Enter are let through; with Ctrl or Alt held the key goes on to the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        // While Kaydet is disabled Enter is still consumed, but nothing is posted.
        if (BitBtn1->isEnabled()) BitBtn1->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- handlers

void TForm2::FormCreate() {
    BitBtn1->setEnabled(false);
}

void TForm2::FormActivate() {
    // The neutral colour comes first, so a record with an empty or hand-typed colour, or no table
    // at all, does not keep the swatch of the record before.
    Shape1->setBrushColor(palette().color(QPalette::Button));
    Table* table = DataSource1->dataSet();
    const QString colour = table ? table->fieldByName(QStringLiteral("Renk"))->text() : QString();
    if (colour == QStringLiteral("Mavi")) Shape1->setBrushColor(QColor(0, 0, 255));
    if (colour == QStringLiteral("Sarı")) Shape1->setBrushColor(QColor(255, 255, 0));
    if (colour == QStringLiteral("Turuncu")) Shape1->setBrushColor(kTuruncuOnActivation);
    if (colour == QStringLiteral("Beyaz")) Shape1->setBrushColor(QColor(255, 255, 255));
    // Puts the record into editing at every counted activation, the return from the preview
    // included.
    if (table) table->edit();
    BitBtn1->setEnabled(true);
}

void TForm2::DBComboBox1Change() {
    switch (DBComboBox1->currentIndex()) {
        case 0:
            Shape1->setBrushColor(QColor(255, 255, 0));
            break;
        case 1:
            Shape1->setBrushColor(QColor(0, 0, 255));
            break;
        case 2:
            Shape1->setBrushColor(kOlive);
            break;
        case 3:
            Shape1->setBrushColor(QColor(255, 255, 255));
            break;
        default:
            break;  // typed by hand: the swatch stays
    }
}

void TForm2::BitBtn1Click() {
    // The window stays open after the post; closing is left to Kapat.
    DataSource1->post();
}

void TForm2::BitBtn2Click() {
    // Unposted changes are dropped before the window closes. Closing hides it, which clears
    // m_activeForm, so the next showing runs FormActivate afresh.
    if (Table* table = DataSource1->dataSet()) table->cancel();
    close();
}

void TForm2::BitBtn3Click() {
    if (Form3) Form3->previewModal();
    // The preview was the active window while it was open: this one is active again now.
    if (isVisible()) activateWindow();
}
