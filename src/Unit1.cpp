#include "Unit1.h"

#include "DateFormat.h"
#include "IniFile.h"
#include "PreviewWindow.h"
#include "Product.h"
#include "ToolbarIcons.h"
#include "TurkishFold.h"
#include "Ui.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "WindowTitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

TForm1* Form1 = nullptr;

namespace {

const QString kSection = QStringLiteral("Form");
const QString kAuthor = QStringLiteral("Tovek2002 Geliştirme Ekibi");

// The goodbye pause: ms, or what TOVEK_PAUSE_MS says, so that tests of the exit need not sit
// out the two seconds each time.
int pauseMs(int ms) {
    bool ok = false;
    const int set = qEnvironmentVariableIntValue("TOVEK_PAUSE_MS", &ok);
    return ok && set >= 0 ? set : ms;
}

QFont windowsFont(const char* family, int pixels, bool bold = false) {
    QFont f(ui::fontFamily(QLatin1String(family)));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The shortcuts of the main menu act from every window of the program that is not modal, and
// a key taken as a shortcut never reaches the focused control: an edit box would otherwise
// claim Ctrl+X for cutting.
class MenuShortcuts : public QObject {
public:
    explicit MenuShortcuts(TForm1* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        if (!receiver->isWidgetType()) return false;  // each key comes to its window first
        QAction* action = actionFor(static_cast<QKeyEvent*>(event));
        if (!action || QApplication::activeModalWidget() || !m_window->isEnabled()) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // not a shortcut for anybody else: the key press comes to us
            return true;
        }
        action->trigger();
        return true;
    }

private:
    QAction* actionFor(const QKeyEvent* key) const {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier) {
            if (key->key() == Qt::Key_F2) return m_window->Ekle1;
            if (key->key() == Qt::Key_F3) return m_window->Dzenle1;
            if (key->key() == Qt::Key_F10) return m_window->Rapor1;
        }
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_X) return m_window->k2;
        return nullptr;
    }

    TForm1* m_window;
};

// Keeps a long walk of the record table quiet, and the grid in step at its end.
class QuietWalk {
public:
    explicit QuietWalk(Table* table) : m_table(table) { table->disableControls(); }
    ~QuietWalk() { m_table->enableControls(); }
    QuietWalk(const QuietWalk&) = delete;
    QuietWalk& operator=(const QuietWalk&) = delete;

private:
    Table* m_table;
};

