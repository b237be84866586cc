/*
 * Connects the program to an editor page running in a web view. Commands and requests go out as
 * scripts calling window.ov; state, events and answers come back through a web channel object and
 * are sorted by their type. Each request waits under a numeric id until its answer, a time-out,
 * the end of the page's process or dispose() removes it and settles the wait. attach() must load
 * the page and see it report ready before requests are accepted. Long texts take a separate route
 * in both directions, and after dispose() the bridge cannot be used again.
 */
#include "editorbridge.h"

#include "diagnostics.h"
#include "editorpage.h"
#include "editorschemehandler.h"
#include "hostchannel.h"
#include "portablepaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cmath>

namespace orvel {

namespace {

std::string jsonText(const Json& value)
{
    // Lone surrogates from the page side must not make the whole call throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A member as text: strings as they are, other values as JSON, nothing when missing.
QString textForm(const Json& message, const char* key)
{
    // Reading a missing key of a constant JSON object is undefined, so its presence is tested
    // first. A string comes back without quotes, and the number 3 as "3".
    if (!message.contains(key) || message[key].is_null())
        return {};
    const Json& v = message[key];
    return QString::fromStdString(v.is_string() ? v.get<std::string>() : jsonText(v));
}

// Only the file's own name: the page is not trusted to hand over a path.
QString safeFileName(const QString& name)
{
    // Both separators are cut, whatever the platform: "/tmp\a.docx" first becomes "tmp\a.docx",
    // then "a.docx". A name ending in a separator leaves nothing and becomes "document".
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    base.remove(QChar(0));
    base = base.trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QStringLiteral("document");
    return base;
}

} // namespace

EditorBridge::EditorBridge(QObject* parent)
    : EditorBridge(Options(), parent)
{
}

EditorBridge::EditorBridge(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    // Registered so that these types can travel in queued signals and variants.
    qRegisterMetaType<EditorState>();
    qRegisterMetaType<DocStats>();
    qRegisterMetaType<DroppedFile>();
    createView();
}

EditorBridge::~EditorBridge()
{
    // Settles the waiters while the members they may still reach are alive.
    dispose();
}

void EditorBridge::registerScheme()
{
    EditorSchemeHandler::registerScheme();
}

void EditorBridge::prepareOffscreenProcess()
{
    // A platform already chosen in the environment is kept. This whole function has to run before
    // the application object is created, because neither the URL scheme nor the shared-context
    // attribute can be set up properly afterwards.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString EditorBridge::pageUrl()
{
    return QStringLiteral("%1://%2/index.html")
        .arg(QLatin1String(kEditorScheme), QLatin1String(kEditorHost));
}

void EditorBridge::createView()
{
    std::optional<QString> storage = m_options.storageDir;
    // A folder given in the options wins over the portable one.
    if (!storage && PortablePaths::isInitialized())
        storage = PortablePaths::instance().webviewDir();
    if (storage) {
        m_profile = new QWebEngineProfile(QStringLiteral("orvel"), this);
        m_profile->setPersistentStoragePath(*storage);
        m_profile->setCachePath(*storage + QStringLiteral("/cache"));
    } else {
        // A profile created without a name is off-the-record: it keeps its data in memory and
        // writes no cache to disk.
        m_profile = new QWebEngineProfile(this);
    }
    // Dictionaries fr.bdic and en-GB.bdic sit in qtwebengine_dictionaries beside the program,
    // where the web engine looks by itself. Both are used at once whatever the document's
    // language (Chromium ignores the page's lang): a word either accepts is not marked.
    m_profile->setSpellCheckLanguages({QStringLiteral("fr"), QStringLiteral("en-GB")});
    m_profile->setSpellCheckEnabled(true);

    m_scheme = new EditorSchemeHandler(this);
    m_profile->installUrlSchemeHandler(kEditorScheme, m_scheme);

    m_page = new EditorPage(m_profile, this);

    // The page's host adapter expects QWebChannel before its own scripts run.
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelJs.open(QIODevice::ReadOnly)) {
        QWebEngineScript script;
        script.setName(QStringLiteral("qwebchannel"));
        script.setSourceCode(QString::fromUtf8(channelJs.readAll()));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // The channel and the scripts sent by this class use the main world too. Isolated worlds
        // do not share their JavaScript globals, so a different world here would hide the
        // channel's code from the page.
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        m_page->scripts().insert(script);
    } else {
        diag(QStringLiteral("qwebchannel.js introuvable"));
    }

    m_host = new HostChannel(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("host"), m_host);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    // Ordinary messages arrive as JSON text. A long answer has its own signal, with the id and the
    // raw text, and so skips JSON parsing.
    connect(m_host, &HostChannel::messageReceived, this, &EditorBridge::handleMessage);
    connect(m_host, &HostChannel::resultTextReceived, this, &EditorBridge::handleResultText);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                pageProcessGone(int(status));
            });

