#pragma once

#include <QWebEnginePage>

namespace orvel {

// The editor's web page: no pop-ups, no navigation away from the editor host, no permission
// but clipboard access for the editor itself.
class EditorPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    enum class Permission { clipboardRead, other };

    EditorPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The permission policy: clipboard reading for the editor host only, nothing else.
    static bool onPermission(const QUrl& url, Permission kind, bool userInitiated);
    static bool isEditorUrl(const QUrl& url);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    void applyClipboardPolicy(const QUrl& url);
};

} // namespace orvel
