/*
 * Keeps each failure text twice, as UTF-8 for what() and as the QString for message(), and
 * supplies the fixed French texts.
 */
#include "editorbridgeexception.h"

namespace orvel {

EditorBridgeException::EditorBridgeException(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// Gives only the text; the caller wraps it in an exception.
QString EditorBridgeException::notReady()
{
    return QStringLiteral("L'éditeur n'est pas prêt.");
}

QString EditorBridgeException::noAnswer()
{
    return QStringLiteral("L'éditeur ne répond pas.");
}

QString EditorBridgeException::startTimedOut()
{
    return QStringLiteral("L'éditeur n'a pas pu démarrer (délai dépassé).");
}

QString EditorBridgeException::closed()
{
    return QStringLiteral("L'éditeur a été fermé.");
}

} // namespace orvel
