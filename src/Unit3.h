#pragma once

#include <QWidget>

// The card report window "Kart Baskı", never shown: it holds the card report.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

extern TForm3* Form3;
