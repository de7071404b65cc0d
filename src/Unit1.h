#pragma once

#include "DBGrid.h"
#include "DataSource.h"
#include "TabSet.h"

#include <QMainWindow>

#include <optional>

class QAction;
class QDateEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

// The main window: the grid of records, the menus, the toolbar, the letter tabs and the status
// bar. Closing it ends the program after the exit question.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    DataSource* DataSource1;  // the grid's source; bound to the record table by the data window
    DBGrid* DBGrid1;
    TabSet* TabSet1;
    QDateEdit* DateTimePicker1;
    QStatusBar* StatusBar1;
    QToolBar* ToolBar1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
        *SpeedButton6;
    QMenu *Kayt1, *Ara1, *Dier1, *k1, *PopupMenu1;
    QAction *Ekle1, *Dzenle1, *Rapor1, *N1, *k2, *Soyad1, *Ad1, *SuTanmlar1, *ProgramHakknda1,
        *Dalvera1;
    QAction *Ekel1, *Dzenle2, *Sil1, *N2, *Rapor2, *Yazdr1;

    // The handlers of the commands.
    void Ekle1Click();
    void SpeedButton2Click();
    void Dzenle1Click();
    void Rapor1Click();
    void Yazdr1Click();
    void Sil1Click();
    void k2Click();
    void Soyad1Click();
    void Ad1Click();
    void SuTanmlar1Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void Dalvera1Click();
    void TabSet1Change(int newTab, bool& allowChange);
    void DBGrid1DblClick();
    void DBGrid1KeyUp(int key);
    // Every request to close the window asks the exit question; No keeps it open.
    void FormClose(QCloseEvent* event);

    // The letter tabs: caption and filter expression (empty for "Genel", which turns it off).
    static const QList<QPair<QString, QString>>& letterTabs();

    // Makes the first record of the view whose field begins with text current; false, with
    // the last record current, when none does.
    static bool findFirst(Field* field, const QString& text);

    // Where the settings file lives: beside the program file when that folder is writable,
    // else in the per-user configuration folder; named as the program file with ".INI".
    static QString settingsFilePath();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createBandBar();
    void createGrid();
    void readSettings();
    void writeSettings();
    // Gives the frame the outer size read from the settings once the window system has framed
    // the window; until then the inner size stands for it.
    void fitOuterSize();
    void frameChanged();  // notes the frame's bounds after a move or a resize
    QRect frameBounds() const;
    // The exit question and, on Yes, the goodbye, the settings and the end; false on No.
    bool confirmExit(int pauseMs);
    void showStatus(const QString& text);
    void find(const QString& title, const QString& prompt, Field* field);

    int m_active = 0;                  // the settings file's "Active", carried from run to run
    std::optional<QSize> m_outerSize;  // read from the settings, until the frame takes it
    QRect m_bounds;                    // the frame's place and size when last seen not minimised
};

extern TForm1* Form1;
