#pragma once

#include <QString>

#include <stdexcept>

// Base of every exception the program raises on purpose. The message is the text the default
// error display shows, in the user's language where the system has one.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    // The message as the user sees it.
    QString message() const { return m_message; }

private:
    QString m_message;
};
