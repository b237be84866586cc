#pragma once

#include <QObject>
#include <QString>

namespace orvel {

// The one object the editor page sees on the web channel, registered as "host": the page sends
// every message as one JSON text through postMessage.
class HostChannel final : public QObject
{
    Q_OBJECT

public:
    explicit HostChannel(QObject* parent = nullptr);

public slots:
    void postMessage(const QString& json);

signals:
    void messageReceived(const QString& json);
};

} // namespace orvel
