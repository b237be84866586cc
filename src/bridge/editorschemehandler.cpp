/*
 * Serves the editor page's files from one root folder under the editor's own URL scheme.
 * requestStarted passes the URL of a GET to resolve, which gives a real file inside the root or
 * nothing, then replies with the file's bytes and the type from mimeType. The scheme has to be
 * registered before the QApplication exists, as the web engine reads its schemes at start-up.
 */
#include "editorschemehandler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace orvel {

EditorSchemeHandler::EditorSchemeHandler(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

void EditorSchemeHandler::registerScheme()
{
    // An unknown scheme comes back with an empty name, so a match means an earlier call has
    // already registered it.
    if (QWebEngineUrlScheme::schemeByName(kEditorScheme).name() == kEditorScheme)
        return;
    QWebEngineUrlScheme scheme(kEditorScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure origin of its own: module scripts, fonts and the clipboard work, and the page's
    // own content security policy stays in force.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

std::optional<QString> EditorSchemeHandler::resolve(const QString& root, const QUrl& url)
{
    if (root.isEmpty() || url.scheme() != QLatin1String(kEditorScheme)
        || url.host() != QLatin1String(kEditorHost))
        return std::nullopt;
    // Decoded before the checks below, so "%2e%2e" is seen as "..".
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path == QLatin1String("/"))
        path = QStringLiteral("/index.html");
    if (path.contains(QChar(0)) || path.contains(QLatin1Char('\\')))
        return std::nullopt;
    // Whole parts are compared: "/a/../b.js" is refused, "/a..b.js" passes.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return std::nullopt;
    }
    // Empty when the folder does not exist; the prefix test below would then be a bare "/", which
    // every absolute path passes.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return std::nullopt;
    // Without its leading slash the path is relative and joins the root. "//etc/x" still leaves
    // "/etc/x", which filePath returns unchanged, and the prefix test then refuses it.
    const QFileInfo file(QDir(canonicalRoot).filePath(path.mid(1)));
    // The real location counts: a symbolic link may point anywhere.
    const QString real = file.canonicalFilePath();
    // The added slash keeps out sibling folders: with root "/opt/ui", "/opt/ui-old/a.js" does not
    // match. Folders and missing files end here too.
    if (real.isEmpty() || !real.startsWith(canonicalRoot + QLatin1Char('/'))
        || !QFileInfo(real).isFile())
        return std::nullopt;
    return real;
}

QByteArray EditorSchemeHandler::mimeType(const QString& path)
{
    // Module scripts are refused unless served as JavaScript, so the common types are fixed here
    // rather than left to the desktop's MIME database.
    static const QHash<QString, QByteArray> known = {
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("mjs"), "text/javascript"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("map"), "application/json"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("ttf"), "font/ttf"},
        {QStringLiteral("otf"), "font/otf"},
        {QStringLiteral("woff"), "font/woff"},
        {QStringLiteral("woff2"), "font/woff2"},
        {QStringLiteral("wasm"), "application/wasm"},
        {QStringLiteral("txt"), "text/plain"},
    };
    // Only the last suffix counts, in lower case: "app.min.JS" gives "js".
    const QString ext = QFileInfo(path).suffix().toLower();
    const auto it = known.constFind(ext);
    if (it != known.constEnd())
        return it.value();
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

void EditorSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<QString> file = resolve(m_root, job->requestUrl());
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The reply is read after this method returns, so the buffer belongs to the job and is deleted
    // with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(f.readAll());
    job->reply(mimeType(*file), buffer);
}

} // namespace orvel
