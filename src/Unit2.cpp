#include "Unit2.h"

#include <QGuiApplication>
#include <QScreen>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Ekle / Düzenle"));
    setFixedSize(750, 381);
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
}

void TForm2::showWindow() {
    static bool placed = false;
    if (!placed) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        placed = true;
    }
    show();
    raise();
    activateWindow();
}
