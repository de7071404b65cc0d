/*
 * Sends text to a widget as key events, a paste or an input method commit, so that a test can take
 * each way in. Both typing functions walk UTF-16 units and keep a surrogate pair together.
 */
#include "TestInput.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // A high surrogate at the very end of the text has no partner and goes alone.
        const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        // The loop's own step adds the other one, so a pair moves i by 2.
        i += n - 1;
    }
}

void typeCharacters(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

void paste(QWidget* widget, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void enter(QWidget* box, const QString& text, Entry how) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    // Set outright, so the focus does not depend on the click.
    box->setFocus(Qt::MouseFocusReason);
    if (how == Entry::Typed) {
        typeCharacters(box, text);
    } else if (how == Entry::Pasted) {
        paste(box, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
    }
}
