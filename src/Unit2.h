#pragma once

#include "DataSource.h"

#include <QWidget>

// The entry window "Ekle / Düzenle", in which one record is added or edited.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    DataSource* DataSource1;  // on the record table, bound when the data window is made

    // Shows the window, or brings it to the front when it is open.
    void showWindow();
};

extern TForm2* Form2;