    // The view gets no parent here, so dispose() deletes it if it still exists.
    m_view = new QWebEngineView();
    m_view->setPage(m_page);
}

void EditorBridge::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged(m_dirty);
}

QCoro::Task<void> EditorBridge::attach(const QString& assetsDir, const QColor& background)
{
    if (m_disposed)
        throw EditorBridgeException(EditorBridgeException::closed());
    // The scheme handler needs its folder before load() asks it for the page, and the protocol
    // must be in place before the first command is checked.
    m_scheme->setRoot(assetsDir);
    m_protocol = PageProtocol::load(assetsDir);
    m_page->setBackgroundColor(background);
    m_page->load(QUrl(pageUrl()));
    if (m_ready)
        co_return;
    OneShot ready;
    // Three things can settle this wait: the page's "ready" message, the time-out below, or
    // dispose().
    m_readyWaits.push_back(ready);
    QTimer::singleShot(m_options.readyTimeout, this, [ready]() mutable {
        ready.fail(EditorBridgeException::startTimedOut());
    });
    co_await ready;
}

OneShot EditorBridge::runScript(const QString& script)
{
    // Finished entries are swept out on the next call, so the list does not grow with every
    // command. The remaining ones are kept so that dispose() can fail them.
    std::erase_if(m_scripts, [](const OneShot& s) { return s.isDone(); });
    // Copies of a OneShot share one outcome: completing the copy held by the callback resumes
    // whoever awaits the returned one.
    OneShot done;
    m_scripts.push_back(done);
    m_page->runJavaScript(script, QWebEngineScript::MainWorld,
                          [done](const QVariant&) mutable { done.complete(); });
    return done;
}

bool EditorBridge::protocolAllows(const QString& problem)
{
    // An empty text means the check passed. Otherwise the fault is recorded and logged, and the
    // caller decides what follows: exec() drops the command, request() throws.
    if (problem.isEmpty())
        return true;
    m_protocolFaults << problem;
    diag(QStringLiteral("Commande refusée par l'éditeur : ") + problem);
    return false;
}

QCoro::Task<void> EditorBridge::exec(const QString& name, const Json& args)
{
    // A command without a working page is dropped quietly, since it has no answer to give.
    // request() throws in the same situations because its caller expects a value.
    if (!m_ready || m_disposed || m_pageGone)
        co_return;
    if (m_protocol && !protocolAllows(m_protocol->checkCommand(name, args)))
        co_return;
    // JSON text doubles as a JavaScript literal, so quotes and line breaks in the values arrive
    // escaped. Both values are filled in by a single arg() call, which keeps a "%2" inside the
    // first from being taken for a placeholder.
    const QString script = QStringLiteral("window.ov && window.ov.exec(%1, %2);")
                               .arg(QString::fromStdString(jsonText(name.toStdString())),
                                    QString::fromStdString(jsonText(args)));
    co_await runScript(script);
}

QCoro::Task<Json> EditorBridge::request(const QString& name, const Json& args)
{
    if (m_disposed)
        throw EditorBridgeException(EditorBridgeException::closed());
    if (!m_ready)
        throw EditorBridgeException(EditorBridgeException::notReady());
    if (m_pageGone)
        throw EditorBridgeException(EditorBridgeException::noAnswer());
    if (m_protocol) {
        const QString problem = m_protocol->checkRequest(name, args);
        if (!protocolAllows(problem))
            throw EditorBridgeException(problem);
    }
    const qint64 id = m_nextId++;
    OneShot answer;
    // Registered before the script is sent, so that an answer finds its entry.
    m_pending.emplace(id, answer);
    QTimer::singleShot(m_options.requestTimeout, this, [this, id] {
        // The timer is not cancelled when an answer arrives; it simply finds no entry then. Ids
        // only count upwards, so an old timer cannot hit a newer request.
        const auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        OneShot late = it->second;
        m_pending.erase(it);
        late.fail(EditorBridgeException::noAnswer());
    });
    // The id goes in first because digits cannot contain a placeholder; the two free texts then
    // follow in one pass.
    m_page->runJavaScript(QStringLiteral("window.ov.request(%1, %2, %3);")
                              .arg(id)
                              .arg(QString::fromStdString(jsonText(name.toStdString())),
                                   QString::fromStdString(jsonText(args))));
    co_return co_await answer;
}

