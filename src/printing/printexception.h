#pragma once

#include <QString>

#include <stdexcept>

namespace orvel {

// A print job that failed: the printer was missing or refused the job, or a page did not
// render. Carries the French diagnostic text.
class PrintException final : public std::runtime_error
{
public:
    explicit PrintException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orvel
