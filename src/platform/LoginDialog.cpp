/*
 * Builds a modal login form on the stack, runs it and turns its outcome into an optional. The
 * widgets become children of the dialog through its layouts, so they go with it on return, and the
 * typed text has to be copied out before then. A refusal from an earlier try adds one more label
 * above the fields.
 */
#include "LoginDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace login {

std::optional<Credentials> ask(QWidget* parent, const QString& server, const QString& user,
                               const QString& refusal) {
    QDialog dialog(parent);
    dialog.setObjectName("LoginDialog");
    dialog.setWindowTitle(QStringLiteral("Sunucuya Bağlan"));

    auto* layout = new QVBoxLayout(&dialog);
    auto* where = new QLabel(QStringLiteral("Sunucu: %1").arg(server));
    where->setObjectName("server");
    where->setTextFormat(Qt::PlainText);
    layout->addWidget(where);
    if (!refusal.isEmpty()) {
        auto* why = new QLabel(refusal.trimmed());
        why->setObjectName("refusal");
        // The server words this text, so anything in it that looks like markup must appear
        // literally.
        why->setTextFormat(Qt::PlainText);
        why->setWordWrap(true);
        layout->addWidget(why);
    }

    auto* form = new QFormLayout;
    auto* userBox = new QLineEdit(user);
    userBox->setObjectName("user");
    userBox->setMaxLength(63);  // the server's longest name
    auto* passwordBox = new QLineEdit;
    passwordBox->setObjectName("password");
    passwordBox->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Kullanıcı adı:"), userBox);
    form->addRow(QStringLiteral("Parola:"), passwordBox);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // The name is usually known from the alias: the password is what is left to type.
    (user.isEmpty() ? userBox : passwordBox)->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Copied before clear() empties the box. Either string may be empty, since OK accepts whatever
    // the boxes hold.
    Credentials given{userBox->text(), passwordBox->text()};
    passwordBox->clear();
    return given;
}

}  // namespace login
