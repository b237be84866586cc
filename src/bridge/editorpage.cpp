#include "editorpage.h"

#include "diagnostics.h"
#include "editorschemehandler.h"

#include <QUrl>
#include <QWebEngineSettings>


namespace orvel {

EditorPage::EditorPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    applyClipboardPolicy(QUrl());
    connect(this, &QWebEnginePage::urlChanged, this, &EditorPage::applyClipboardPolicy);
    // Qt 6.4 has no clipboard permission request: clipboard access is the two settings above,
    // and every feature the page asks for is refused.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                const bool granted = onPermission(origin, Permission::other, false);
                setFeaturePermission(origin, feature,
                                     granted ? PermissionGrantedByUser
                                             : PermissionDeniedByUser);
            });
}

bool EditorPage::isEditorUrl(const QUrl& url)
{
    return url.scheme() == QLatin1String(kEditorScheme)
           && url.host() == QLatin1String(kEditorHost);
}

bool EditorPage::onPermission(const QUrl& url, Permission kind, bool userInitiated)
{
    // The exact origin, not a substring: "orvel://editor.orvel.example" is someone else.
    return kind == Permission::clipboardRead && isEditorUrl(url);
}

void EditorPage::applyClipboardPolicy(const QUrl& url)
{
    const bool allowed = onPermission(url, Permission::clipboardRead, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, allowed);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, allowed);
}

QWebEnginePage* EditorPage::createWindow(WebWindowType)
{
    return nullptr;
}

bool EditorPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    // Links in the document are opened by the host on request ("openLink"); the page itself
    // never leaves the editor, not even for a file dropped outside the drop handler.
    return isEditorUrl(url);
}

void EditorPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString& message, int line,
                                          const QString& source)
{
    if (level == ErrorMessageLevel || qEnvironmentVariableIsSet("ORVEL_EDITOR_CONSOLE")) {
        diag(QStringLiteral("Console éditeur : ") + message + QStringLiteral(" (") + source
             + QLatin1Char(':') + QString::number(line) + QLatin1Char(')'));
    }
}

} // namespace orvel