// Equal when of the same length and equal after a-z are put in capitals; no other letter is
// folded (the Turkish ones must match exactly).
bool sameAsciiFolded(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z') x -= 32;
        if (y >= u'a' && y <= u'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// The width at which a date picker shows every date of its format whole, but at least the
// designed one: the widest digit in each place of the format, the line edit's margins (2 pixels
// at each end) and the pixel of its cursor, and what the style puts around the edit field.
int datePickerWidth(const QDateEdit* picker, int designed) {
    const QFontMetrics metrics = picker->fontMetrics();
    QChar widestDigit = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(digit);
    QString widest = picker->displayFormat();
    for (QChar& c : widest)
        if (c.isLetter()) c = widestDigit;
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = true;
    option.rect = QRect(0, 0, designed, picker->height());
    const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, picker);
    return std::max(designed,
                    designed - field.width() + metrics.horizontalAdvance(widest) + 2 * 2 + 1);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    Form1 = this;
    setFont(windowsFont("MS Sans Serif", 11));
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    createActions();
    createMenus();
    createBandBar();
    createGrid();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    // The window takes any size the settings or the user give it: the bars and the grid make do
    // with the room there is, as the band bar's own minimum would otherwise hold it wide.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    qApp->installEventFilter(new MenuShortcuts(this));
    readSettings();
}

// ---- building

void TForm1::createActions() {
    const auto action = [this](const char* name, const QString& text, const QKeySequence& key,
                               void (TForm1::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);  // MenuShortcuts handles the keys, once
        if (slot)
            connect(a, &QAction::triggered, this, ui::handler([this, slot] { (this->*slot)(); }));
        return a;
    };
    const auto separator = [this](const char* name) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setSeparator(true);
        return a;
    };
    Ekle1 = action("Ekle1", QStringLiteral("Ekle"), Qt::Key_F2, &TForm1::Ekle1Click);
    Dzenle1 = action("Dzenle1", QStringLiteral("Düzenle"), Qt::Key_F3, &TForm1::Dzenle1Click);
    Rapor1 = action("Rapor1", QStringLiteral("Rapor"), Qt::Key_F10, &TForm1::Rapor1Click);
    N1 = separator("N1");
    k2 =
        action("k2", QStringLiteral("Çıkış"), QKeySequence(Qt::CTRL | Qt::Key_X), &TForm1::k2Click);
    Soyad1 = action("Soyad1", QStringLiteral("Soyadı"), {}, &TForm1::Soyad1Click);
    Ad1 = action("Ad1", QStringLiteral("Adı"), {}, &TForm1::Ad1Click);
    SuTanmlar1 =
        action("SuTanmlar1", QStringLiteral("Suç Tanımları"), {}, &TForm1::SuTanmlar1Click);
    ProgramHakknda1 =
        action("ProgramHakknda1", QStringLiteral("Hakkında"), {}, &TForm1::SpeedButton5Click);
    Dalvera1 = action("Dalvera1", QStringLiteral("Dalvera"), {}, &TForm1::Dalvera1Click);
    Ekel1 = action("Ekel1", QStringLiteral("Ekle"), {}, &TForm1::Ekle1Click);
    Dzenle2 = action("Dzenle2", QStringLiteral("Düzenle"), {}, &TForm1::Dzenle1Click);
    Sil1 = action("Sil1", QStringLiteral("Sil"), {}, &TForm1::Sil1Click);
    N2 = separator("N2");
    Rapor2 = action("Rapor2", QStringLiteral("Liste Yazdır"), {}, &TForm1::Rapor1Click);
    Yazdr1 = action("Yazdr1", QStringLiteral("Kart Yazdır"), {}, &TForm1::Yazdr1Click);
}

void TForm1::createMenus() {
    const auto menu = [this](const char* name, const QString& title, QList<QAction*> actions) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->addActions(actions);
        return m;
    };
    Kayt1 = menu("Kayt1", QStringLiteral("İşl&emler"), {Ekle1, Dzenle1, Rapor1, N1, k2});
    Ara1 = menu("Ara1", QStringLiteral("Ara"), {Soyad1, Ad1});
    Dier1 = menu("Dier1", QStringLiteral("&Tanımlar"), {SuTanmlar1});
    k1 = menu("k1", QStringLiteral("&Program"), {ProgramHakknda1, Dalvera1});
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({Ekel1, Dzenle2, Sil1, N2, Rapor2, Yazdr1});
}

void TForm1::createBandBar() {
    // Three bands in one row, each with a grip by which the user drags it along the bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    const auto button = [this](const char* name, const QIcon& icon, void (TForm1::*slot)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setIcon(icon);
        b->setAutoRaise(true);  // flat
        b->setFixedSize(23, 18);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, ui::handler([this, slot] { (this->*slot)(); }));
        ToolBar1->addWidget(b);
        return b;
    };
    SpeedButton2 = button("SpeedButton2", toolbaricons::add(), &TForm1::SpeedButton2Click);
    SpeedButton2->setToolTip(QStringLiteral("Ekle"));
    SpeedButton1 = button("SpeedButton1", toolbaricons::edit(), &TForm1::Dzenle1Click);
    SpeedButton3 = button("SpeedButton3", toolbaricons::search(), &TForm1::SpeedButton3Click);
    SpeedButton4 = button("SpeedButton4", toolbaricons::listReport(), &TForm1::Rapor1Click);
    SpeedButton5 = button("SpeedButton5", toolbaricons::about(), &TForm1::SpeedButton5Click);
    SpeedButton6 = button("SpeedButton6", toolbaricons::exit(), &TForm1::k2Click);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto* tabBand = new QToolBar(this);
    tabBand->setObjectName(QStringLiteral("TabBand"));
    TabSet1 = new TabSet(tabBand);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    QStringList captions;
    for (const auto& tab : letterTabs()) captions << tab.first;
    TabSet1->setTabs(captions);
    TabSet1->setFixedWidth(363);
    TabSet1->setChangeHandler([this](int index, bool& allow) { TabSet1Change(index, allow); });
    tabBand->addWidget(TabSet1);
    addToolBar(Qt::TopToolBarArea, tabBand);

    auto* dateBand = new QToolBar(this);
    dateBand->setObjectName(QStringLiteral("DateBand"));
    DateTimePicker1 = new QDateEdit(QDate(2002, 1, 7), dateBand);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(dateformat::shortDate().pattern());
    // The designed width where the short date fits beside the button; wider where the font or
    // the locale's date needs it, so that no digit is cut.
    DateTimePicker1->setFixedHeight(22);
    DateTimePicker1->setFixedWidth(datePickerWidth(DateTimePicker1, 79));
    DateTimePicker1->setFocusPolicy(Qt::ClickFocus);
    dateBand->addWidget(DateTimePicker1);
    addToolBar(Qt::TopToolBarArea, dateBand);
}

