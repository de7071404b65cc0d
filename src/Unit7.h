#pragma once

#include <QWidget>

class QLineEdit;

// The active search window "Aktif Arama": six boxes, each narrowing the record table to the
// records whose field begins with its text; hiding the window turns the filter off.
class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // Soyadi
    QLineEdit* Edit2;  // Adi
    QLineEdit* Edit3;  // Babaadi
    QLineEdit* Edit4;  // Sucu
    QLineEdit* Edit5;  // Il
    QLineEdit* Edit6;  // Makam

    // Shows the window, or brings it to the front.
    void showWindow();

    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void FormHide();

protected:
    void hideEvent(QHideEvent* event) override;
};

extern TForm7* Form7;