QCoro::Task<QString> EditorBridge::requestText(const QString& name, const Json& args)
{
    const Json value = co_await request(name, args);
    // A long answer arrives as {"textRef": 12}, with its text parked in m_resultTexts under 12.
    // Moving it out and erasing the entry means it can be collected once. A short answer is the
    // string itself, and any other value gives an empty text.
    if (value.is_object() && value.contains("textRef") && value["textRef"].is_number_integer()) {
        const auto it = m_resultTexts.find(value["textRef"].get<qint64>());
        if (it == m_resultTexts.end())
            co_return QString();
        QString text = std::move(it->second);
        m_resultTexts.erase(it);
        co_return text;
    }
    co_return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QCoro::Task<QString> EditorBridge::getHtml()
{
    return requestText(QStringLiteral("getHtml"));
}

QCoro::Task<SnapshotHtml> EditorBridge::getSnapshotHtml()
{
    // The answer is one text, so that a long one takes the large-text path: a JSON line with
    // the new pictures and the references in use, then the HTML.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Json args = Json::object();
        // The number changes when this side has dropped its pictures, which tells the page not to
        // count on earlier deliveries.
        args["generation"] = m_snapshotGeneration;
        const QString text = co_await requestText(QStringLiteral("getSnapshotHtml"), args);
        const qsizetype newline = text.indexOf(u'\n');
        Json head;
        // A missing line break (-1) or an empty first line (0) leaves head null. Unparsable text
        // gives a discarded value instead of an exception, and both fail the object test below.
        if (newline > 0) {
            const QByteArray line = QStringView(text).left(newline).toUtf8();
            head = Json::parse(line.constBegin(), line.constEnd(), nullptr, false);
        }
        // head is not constant, so asking for an absent member adds a null, which then fails its
        // type test.
        if (!head.is_object() || !head["pictures"].is_object() || !head["used"].is_array())
            break;
        for (const auto& [ref, value] : head["pictures"].items()) {
            if (value.is_string())
                m_snapshotPictures.insert(QString::fromStdString(ref),
                                          QString::fromStdString(value.get<std::string>()));
        }
        QHash<QString, QString> used;
        bool complete = true;
        for (const Json& ref : head["used"]) {
            const QString key = ref.is_string() ? QString::fromStdString(ref.get<std::string>()) : QString();
            // With picture "a" stored earlier and "b" delivered now, a used list of "a" and "b" is
            // complete. If "b" is neither stored nor delivered, the answer cannot be used and the
            // loop asks once more.
            const auto found = m_snapshotPictures.constFind(key);
            if (found == m_snapshotPictures.constEnd()) {
                complete = false;
                break;
            }
            used.insert(key, *found);
        }
        // Pictures no longer in the document are forgotten; the page forgets them too.
        m_snapshotPictures = used;
        if (complete)
            co_return SnapshotHtml{text.mid(newline + 1), std::move(used)};
        // The page believes this side holds a picture it does not: start again from nothing.
        m_snapshotPictures.clear();
        ++m_snapshotGeneration;
    }
    // Reached after an unreadable answer or two incomplete ones. The full HTML needs no picture
    // table, so the table is empty.
    co_return SnapshotHtml{co_await getHtml(), {}};
}

QCoro::Task<QString> EditorBridge::getExportHtml()
{
    return requestText(QStringLiteral("getExportHtml"));
}

QCoro::Task<QString> EditorBridge::getText()
{
    return requestText(QStringLiteral("getText"));
}

QCoro::Task<void> EditorBridge::setHtml(const QString& html)
{
    Json args = Json::object();
    // Text below the limit travels inside the request; from the limit upwards, only a reference
    // does.
    if (html.size() < m_options.channelHtmlFrom) {
        args["html"] = html.toStdString();
        co_await request(QStringLiteral("setHtml"), args);
        // Reached only when the page has answered without an error. A failed request throws above
        // and leaves the flag as it was.
        setDirty(false);
        co_return;
    }
    // The page takes the text through the channel; it is released however the request ends.
    const qint64 ref = m_host->addPayload(html);
    // The destructor also runs when the request throws. The host belongs to the bridge and can
    // vanish during the wait, hence the guarded pointer.
    struct Release
    {
        QPointer<HostChannel> host;
        qint64 ref;
        ~Release()
        {
            if (host)
                host->dropPayload(ref);
        }
    } release{m_host, ref};
    args["htmlRef"] = ref;
    co_await request(QStringLiteral("setHtml"), args);
    setDirty(false);
}

