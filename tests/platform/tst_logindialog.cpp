// The server's login dialog, answered the way a user does: typing into the real boxes and
// pressing Enter, "Tamam", "İptal" or Esc.
#include "DialogAnswerer.h"
#include "LoginDialog.h"
#include "TestInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TestLoginDialog : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void showsTheServerAndItsRefusal();
};

QLineEdit* box(QWidget* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(name);
}

void TestLoginDialog::answers_data() {
    QTest::addColumn<QString>("known");  // the user name the dialog starts with
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("finish");  // "Enter", "Esc" or a button's text
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("user");

    QTest::newRow("Enter, name known") << "kayit"
                                       << ""
                                       << "Enter" << true << "kayit";
    QTest::newRow("Tamam, name typed") << ""
                                       << "Şükrü"
                                       << "Tamam" << true << "Şükrü";
    QTest::newRow("İptal") << "kayit"
                           << ""
                           << "İptal" << false << "";
    QTest::newRow("Esc") << "kayit"
                         << ""
                         << "Esc" << false << "";
}

// The password goes into the box that has the focus at once when the name is known, and into
// the second box after the name otherwise; it never shows as typed.
void TestLoginDialog::answers() {
    QFETCH(QString, known);
    QFETCH(QString, typedUser);
    QFETCH(QString, finish);
    QFETCH(bool, given);
    QFETCH(QString, user);

    bool hidden = false;
    DialogAnswerer answerer([&](QWidget* dialog) {
        QLineEdit* password = box(dialog, "password");
        hidden = password->echoMode() == QLineEdit::Password;
        if (!typedUser.isEmpty()) {
            typeText(dialog->focusWidget(), typedUser);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        }
        typeText(dialog->focusWidget(), "gizli şifre");
        QCOMPARE(password->text(), "gizli şifre");
        if (finish == "Enter")
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        else if (finish == "Esc")
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        else
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == finish) button->click();
    });
    const std::optional<login::Credentials> result =
        login::ask(nullptr, "veri.il.example:5432", known);
    QVERIFY(answerer.answered());
    QVERIFY(hidden);
    QCOMPARE(answerer.title(), "Sunucuya Bağlan");
    QCOMPARE(result.has_value(), given);
    if (given) {
        QCOMPARE(result->user, user);
        QCOMPARE(result->password, "gizli şifre");
    }
}

// The server is named, and a second try shows why the first was refused, as plain text.
void TestLoginDialog::showsTheServerAndItsRefusal() {
    QString server, refusal;
    DialogAnswerer answerer([&](QWidget* dialog) {
        server = dialog->findChild<QLabel*>("server")->text();
        refusal = dialog->findChild<QLabel*>("refusal")->text();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    });
    login::ask(nullptr, "veri", "kayit",
               "FATAL:  password authentication failed for user \"<b>kayit</b>\"\n");
    QVERIFY(answerer.answered());
    QCOMPARE(server, "Sunucu: veri");
    QCOMPARE(refusal, "FATAL:  password authentication failed for user \"<b>kayit</b>\"");
}

}  // namespace

QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
