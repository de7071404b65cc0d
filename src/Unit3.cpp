/*
 * Passes one card report to the preview window, either modally or modelessly.
 */
#include "Unit3.h"

#include "CardReport.h"
#include "PreviewWindow.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Kart Baskı"));
}

void TForm3::bindRecordTable(Table& table) {
    QuickRep1 = new CardReport(table, this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
}

void TForm3::previewModal() {
    // QuickRep1 stays null until bindRecordTable has run, so a request before that does nothing.
    if (QuickRep1) PreviewWindow::openModal(*QuickRep1);
}

void TForm3::previewModeless() {
    if (QuickRep1) PreviewWindow::openModeless(*QuickRep1);
}
