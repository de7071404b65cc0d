// The box holds typed text apart from the field until it hands it over; QLineEdit's modified
// flag tells whether there is such text. Every notice of the table shows the field anew and so
// drops a change that was not handed over: whoever moves or posts the record asks for the text
// first (DataSource::updateRecord()).
#include "DBEdit.h"

#include "TextKeys.h"
#include "Ui.h"

#include "DateFormat.h"
#include "EDatabaseError.h"
#include "Field.h"
#include "FieldLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kQtDefaultMaxLength = 32767;

bool isQtMaskMeta(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\").contains(c);
}

// An edit mask of the field definitions ("!99/99/0000;1;_") in Qt's input-mask notation. Ours:
// '0' a digit required, '9' a digit that may be left out, '/' the date separator, a leading '!'
// for leading blanks in the positions left out (what the box hands over anyway), every other
// character as it is; then ";1" or ";0" (whether the literals belong to the text: the box always
// hands them over) and the character that shows an unfilled position. Qt's '9' is a required
// digit and its '0' an optional one: the opposite of ours.
QString qtMaskOf(const QString& mask, QChar* blank) {
    const QStringList parts = mask.split(QLatin1Char(';'));
    *blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QLatin1Char('_');
    const QString body = parts[0].startsWith(QLatin1Char('!')) ? parts[0].mid(1) : parts[0];
    QString out;
    for (QChar c : body) {
        if (c == QLatin1Char('0')) {
            out += QLatin1Char('9');
        } else if (c == QLatin1Char('9')) {
            out += QLatin1Char('0');
        } else {
            const QChar literal = c == QLatin1Char('/') ? dateformat::shortDate().separator : c;
            if (isQtMaskMeta(literal)) out += QLatin1Char('\\');
            out += literal;
        }
    }
    return out + QLatin1Char(';') + *blank;
}

}  // namespace

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this)) {
    connect(m_link, &FieldLink::dataChanged, this, &DBEdit::showField);
    connect(m_link, &FieldLink::updateRecord, this, &DBEdit::updateRecord);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::dropHalfPair);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    showField();
}

void DBEdit::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}

DataSource* DBEdit::dataSource() const {
    return m_link->dataSource();
}

void DBEdit::setDataField(const QString& name) {
    m_link->setFieldName(name);
}

QString DBEdit::dataField() const {
    return m_link->fieldName();
}

Field* DBEdit::field() const {
    return m_link->field();
}

void DBEdit::setMaxLength(int length) {
    m_maxLength = std::max(length, 0);
    showField();
}

int DBEdit::effectiveMaxLength() const {
    if (m_maxLength > 0) return m_maxLength;
    const Field* f = field();
    return f && f->kind() == FieldKind::String ? f->size() : 0;
}

void DBEdit::showField() {
    const Field* f = field();
    const bool maskChanged = applyFieldSettings(f);
    const QString text = f ? (hasFocus() ? f->text() : f->displayText()) : QString();
    if (inputMask().isEmpty()) {
        // The limit binds typing and pasting; a longer stored text still shows whole.
        const int limit = effectiveMaxLength();
        const int length = limit > 0 ? std::max(limit, int(text.size())) : kQtDefaultMaxLength;
        if (length != maxLength()) QLineEdit::setMaxLength(length);  // which resets the cursor
    }
    // The same text still in the box keeps its cursor and selection.
    if (maskChanged || isModified() || text != m_shownText || displayText() != m_shownDisplay) {
        m_showing = true;
        setText(text);                          // also clears the modified flag
        if (!hasFocus()) setCursorPosition(0);  // a box at rest shows the text's beginning
        m_showing = false;
        m_shownText = text;
        m_shownDisplay = displayText();
    }
    emit fieldShown();
}

bool DBEdit::applyFieldSettings(const Field* f) {
    QString mask;
    if (f && !f->editMask().isEmpty()) mask = qtMaskOf(f->editMask(), &m_blank);
    const bool maskChanged = mask != inputMask();
    if (maskChanged) setInputMask(mask);
    setReadOnly(!m_link->canModify());
    applyAlignment();
    return maskChanged;
}

