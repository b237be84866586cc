#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace orvel {

// The one object the editor page sees on the web channel, registered as "host": the page sends
// every message as one JSON text through postMessage, and takes the large texts the program
// has set aside for it (a whole document) with takePayload instead of receiving them as script.
class HostChannel final : public QObject
{
    Q_OBJECT

public:
    explicit HostChannel(QObject* parent = nullptr);

    // Sets a text aside for the page; the id is named in the request that needs it.
    qint64 addPayload(const QString& text);
    void dropPayload(qint64 id);
    qsizetype pendingPayloads() const { return m_payloads.size(); }

public slots:
    void postMessage(const QString& json);
    // A long text answering request id (a whole document), as its own argument: no JSON to
    // parse a second time.
    void postResultText(double id, const QString& text);
    // The text set aside under id, handed over once; null when there is none.
    QVariant takePayload(double id);

signals:
    void messageReceived(const QString& json);
    void resultTextReceived(double id, const QString& text);

private:
    QHash<qint64, QString> m_payloads;
    qint64 m_nextPayload = 1;
};

} // namespace orvel
