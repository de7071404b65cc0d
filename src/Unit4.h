#pragma once

#include <QWidget>

class QPushButton;

// The About window "Hakkında": the maker's logo and credits, and "Tamam" to close it.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QPushButton* BitBtn1;  // "Tamam"

    // Shows the window modelessly, or brings it to the front.
    void showWindow();
    void BitBtn1Click();
};

extern TForm4* Form4;