void DBEdit::applyAlignment() {
    const Field* f = field();
    const bool right = f && f->isNumeric() && !hasFocus();
    setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

bool DBEdit::acceptsText(const QString& text) const {
    return std::all_of(text.begin(), text.end(),
                       [this](QChar c) { return m_link->acceptsChar(c); });
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && field()) {
        showField();
        selectAll();
        event->accept();
        return;
    }
    if (!isReadOnly() && textkeys::changesText(event)) {
        if (textkeys::isTypedText(event) && !acceptsText(event->text())) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (!ui::run([this] { m_link->edit(); })) {  // a refusal drops the key
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && !event->commitString().isEmpty()) {
        if (!acceptsText(event->commitString())) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (!ui::run([this] { m_link->edit(); })) {
            event->accept();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

// The length limit counts 16-bit units, so a paste or a key that fills the last place with a
// character beyond the 16-bit range keeps only the first half of its pair; that half goes.
void DBEdit::dropHalfPair() {
    // The edit masks take digits only, and a masked box's cursor may lie past its text.
    if (!inputMask().isEmpty()) return;
    const int cursor = cursorPosition();
    const QString t = text();
    if (cursor > 0 && cursor <= t.size() && t[cursor - 1].isHighSurrogate() &&
        (cursor == t.size() || !t[cursor].isLowSurrogate()))
        backspace();  // another textEdited, which finds no half pair
}

// Text that changed without a key (the context menu's paste, a drop): the table goes into
// edit state now, and the text stays.
void DBEdit::onTextEdited() {
    if (m_showing || m_link->editing() || !m_link->canModify()) return;
    const QString typed = text();
    const int cursor = cursorPosition();
    if (!ui::run([this] { m_link->edit(); }, [this] { showField(); })) return;
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
    setModified(true);
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    const Field* f = field();
    if (f && !isModified() && f->text() != f->displayText())
        showField();
    else
        applyAlignment();
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    switch (event->reason()) {
        case Qt::PopupFocusReason:
            break;  // the focus comes back from a menu of the box
        case Qt::ActiveWindowFocusReason:
            // Another window became active and may move the record: hand the text over if the
            // field takes it. A refusal keeps it in the box, reported when the user leaves the
            // box inside its window or posts.
            try {
                handOver(false);
            } catch (const EDatabaseError&) {
            }
            break;
        default:
            // A refusal is shown from here, while Qt is still moving the focus, as it was when
            // the failure left the event for the application's catch: the box has taken the
            // focus back already, and nothing of leaving it applies.
            if (!ui::run([this] { handOver(true); })) return;
            break;
    }
    QLineEdit::focusOutEvent(event);
    const Field* f = field();
    if (f && !isModified() && f->text() != f->displayText())
        showField();
    else
        applyAlignment();
}

void DBEdit::updateRecord() {
    handOver(true);
}

void DBEdit::reset() {
    showField();
}

void DBEdit::handOver(bool takeFocus) {
    if (!isModified()) return;
    Field* f = field();
    if (!f) return;
    if (!inputMask().isEmpty() && !hasAcceptableInput()) {
        if (takeFocus) QApplication::beep();
        keepForCorrection(takeFocus, false);
        throw EDatabaseError(
            QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    }
    try {
        f->setText(textForField());
    } catch (...) {
        keepForCorrection(takeFocus, true);
        throw;
    }
    if (isModified()) showField();  // no notice came (the table's notices are suspended)
}

void DBEdit::keepForCorrection(bool takeFocus, bool select) {
    if (!takeFocus) return;
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    if (select) selectAll();
}

QString DBEdit::textForField() const {
    if (inputMask().isEmpty()) return text();
    // Unfilled positions go to the field as blanks, the separators with them.
    QString shown = displayText();
    shown.replace(m_blank, QLatin1Char(' '));
    return shown;
}