qsizetype EditorBridge::pendingPayloads() const
{
    return m_host ? m_host->pendingPayloads() : 0;
}

QCoro::Task<void> EditorBridge::applyPageSetup(const PageSetup& page, bool undoable)
{
    co_await exec(QStringLiteral("setPage"), page.toPageArgs());
    co_await exec(QStringLiteral("setHeaderFooter"), page.toHeaderFooterArgs());
    Json record = Json::object();
    record["page"] = page.toPageArgs();
    record["hf"] = page.toHeaderFooterArgs();
    record["setup"] = page.toJson();
    Json args = Json::object();
    // The record is itself JSON text inside the arguments. It repeats the two argument sets just
    // sent and adds the setup in its own form.
    args["record"] = record.dump();
    args["undoable"] = undoable;
    co_await exec(QStringLiteral("pageRecord"), args);
}

QCoro::Task<void> EditorBridge::markClean()
{
    co_await exec(QStringLiteral("markClean"));
    setDirty(false);
}

QCoro::Task<void> EditorBridge::focusEditor()
{
    if (!m_ready || m_disposed)
        co_return;
    // Focus is given twice: to the widget, so that Qt sends it the keys, then to the editor inside
    // the page.
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    else
        diag(QStringLiteral("webview moveFocus: la vue n'existe plus"));
    co_await exec(QStringLiteral("focus"));
}

void EditorBridge::dispose()
{
    if (m_disposed)
        return;
    // Set before any waiter resumes, so that a request made from one of them is refused and a
    // nested dispose() returns at once.
    m_disposed = true;
    // From here on, messages still arriving from the page no longer reach the bridge.
    disconnect(m_host, nullptr, this, nullptr);
    // Waiters resume inside fail() and may call back into the bridge: take everything out first.
    std::map<qint64, OneShot> pending = std::move(m_pending);
    m_pending.clear();
    std::vector<OneShot> scripts = std::move(m_scripts);
    m_scripts.clear();
    std::vector<OneShot> readyWaits = std::move(m_readyWaits);
    m_readyWaits.clear();
    const QString closed = EditorBridgeException::closed();
    for (auto& [id, answer] : pending)
        answer.fail(closed);
    for (OneShot& s : scripts)
        s.fail(closed);
    for (OneShot& r : readyWaits)
        r.fail(closed);
    // The view and page go before the profile (a child of the bridge) that they use.
    delete m_view.data();
    delete m_page;
    m_page = nullptr;
}

void EditorBridge::pageProcessGone(int status)
{
    // Nothing will answer any more. Fail now rather than after the time-out, and do not reload:
    // an empty page that answers would let the next save replace the file with nothing.
    diag(QStringLiteral("Processus de l'éditeur arrêté : %1").arg(status));
    // Until a "ready" message clears this mark, request() throws at once and exec() does nothing.
    // m_ready stays true, so this separate flag is what tells a lost page from one that has not
    // started.
    m_pageGone = true;
    std::map<qint64, OneShot> pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, answer] : pending)
        answer.fail(EditorBridgeException::noAnswer());
}

void EditorBridge::handleMessage(const QString& text)
{
    if (m_disposed)
        return;
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    if (message.is_discarded()) {
        diag(QStringLiteral("Message éditeur illisible : ce n'est pas du JSON"));
        return;
    }
    // Valid JSON that is not an object, such as a bare number, is ignored without a log entry.
    if (!message.is_object())
        return;
    try {
        handleObject(message);
    } catch (const std::exception& e) {
        // A malformed state or stats message changes nothing; later ones are handled normally.
        diag(QStringLiteral("Message éditeur illisible : ") + QString::fromUtf8(e.what()));
    }
}