void TForm1::createGrid() {
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    const QFont sans = windowsFont("MS Sans Serif", 11, true);
    const QFont tahoma = windowsFont("Tahoma", 11, true);
    DBGrid1->setColumns({{QStringLiteral("Soyadi"), QStringLiteral("Soyadı"), sans, 108},
                         {QStringLiteral("Adi"), QStringLiteral("Adı"), sans, 94},
                         {QStringLiteral("Babaadi"), QStringLiteral("Baba Adı"), sans, 73},
                         {QStringLiteral("Dtarih"), QStringLiteral("D. Tarihi"), tahoma, 62},
                         {QStringLiteral("Il"), QStringLiteral("İl"), tahoma, 33},
                         {QStringLiteral("Ilce"), QStringLiteral("İlçe"), tahoma, 91},
                         {QStringLiteral("Mah"), QStringLiteral("Köy-Mah."), tahoma, 82},
                         {QStringLiteral("Sucu"), QStringLiteral("Suçu"), tahoma, 91},
                         {QStringLiteral("Makam"), QStringLiteral("Makam"), tahoma, 117}});
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            ui::handler([this] { DBGrid1DblClick(); }));
    connect(DBGrid1, &DBGrid::keyReleased, this, [this](int key, Qt::KeyboardModifiers) {
        ui::run([this, key] { DBGrid1KeyUp(key); });
    });
    setCentralWidget(DBGrid1);
    DBGrid1->setFocus();
}

const QList<QPair<QString, QString>>& TForm1::letterTabs() {
    static const QList<QPair<QString, QString>> tabs = [] {
        QList<QPair<QString, QString>> t{{QStringLiteral("Genel"), QString()}};
        for (const QString& letter :
             QStringLiteral("a b c ç d e f g h ı i j k l m n o ö p q r s ş t u ü v w y x z")
                 .split(QLatin1Char(' ')))
            t.append({letter, QStringLiteral("[Soyadi]='%1*'").arg(letter)});
        return t;
    }();
    return tabs;
}

// ---- commands

void TForm1::Ekle1Click() {
    Form5->Table1->append();
    Form2->showWindow();
}

void TForm1::SpeedButton2Click() {
    Form5->Table1->append();
    Form2->showWindow();
}

void TForm1::Dzenle1Click() {
    Form5->Table1->edit();
    Form2->showWindow();
}

void TForm1::DBGrid1DblClick() {
    Form2->showWindow();
}

void TForm1::DBGrid1KeyUp(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Form2->showWindow();
}

void TForm1::Sil1Click() {
    if (ui::ask(QStringLiteral("Kayıt Silinecek?"))) Form5->Table1->deleteRecord();
}

void TForm1::Rapor1Click() {
    PreviewWindow::openModal(*Form5->QuickRep2);
}

void TForm1::Yazdr1Click() {
    Form3->previewModeless();
}

