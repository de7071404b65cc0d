#pragma once

#include <QLineEdit>

class DataSource;
class Field;
class FieldLink;

// An edit box bound to one field of a data source's table. It shows the field's text in the
// current record and follows the table's notices. Typing into it while the table browses puts
// the table into edit state first (on an empty view the table starts a new record). The typed
// text reaches the field when the focus leaves the box or when DataSource::updateRecord() asks
// for it, as posting through DataSource::post() or the navigator bar does; Escape restores the
// field's text. A number field takes only the characters of a number; a field with an edit
// mask is edited through the mask. A failure of the engine while typing into or leaving the box is
// shown with the default error display (ui::run); a refused text stays in the box, which keeps
// the focus.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    // The length setting under which the box takes its limit from the field.
    static constexpr int LengthFromField = 0;

    explicit DBEdit(QWidget* parent = nullptr);

    // The source whose table holds the field; the box does not own it.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    // The name of the bound field.
    void setDataField(const QString& name);
    QString dataField() const;
    // The bound field while its table is open, else nullptr.
    Field* field() const;

    // The most characters typing or pasting may put into the box; LengthFromField (the
    // default) takes a text field's size and leaves other fields without a limit. A stored
    // text that is longer is still shown whole. A box with an edit mask takes the mask's
    // length. Shadows QLineEdit::setMaxLength: call it on the DBEdit, not through a base.
    void setMaxLength(int length);
    int maxLengthSetting() const { return m_maxLength; }
    // The limit in force for typing: the setting, or the field's size; 0 when there is none.
    int effectiveMaxLength() const;

    // The input mask the box edits through, in Qt's notation ("00.00.9999;_" for the date
    // mask), or empty.
    QString qtInputMask() const { return inputMask(); }

    // Hands a changed text to the field: what the focus leaving the box does. Nothing when the
    // text was not changed. A masked text with a required position unfilled beeps and throws
    // EDatabaseError "Invalid input value.  Use escape key to abandon changes"; a text the
    // field refuses throws the field's EDatabaseError. On either the box keeps its text and
    // takes the focus.
    void updateRecord();

    // Shows the field's text anew, dropping a change that was not handed over: what Escape
    // does.
    void reset();

signals:
    // The box has just shown its field's text anew (moved, changed, restored).
    void fieldShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    // Returns whether the mask changed (and with it the text shown).
    bool applyFieldSettings(const Field* field);
    void applyAlignment();
    bool acceptsText(const QString& text) const;
    void dropHalfPair();
    void onTextEdited();
    // takeFocus: the user is told (beep, focus, selection); else a refusal only throws.
    void handOver(bool takeFocus);
    // The box takes the focus back for the correction; select: all its text selected (a masked
    // text keeps the cursor where the typing stopped).
    void keepForCorrection(bool takeFocus, bool select);
    QString textForField() const;

    FieldLink* m_link;
    int m_maxLength = LengthFromField;
    QChar m_blank = QLatin1Char('_');  // the unfilled position of the mask in force
    bool m_showing = false;
    QString m_shownText;     // the field's text as last put into the box
    QString m_shownDisplay;  // and what the box showed for it
};
