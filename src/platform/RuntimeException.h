#pragma once
// The base type of the program's runtime errors: a message that handlers on
// the way out may extend before raising the error again.
#include <QByteArray>
#include <QString>
#include <exception>

class RuntimeException : public std::exception {
public:
    RuntimeException() = default;
    explicit RuntimeException(const QString& message) : Message(message) {}
    const char* what() const noexcept override
    {
        m_what = Message.toUtf8();
        return m_what.constData();
    }

    QString Message;

private:
    mutable QByteArray m_what;
};