void TForm1::SuTanmlar1Click() {
    Form6->showModal();
}

void TForm1::SpeedButton3Click() {
    Form7->showWindow();
}

void TForm1::SpeedButton5Click() {
    Form4->showWindow();
}

void TForm1::Dalvera1Click() {
    ui::showMessage(QStringLiteral("Dalvera Yazılım\n\n") + QLatin1String(product::kHomepage));
}

void TForm1::TabSet1Change(int newTab, bool& allowChange) {
    allowChange = true;
    Table* table = Form5->Table1;
    const QList<QPair<QString, QString>>& tabs = letterTabs();
    if (newTab == 0) {
        table->setFiltered(false);
    } else if (newTab > 0 && newTab < tabs.size()) {
        // Setting the text applies it at once when filtering is on already.
        if (!table->filtered()) table->setFiltered(true);
        table->setFilter(tabs[newTab].second);
    }
}

// ---- find by surname or name

void TForm1::Soyad1Click() {
    find(QStringLiteral("Soyadı    VozavoDovive 1.0 by DLV"), QStringLiteral("Soyadı"),
         Form5->Table1->fieldByName(QStringLiteral("Soyadi")));
}

void TForm1::Ad1Click() {
    find(QStringLiteral("Adı    VozavoDovive 1.0 by DLV"), QStringLiteral("Adı"),
         Form5->Table1->fieldByName(QStringLiteral("Adi")));
}

void TForm1::find(const QString& title, const QString& prompt, Field* field) {
    if (!findFirst(field, ui::inputBox(title, prompt)))
        ui::showMessage(QStringLiteral("Aranan Kayıt Bulunamadı!"));
}

// A plain pass from the first record of the view, comparing a-z without regard to case and
// every other letter exactly. The view's last record stays current when nothing matches.
// The Turkish foldings (turkish::fold) of every text that equals text but for the case of its
// ASCII letters: an ASCII i or I folds to i or to ı. Empty when there are too many to try.
QStringList asciiCaseFoldings(const QString& text) {
    QStringList foldings{QString()};
    for (const QChar c : text) {
        const bool dotted = c == u'i' || c == u'I';
        if (dotted && foldings.size() >= 64) return {};
        const QString folded = turkish::fold(QString(c));
        QStringList longer;
        for (const QString& f : foldings) {
            if (dotted)
                longer << f + u'i' << f + u'ı';
            else
                longer << f + folded;
        }
        foldings = longer;
    }
    return foldings;
}

bool TForm1::findFirst(Field* field, const QString& text) {
    Table* table = field->table();
    QuietWalk quiet(table);
    table->first();
    // On a search field its folded keys give the rows that can match, without a walk; the
    // cursor ends where the walk would.
    const QStringList foldings = text.isEmpty() ? QStringList() : asciiCaseFoldings(text);
    const auto rows =
        foldings.isEmpty() ? std::nullopt : table->rowsWithFoldedPrefix(field, foldings);
    if (rows) {
        for (int row : *rows) {
            table->moveToRow(row);
            if (sameAsciiFolded(text, field->text().left(text.size()))) return true;
        }
        if (!table->isEmpty()) table->last();
        return false;
    }
    for (;;) {
        const bool equal = sameAsciiFolded(text, field->text().left(text.size()));
        if (!equal) table->next();
        if (table->eof()) return false;  // also on an empty view, whatever the text
        if (equal) return true;
    }
}

// ---- settings file

QString TForm1::settingsFilePath() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QString name = program.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    name = (dot >= 0 ? name.left(dot) : name) + QLatin1String(".INI");
    // TOVEK_PROGRAM_DIR stands for the program's folder: tests keep their settings files there,
    // out of the build folder and apart from each other.
    const QString programDir = qEnvironmentVariableIsSet("TOVEK_PROGRAM_DIR")
                                   ? qEnvironmentVariable("TOVEK_PROGRAM_DIR")
                                   : program.absolutePath();
    const QFileInfo folder(programDir);
    if (folder.isWritable()) return programDir + QLatin1Char('/') + name;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/tovek2002/") + name;
}

