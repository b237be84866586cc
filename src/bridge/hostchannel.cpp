/*
 * Relays messages from the page as Qt signals and holds large texts in a hash under increasing ids
 * until the page takes them or the program drops them.
 */
#include "hostchannel.h"

#include <cmath>

namespace orvel {

HostChannel::HostChannel(QObject* parent)
    : QObject(parent)
{
}

qint64 HostChannel::addPayload(const QString& text)
{
    const qint64 id = m_nextPayload++;
    m_payloads.insert(id, text);
    return id;
}

void HostChannel::dropPayload(qint64 id)
{
    m_payloads.remove(id);
}

void HostChannel::postMessage(const QString& json)
{
    emit messageReceived(json);
}

void HostChannel::postResultText(double id, const QString& text)
{
    emit resultTextReceived(id, text);
}

QVariant HostChannel::takePayload(double id)
{
    // JSON numbers arrive as doubles; only the exact ids that were issued name a payload.
    if (!std::isfinite(id) || id != std::trunc(id))
        return {};
    const auto it = m_payloads.find(qint64(id));
    if (it == m_payloads.end())
        return {};
    // The text is moved out before erase destroys the entry; a second take of the same id then
    // finds nothing and returns an invalid QVariant.
    const QString text = std::move(it.value());
    m_payloads.erase(it);
    return QVariant(text);
}

} // namespace orvel
