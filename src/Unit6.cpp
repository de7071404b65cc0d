#include "Unit6.h"

#include "TableDefs.h"
#include "Ui.h"
#include "Unit1.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

TForm6* Form6 = nullptr;

namespace {

QFont windowsFont(const char* family, int pixels, bool bold = false) {
    QFont f(ui::fontFamily(QLatin1String(family)));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Suç Tanımları"));
    // A fixed dialog frame whose only title-bar button is Close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowsFont("MS Sans Serif", 11));
    setFixedSize(306, 314);

    Table1 = new Table(tables::crimeFields(), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setDatabaseName(QLatin1String(tables::kAlias));
    Table1->setTableName(QLatin1String(tables::kCrimeTable));
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);

    DBNavigator1 = new DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setFixedHeight(25);
    DBNavigator1->setDataSource(DataSource1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditable(true);
    DBGrid1->setConfirmDelete(false);
    // 48 characters: 48 times the digit "0" of the grid's font, and 4 pixels.
    const int width = 48 * DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4;
    DBGrid1->setColumns({{QStringLiteral("Suc"), QStringLiteral("Suçlar"),
                          windowsFont("Tahoma", 11, true), width}});
    DBGrid1->setDataSource(DataSource1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBNavigator1);
    layout->addWidget(DBGrid1);
    DBGrid1->setFocus();

    Form6 = this;
    ui::run([this] { FormCreate(); });  // a failure is shown and start-up goes on
}

void TForm6::FormCreate() {
    Table1->open();
}

void TForm6::showModal() {
    if (!m_placed && Form1) {
        // Centred over the main window the first time. The window manager gives the window its
        // frame only once it is on the screen: until then the main window's frame stands in
        // for its own, and when it is first exposed it is centred again by its real frame.
        centreOverMainWindow(size() + Form1->frameGeometry().size() - Form1->size());
        create();
        windowHandle()->installEventFilter(this);
        m_placed = true;
    }
    exec();
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        centreOverMainWindow(frameGeometry().size());
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the window so that a frame of the given size is centred over the main window's frame,
// never left of or above the screen.
void TForm6::centreOverMainWindow(const QSize& frame) {
    const QRect main = Form1->frameGeometry();
    const int x = main.left() + (main.width() - frame.width()) / 2;
    const int y = main.top() + (main.height() - frame.height()) / 2;
    move(std::max(x, 0), std::max(y, 0));
}

// The window has no Cancel button: Escape belongs to the grid and never closes the window.
void TForm6::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
