#pragma once

#include <QWidget>

class CardReport;
class Table;

// The card report window "Kart Baskı", never shown: it holds the card report.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // The card of the record table's current record in the report preview: modal (from the
    // entry window; returns when the preview closes) or leaving the other windows usable
    // (from the grid's popup menu). Nothing while the card is being previewed already.
    void previewModal();
    void previewModeless();

    // Made with the record table, when the data window is made.
    void bindRecordTable(Table& table);
    CardReport* QuickRep1 = nullptr;  // the information card
};

extern TForm3* Form3;
