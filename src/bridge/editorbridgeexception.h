#pragma once

#include <QString>

#include <stdexcept>

namespace orvel {

// The failure of every editor bridge operation; its texts are French only.
class EditorBridgeException : public std::runtime_error
{
public:
    explicit EditorBridgeException(const QString& message);

    QString message() const { return m_message; }

    static QString notReady();       // "L'éditeur n'est pas prêt."
    static QString noAnswer();       // "L'éditeur ne répond pas."
    static QString startTimedOut();  // "L'éditeur n'a pas pu démarrer (délai dépassé)."
    static QString closed();         // "L'éditeur a été fermé."

private:
    QString m_message;
};

} // namespace orvel
