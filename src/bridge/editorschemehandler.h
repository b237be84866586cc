#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

class QUrl;

namespace orvel {

// The editor page's own origin: orvel://editor.orvel/, never resolved on a network.
inline constexpr char kEditorScheme[] = "orvel";
inline constexpr char kEditorHost[] = "editor.orvel";

// Serves the files of the editor assets folder under the editor host, and nothing outside it.
class EditorSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    explicit EditorSchemeHandler(QObject* parent = nullptr);

    // Must run before the QApplication exists; later calls do nothing.
    static void registerScheme();

    QString root() const { return m_root; }
    void setRoot(const QString& folder) { m_root = folder; }

    // The file a URL names inside root, or nothing for another host, a path that leaves the
    // folder (.., symbolic links out) or a file that does not exist.
    static std::optional<QString> resolve(const QString& root, const QUrl& url);
    static QByteArray mimeType(const QString& path);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString m_root;
};

} // namespace orvel
