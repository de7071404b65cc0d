#pragma once

#include <QString>

#include <optional>

class QWidget;

// What a server asks for when none of its own means (a password file, the environment, a
// service file) gives a password: the user's name and password.
namespace login {

struct Credentials {
    QString user;
    QString password;
};

// The modal "Sunucuya Bağlan" dialog, centred over parent (or the screen): the server's name,
// the reason of the last refusal when there was one (the server's own message), "Kullanıcı
// adı:" filled with user, and "Parola:" typed as dots, never shown. "Tamam" (also Enter) gives
// the two; "İptal", Esc or closing the dialog gives nothing.
std::optional<Credentials> ask(QWidget* parent, const QString& server, const QString& user,
                               const QString& refusal = {});

}  // namespace login
