/*
 * Turns clicks on the tool buttons into calls on the table behind a data source, and the table's
 * notices into the buttons' enabled states. A button's place in the array is its NavigatorButton
 * value, so the enum, the names and the array must keep one order. A click runs act(), which looks
 * the table up anew and refreshes the bar at the end; setDataSource() ties the source's notices to
 * the same updateButtons().
 */
#include "DBNavigator.h"

#include "DataSource.h"
#include "NavigatorIcons.h"
#include "Ui.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// Indexed by NavigatorButton: Delete has the value 5 and gets "delete". A new action needs its
// name at the same place here and a longer m_buttons, whose size drives the loop in the
// constructor.
const char* const kNames[] = {"first",  "prior", "next", "last",  "insert",
                              "delete", "edit",  "post", "cancel"};

}  // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const auto which = NavigatorButton(i);
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(kNames[i]));
        button->setIcon(navigatorIcon(which));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, ui::handler([this, which] { act(which); }));
        layout->addWidget(button);
        m_buttons[i] = button;
    }
    // Must follow the loop, because updateButtons() dereferences every entry of m_buttons. There
    // is no source yet, so the whole bar starts disabled.
    updateButtons();
}

void DBNavigator::setDataSource(DataSource* source) {
    if (m_source == source) return;
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::recordMoved, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::recordChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::stateChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::viewChanged, this, &DBNavigator::updateButtons);
        // The QPointer is already null when destroyed() is sent, so updateButtons() finds no table
        // and disables every button.
        connect(source, &QObject::destroyed, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

DataSource* DBNavigator::dataSource() const {
    return m_source;
}

QToolButton* DBNavigator::button(NavigatorButton which) const {
    return m_buttons[std::size_t(which)];
}

void DBNavigator::updateButtons() {
    const Table* table = m_source ? m_source->dataSet() : nullptr;
    const bool open = table && table->active();
    const bool editing = open && table->editing();
    const auto enable = [this](NavigatorButton which, bool on) { button(which)->setEnabled(on); };
    enable(NavigatorButton::First, open && !table->bof());
    enable(NavigatorButton::Prior, open && !table->bof());
    enable(NavigatorButton::Next, open && !table->eof());
    enable(NavigatorButton::Last, open && !table->eof());
    enable(NavigatorButton::Insert, open);
    enable(NavigatorButton::Delete, open && !table->isEmpty());
    enable(NavigatorButton::Edit, open && !editing);
    enable(NavigatorButton::Post, editing);
    enable(NavigatorButton::Cancel, editing);
}

void DBNavigator::act(NavigatorButton which) {
    Table* table = m_source ? m_source->dataSet() : nullptr;
    if (!table) return;
    switch (which) {
        case NavigatorButton::First:
            // Throws when a field refuses its text, and the move is then not reached: the record
            // stays current with the text still in its control. The other moves and insert keep
            // the same order.
            m_source->updateRecord();
            table->first();
            break;
        case NavigatorButton::Prior:
            m_source->updateRecord();
            table->prior();
            break;
        case NavigatorButton::Next:
            m_source->updateRecord();
            table->next();
            break;
        case NavigatorButton::Last:
            m_source->updateRecord();
            table->last();
            break;
        case NavigatorButton::Insert:
            m_source->updateRecord();
            table->insert();
            break;
        case NavigatorButton::Delete:
            if (confirmDelete()) table->deleteRecord();
            break;
        case NavigatorButton::Edit:
            table->edit();
            break;
        case NavigatorButton::Post:
            // DataSource::post() asks for the pending text itself, so this case needs no
            // updateRecord() of its own.
            m_source->post();
            break;
        case NavigatorButton::Cancel:
            table->cancel();
            break;
    }
    // A move that only sets bof or eof sends no notice.
    updateButtons();
}

// The question before a delete, centred on the screen (a box without a parent is). The button
// texts are set so that a translation of the standard buttons does not change them.
bool DBNavigator::confirmDelete() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("confirmDelete"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the window's close button both count as Cancel, while Enter presses the default
    // OK. Only OK makes the result true.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}
