#pragma once

#include "docstats.h"
#include "editorbridgeexception.h"
#include "editorstate.h"
#include "json.h"
#include "oneshot.h"
#include "pageprotocol.h"
#include "pagesetup.h"
#include "snapshothtml.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWebEngineView>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

class QWebChannel;
class QWebEngineProfile;

namespace orvel {

class EditorPage;
class EditorSchemeHandler;
class HostChannel;

// A file dropped onto the editor page.
struct DroppedFile
{
    QString name;
    QByteArray bytes;
};

// The one link to the editor page: owns the web view, runs commands and requests in the page
// and turns the page's messages into values and signals. Everything runs on the UI thread.
class EditorBridge final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        std::chrono::milliseconds readyTimeout{30000};
        std::chrono::milliseconds requestTimeout{60000};
        // setHtml hands a document of at least this many characters to the page through the web
        // channel: sending it inside the script text costs far more (2 MB: over 100 ms).
        qsizetype channelHtmlFrom = 64 * 1024;
        // Persistent web data; nothing gives webviewDir once the data folders exist, else an
        // off-the-record profile.
        std::optional<QString> storageDir;
    };

    explicit EditorBridge(QObject* parent = nullptr);
    explicit EditorBridge(const Options& options, QObject* parent = nullptr);
    ~EditorBridge() override;

    // Registers the editor's URL scheme; must run before the QApplication exists.
    static void registerScheme();
    // For the tests, benchmarks and tools that run the page without a screen: offscreen unless
    // a platform is chosen, without the web engine's sandbox (the page is our own), the scheme
    // registered and GL contexts shared. Must run before the QApplication exists.
    static void prepareOffscreenProcess();
    // orvel://editor.orvel/index.html
    static QString pageUrl();

    // The view to place in a window; the bridge deletes it on dispose.
    QWebEngineView* view() const { return m_view; }
    QWebEngineProfile* profile() const { return m_profile; }
    EditorPage* page() const { return m_page; }

    const EditorState& state() const { return m_state; }
    const DocStats& stats() const { return m_stats; }
    bool isDirty() const { return m_dirty; }
    bool isReady() const { return m_ready; }
    bool isDisposed() const { return m_disposed; }
    // For changes made outside the page, a page-setup change for one.
    void setDirty(bool dirty);

    // Loads the page from the assets folder and waits for its "ready" message; throws
    // EditorBridgeException "L'éditeur n'a pas pu démarrer (délai dépassé)." on time-out.
    QCoro::Task<void> attach(const QString& assetsDir, const QColor& background);

    // Runs a command in the page once it is ready; before that, nothing is sent. A command the
    // page's protocol does not declare, or whose record does not fit it, is not sent: it is
    // logged and kept in protocolFaults. A request is checked the same way and then throws.
    QCoro::Task<void> exec(const QString& name, const Json& args = Json::object());
    // Sends a request and waits for its answer: the page's value (null when it gave none).
    QCoro::Task<Json> request(const QString& name, const Json& args = Json::object());

    QCoro::Task<QString> getHtml();
    // The HTML for a snapshot: getHtml once assembled, but each picture crosses the channel
    // only the first time; later calls give the pictures kept from before.
    QCoro::Task<SnapshotHtml> getSnapshotHtml();
    QCoro::Task<QString> getExportHtml();
    QCoro::Task<QString> getText();
    QCoro::Task<void> setHtml(const QString& html);
    // Lays the sheets out for the page setup and keeps its record in the document; an undoable
    // change is a step of the page's undo history, which brings it back through pageRestored.
    QCoro::Task<void> applyPageSetup(const PageSetup& page, bool undoable = false);
    QCoro::Task<void> markClean();
    QCoro::Task<void> focusEditor();

    // Fails every pending request with "L'éditeur a été fermé." and deletes the web view.
    void dispose();

    // One message of the page, as the web channel delivers it.
    void handleMessage(const QString& text);

    int pendingCount() const { return int(m_pending.size()); }
    // What the page declares it understands, once attach has read it from the page's folder.
    const std::optional<PageProtocol>& protocol() const { return m_protocol; }
    // Every command or request refused by the protocol check since the bridge was made.
    QStringList protocolFaults() const { return m_protocolFaults; }
    // Documents set aside for the page and not yet released.
    qsizetype pendingPayloads() const;
    qint64 nextRequestId() const { return m_nextId; }

signals:
    void stateChanged(const orvel::EditorState& state);
    void statsChanged(const orvel::DocStats& stats);
    void dirtyChanged(bool dirty);
    void readyChanged();
    void shortcut(const QString& key);
    void droppedFile(const orvel::DroppedFile& file);
    void openLink(const QString& href);
    // An undo or redo in the page brought back that page setup (PageSetup JSON).
    void pageRestored(const QString& setupJson);

private:
    void createView();
    void handleObject(const Json& message);
    void handleResult(const Json& message);
    void handleDropFile(const Json& message);
    void handleResultText(double id, const QString& text);
    void pageProcessGone(int status);
    QCoro::Task<QString> requestText(const QString& name, const Json& args = Json::object());
    OneShot runScript(const QString& script);

    bool protocolAllows(const QString& problem);

    Options m_options;
    // The pictures of the last snapshot, by reference; the generation changes when they are
    // dropped, so that the page gives them all again.
    QHash<QString, QString> m_snapshotPictures;
    int m_snapshotGeneration = 0;
    std::optional<PageProtocol> m_protocol;
    QStringList m_protocolFaults;
    QPointer<QWebEngineView> m_view;
    EditorPage* m_page = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    EditorSchemeHandler* m_scheme = nullptr;
    QWebChannel* m_channel = nullptr;
    HostChannel* m_host = nullptr;

    EditorState m_state;
    DocStats m_stats;
    bool m_dirty = false;
    bool m_ready = false;
    bool m_disposed = false;
    // The page's process ended: its document is gone until a new page says "ready".
    bool m_pageGone = false;
    // attach calls waiting for the first "ready".
    std::vector<OneShot> m_readyWaits;
    std::map<qint64, OneShot> m_pending;
    // Long text answers that came as their own call, until their request takes them.
    std::map<qint64, QString> m_resultTexts;
    // Script runs not yet confirmed by the web view; dispose releases their waiters.
    std::vector<OneShot> m_scripts;
    qint64 m_nextId = 1;
};

} // namespace orvel

Q_DECLARE_METATYPE(orvel::EditorState)
Q_DECLARE_METATYPE(orvel::DocStats)
Q_DECLARE_METATYPE(orvel::DroppedFile)
