#pragma once

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBLookupComboBox.h"
#include "DataSource.h"

#include <QColor>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWindow;

// A rectangle with a black one-pixel outline, filled with its brush colour: the colour swatch.
class Swatch : public QWidget {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent = nullptr);

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_brush;
};

// The entry window "Ekle / Düzenle", in which one record of the record table is added or
// edited in place: every box is bound to a field of the table's current record. Made once,
// hidden, at start-up; showing and hiding it is all the other windows do with it. Each time it
// becomes the program's active window it puts the table into edit state and paints the colour
// swatch after the record's colour; "Kaydet" posts, "Kapat" cancels and hides, "Yazdır" shows
// the record's card. Failures of the engine reach the default error display.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Binds to the main window's source (DBEdit49) when the main window exists already, and to
    // the crime window's source (the pick list) when that exists; what is missing is bound
    // when the window is first shown.
    explicit TForm2(QWidget* parent = nullptr);

    DataSource* DataSource1;  // on the record table, bound when the data window is made

    QGroupBox* GroupBox1;  // "Kimlik Bilgileri"
    DBEdit *DBEdit11, *DBEdit2, *DBEdit47, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7,
        *DBEdit8, *DBEdit9, *DBEdit10, *DBEdit13, *DBEdit14, *DBEdit15, *DBEdit16;
    QGroupBox* GroupBox2;                 // "İşlem Bilgileri"
    DBLookupComboBox* DBLookupComboBox1;  // Sucu, over GroupBox2's second row
    DBEdit *DBEdit17, *DBEdit18, *DBEdit1, *DBEdit50, *DBEdit19, *DBEdit20, *DBEdit21, *DBEdit22,
        *DBEdit23, *DBEdit24, *DBEdit25;
    DBComboBox* DBComboBox1;  // Renk
    Swatch* Shape1;           // the colour swatch; shows a colour, stores none
    QGroupBox* GroupBox4;     // "Kayıt Bilgileri"
    DBEdit *DBEdit31, *DBEdit32, *DBEdit33, *DBEdit34, *DBEdit35, *DBEdit36;
    QPlainTextEdit* Memo1;  // the note over GroupBox6, bound to nothing
    QGroupBox* GroupBox6;   // "Kimlik No"
    DBEdit *DBEdit37, *DBEdit38, *DBEdit39, *DBEdit40, *DBEdit41, *DBEdit42, *DBEdit43, *DBEdit44,
        *DBEdit45, *DBEdit46;
    QGroupBox* GroupBox3;  // "Fiş Bilgileri"
    DBEdit *DBEdit26, *DBEdit27, *DBEdit28, *DBEdit29, *DBEdit30;
    QGroupBox* GroupBox7;  // no caption
    DBEdit *DBEdit48, *DBEdit49;
    QGroupBox* GroupBox5;  // "Düşünceler"
    DBEdit* DBEdit12;
    QPushButton* BitBtn1;  // "Kaydet", the default button
    QPushButton* BitBtn3;  // "Yazdır"
    QPushButton* BitBtn2;  // "Kapat"
    QStatusBar* StatusBar1;

    // Shows the window, or brings it to the front and activates it when it is open. Centred on
    // the desktop the first time; afterwards where it was last.
    void showWindow();

    // The handlers.
    void FormCreate();         // disables "Kaydet"
    void FormActivate();       // swatch after Renk, table into edit state, "Kaydet" enabled
    void DBComboBox1Change();  // swatch after the item picked
    void BitBtn1Click();       // posts the record
    void BitBtn2Click();       // cancels the record's changes and hides the window
    void BitBtn3Click();       // the card preview, modal

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createIdentityGroup();
    void createProceedingsGroup();
    void createColourRow();
    void createRegisterGroup();
    void createNote();
    void createAccomplicesGroup();
    void createFormGroup();
    void createOperatorGroup();
    void createRemarksGroup();
    void createButtons();
    void setFocusOrder();
    void completeBindings();
    void onFocusWindowChanged(QWindow* window);

    int m_labels = 0;           // labels made so far, for their names
    bool m_placed = false;      // shown once: keeps its place from then on
    bool m_activeForm = false;  // the program's active window, message boxes not counted
};

extern TForm2* Form2;
