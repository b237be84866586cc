#include "hostchannel.h"

namespace orvel {

HostChannel::HostChannel(QObject* parent)
    : QObject(parent)
{
}

void HostChannel::postMessage(const QString& json)
{
    emit messageReceived(json);
}

} // namespace orvel
