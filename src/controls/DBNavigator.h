#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class DataSource;
class QToolButton;

// The buttons of the navigator bar, in the bar's order.
enum class NavigatorButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };

// A bar of nine picture buttons that move through and change the table of a data source:
// first, prior, next, last, insert, delete (after the question "Delete record?"), edit, post,
// cancel. The buttons carry no caption and no tooltip and take no focus, so the control being
// typed into keeps it. A button is enabled when its action makes sense in the table's state:
// first and prior when the table is open and not at its beginning (bof), next and last when it
// is open and not at its end (eof), insert when open, delete when open and not empty, edit when
// open and not editing, post and cancel while editing or inserting; every button is disabled
// without an open table. Before first, prior, next, last, insert and post the bound controls
// hand over their pending text (DataSource::updateRecord()). A failure of the engine is shown
// with the default error display, and the table stays as the failure left it.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);

    // The source whose table the bar works on; the bar does not own it.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;

    // The button for which; owned by the bar. Its object name is the action's name in small
    // letters ("first", "prior", ..., "cancel").
    QToolButton* button(NavigatorButton which) const;

    // Sets the buttons' enabled states from the table's; done on every notice of the table.
    void updateButtons();

private:
    void act(NavigatorButton which);
    bool confirmDelete();

    QPointer<DataSource> m_source;
    std::array<QToolButton*, 9> m_buttons{};
};
