#include "Unit6.h"

#include "TableDefs.h"
#include "Ui.h"
#include "Unit1.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Suç Tanımları"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(306, 314);
    Table1 = new Table(tables::crimeFields(), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setDatabaseName(QLatin1String(tables::kAlias));
    Table1->setTableName(QLatin1String(tables::kCrimeTable));
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);
    Form6 = this;
    ui::run([this] { FormCreate(); });  // a failure is shown and start-up goes on
}

void TForm6::FormCreate() { Table1->open(); }

void TForm6::showModal() {
    if (!m_placed && Form1) {
        // Centred over the main window the first time, never left of or above the screen.
        const QRect main = Form1->frameGeometry();
        QPoint at = main.center() - QPoint(width() / 2, height() / 2);
        move(std::max(at.x(), 0), std::max(at.y(), 0));
        m_placed = true;
    }
    exec();
}