void TForm1::readSettings() {
    const IniFile ini(settingsFilePath());
    const int top = ini.readInteger(kSection, QStringLiteral("Top"), 10);
    const int left = ini.readInteger(kSection, QStringLiteral("Left"), 100);
    const int width = ini.readInteger(kSection, QStringLiteral("Width"), 649);
    const int height = ini.readInteger(kSection, QStringLiteral("Height"), 410);
    m_active = ini.readInteger(kSection, QStringLiteral("Active"), 0);
    setWindowTitle(
        ini.readString(kSection, QStringLiteral("Caption"), QStringLiteral("Tovek2002")));
    // Left and Top place the frame, Width and Height are its outer size. The frame's thickness
    // is known only once the window system has framed the window: until then the inner size
    // stands for the outer one, exactly so where there is no frame.
    move(left, top);
    resize(width, height);
    m_outerSize = QSize(width, height);
    m_bounds = QRect(left, top, width, height);
}

void TForm1::fitOuterSize() {
    if (!m_outerSize ||
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize frame = frameBounds().size() - size();
    if (frame.isNull()) return;  // not framed yet
    const QSize outer = *m_outerSize;
    m_outerSize.reset();
    resize(outer - frame);
}

void TForm1::writeSettings() {
    const QString path = settingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    // The frame's bounds, which the next start gives the window again; a minimised window
    // keeps those it had before.
    const QRect bounds = isMinimized() ? m_bounds : frameBounds();
    ini.writeString(kSection, QStringLiteral("Yazan"), kAuthor);
    ini.writeInteger(kSection, QStringLiteral("Top"), bounds.top());
    ini.writeInteger(kSection, QStringLiteral("Left"), bounds.left());
    ini.writeInteger(kSection, QStringLiteral("Width"), bounds.width());
    ini.writeInteger(kSection, QStringLiteral("Height"), bounds.height());
    ini.writeString(kSection, QStringLiteral("Caption"), windowTitle());
    ini.writeInteger(kSection, QStringLiteral("Active"), m_active);
    ini.writeString(kSection, QStringLiteral("InitMax"),
                    isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- exit

void TForm1::showStatus(const QString& text) {
    StatusBar1->showMessage(text);
    StatusBar1->repaint();  // on screen before the pause
}

bool TForm1::confirmExit(int pauseMs) {
    if (!ui::ask(QStringLiteral("Çıkmak istediğinize eminmisiniz?"))) {
        showStatus(QStringLiteral("Tovek2002 kullandığınız için teşekkür ederiz."));
        return false;
    }
    showStatus(QStringLiteral("Tovek2002 kullandığınız için teşekkür ederiz. İyi günler!"));
    ui::pause(::pauseMs(pauseMs));
    writeSettings();
    Form5->Table1->close();  // a record still being added or edited is dropped
    Form6->Table1->close();
    QCoreApplication::exit(0);  // ends the loop without closing the windows again
    return true;
}

void TForm1::k2Click() {
    confirmExit(2001);
}

// ---- the window's own events

bool TForm1::event(QEvent* event) {
    // The status bar holds the goodbye text for the rest of the run: the status tips of menu
    // items and buttons, the empty ones sent when the pointer leaves them too, would clear it.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) ui::showTitleAsItIs(this);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ui::showTitleAsItIs(this);  // the native window is made now, with Qt's title
    fitOuterSize();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    frameChanged();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    frameChanged();
}

void TForm1::frameChanged() {
    fitOuterSize();
    if (!isMinimized()) m_bounds = frameBounds();
}

// The frame as the window system has it now. The widget's own frameGeometry() keeps the frame's
// margins from its last move or resize, and a window manager may change them after (it takes the
// border away from a maximised window once it has resized it).
QRect TForm1::frameBounds() const {
    const QWindow* window = windowHandle();
    return window ? window->frameGeometry() : frameGeometry();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

void TForm1::FormClose(QCloseEvent* event) {
    bool ending = false;
    ui::run([&] { ending = confirmExit(1001); });
    ending ? event->accept() : event->ignore();
}