void EditorBridge::handleObject(const Json& message)
{
    const QString type = textForm(message, "type");
    if (type == QLatin1String("ready")) {
        m_pageGone = false;
        // Only the first "ready" is announced. A later one still clears the lost-page mark and
        // releases whoever is waiting.
        if (!m_ready) {
            m_ready = true;
            emit readyChanged();
        }
        // Emptied before completing, because a resumed waiter may call attach() and add to the
        // list during the loop.
        std::vector<OneShot> waits = std::move(m_readyWaits);
        m_readyWaits.clear();
        for (OneShot& w : waits)
            w.complete();
    } else if (type == QLatin1String("state")) {
        const EditorState state = EditorState::fromJson(message);
        // A repeat of the same state is swallowed, so listeners hear about real changes only.
        if (!(state == m_state)) {
            m_state = state;
            emit stateChanged(m_state);
        }
    } else if (type == QLatin1String("stats")) {
        const DocStats stats = DocStats::fromJson(message);
        if (!(stats == m_stats)) {
            m_stats = stats;
            emit statsChanged(m_stats);
        }
    } else if (type == QLatin1String("dirty")) {
        // The page can only raise this flag; setHtml() and markClean() lower it.
        setDirty(true);
    } else if (type == QLatin1String("result")) {
        handleResult(message);
    } else if (type == QLatin1String("shortcut")) {
        // A key that is missing or not a string still sends the signal, with an empty text.
        const bool isText = message.contains("key") && message["key"].is_string();
        emit shortcut(isText ? QString::fromStdString(message["key"].get<std::string>())
                             : QString());
    } else if (type == QLatin1String("dropFile")) {
        handleDropFile(message);
    } else if (type == QLatin1String("openLink")) {
        if (message.contains("href") && message["href"].is_string())
            emit openLink(QString::fromStdString(message["href"].get<std::string>()));
    } else if (type == QLatin1String("page")) {
        if (message.contains("setup") && message["setup"].is_string())
            emit pageRestored(QString::fromStdString(message["setup"].get<std::string>()));
    } else if (type == QLatin1String("log")) {
        diag(QStringLiteral("[éditeur %1] %2")
                       .arg(textForm(message, "level"), textForm(message, "message")));
    }
}

void EditorBridge::handleResult(const Json& message)
{
    if (!message.contains("id") || !message["id"].is_number())
        return;
    const Json& idValue = message["id"];
    // The range is checked as a double first, since converting an infinite or oversized number to
    // an integer is undefined.
    const double idNumber = idValue.get<double>();
    // Ids are small positive integers; anything beyond exact doubles names no request.
    if (!std::isfinite(idNumber) || std::fabs(idNumber) > 9007199254740992.0)
        return;
    // A page number may arrive as 7 or 7.0, and both name request 7; a fraction is cut off.
    const qint64 id = idValue.is_number_float() ? qint64(std::trunc(idNumber))
                                                : idValue.get<qint64>();
    const auto it = m_pending.find(id);
    // The request has already timed out, been answered or been failed, so a late answer is
    // dropped.
    if (it == m_pending.end())
        return;
    OneShot answer = it->second;
    // Removed before it is settled, because the waiter resumes inside fail() or complete() and may
    // change the map by sending another request.
    m_pending.erase(it);
    // A null error counts as success, and a success without a value answers with JSON null.
    if (message.contains("error") && !message["error"].is_null())
        answer.fail(textForm(message, "error"));
    else
        answer.complete(message.contains("value") ? message["value"] : Json());
}

void EditorBridge::handleResultText(double id, const QString& text)
{
    if (m_disposed || !std::isfinite(id))
        return;
    const auto it = m_pending.find(qint64(id));
    if (it == m_pending.end())
        return;
    OneShot answer = it->second;
    m_pending.erase(it);
    // Stored before complete(), which resumes requestText() on the spot and has it look for the
    // text under this id.
    m_resultTexts[qint64(id)] = text;
    Json ref = Json::object();
    ref["textRef"] = qint64(id);
    answer.complete(ref);
}

void EditorBridge::handleDropFile(const Json& message)
{
    if (!message.contains("base64") || !message["base64"].is_string())
        return;
    const QByteArray base64 = QByteArray::fromStdString(message["base64"].get<std::string>());
    // Strict decoding refuses the whole file at the first invalid character. The default would
    // skip such characters and deliver altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        diag(QStringLiteral("Fichier déposé illisible : Base64 invalide"));
        return;
    }
    const bool named = message.contains("name") && message["name"].is_string();
    const QString name = named ? QString::fromStdString(message["name"].get<std::string>())
                               : QString();
    // A missing name becomes "document" here, just as an unusable one does.
    DroppedFile file{safeFileName(name), decoded.decoded};
    emit droppedFile(file);
}

} // namespace orvel
