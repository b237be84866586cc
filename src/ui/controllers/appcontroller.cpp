/*
 * Joins the settings, the editor page and the view state of the window. A changed setting goes
 * through store and updateSettings to SettingsService and, where the page has a command for it, on
 * to the bridge as a name with a JSON record; attachEditor replays the stored values once the page
 * is attached. Ribbon, find and backstage state sits in members whose setters emit a signal when
 * the value differs. Flows started through launch have their failures logged and shown. Code after
 * a co_await may run when the controller is gone, so the flows hold local copies or guards.
 */
#include "appcontroller.h"

#include "diagnostics.h"
#include "documentcontroller.h"
#include "editorbridgeexception.h"
#include "flowguard.h"
#include "portablepaths.h"
#include "settingsservice.h"

#include <QTimer>

#include <algorithm>

namespace orvel {

namespace {

// Zoom factors stay between 25 % and 500 %: 0.1 becomes 0.25 and 7.0 becomes 5.0.
double clampZoom(double factor)
{
    return std::clamp(factor, 0.25, 5.0);
}

// The pointer must not be null, since rethrowing a null exception_ptr is undefined. Handlers are
// tried in order, so a bridge error yields its own message before the general what() text is
// considered.
QString plainFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EditorBridgeException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

// Lets a bool flow run through the same path as a void one; only the result is dropped, an
// exception still passes to the awaiting flow.
QCoro::Task<void> discardResult(QCoro::Task<bool> flow)
{
    co_await std::move(flow);
}

// GCC 12 miscompiles braced JSON initialisers inside coroutines; records are built out here.
Json record(const char* key, const Json& value)
{
    Json j = Json::object();
    j[key] = value;
    return j;
}

// A copy of the settings with one field changed.
template<auto Member, typename V>
AppSettings with(const AppSettings& s, V value)
{
    AppSettingsChange change;
    change.*Member = value;
    return s.copyWith(change);
}

// The page takes family and size together, so a change of either one sends both.
Json fontRecord(const AppSettings& s)
{
    Json j = Json::object();
    j["family"] = s.defaultFont.toStdString();
    j["sizePt"] = s.defaultFontSize;
    return j;
}

} // namespace

std::vector<std::pair<QString, Json>> AppController::settingsCommands(const AppSettings& s,
                                                                      bool readingMode)
{
    return {
        {QStringLiteral("setLanguage"), record("lang", s.language.toStdString())},
        {QStringLiteral("setTheme"), record("dark", s.darkMode)},
        {QStringLiteral("setRuler"), record("on", s.showRuler)},
        {QStringLiteral("setGrid"), record("on", s.showGrid)},
        {QStringLiteral("setZoom"), record("factor", s.zoom)},
        {QStringLiteral("setSpellcheck"), record("on", s.spellcheck)},
        {QStringLiteral("setDefaultFont"), fontRecord(s)},
        {QStringLiteral("setReadingMode"), record("on", readingMode)},
    };
}

// m_bridge is built before m_doc, so DocumentController's constructor receives a controller that
// already has its bridge, but whose m_doc is still null and whose later members are not yet
// initialised.
AppController::AppController(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_bridge(std::make_unique<EditorBridge>(m_options.bridge))
    , m_doc(std::make_unique<DocumentController>(*this))
{
    if (SettingsService::isInitialized()) {
        auto* service = &SettingsService::instance();
        AppSettings seen = service->settings();
        // The lambda is mutable and keeps its own copy of the last settings seen, so each signal
        // is compared with the previous one and not with the values at start-up. A zoom change,
        // for instance, updates the copy without asking for a rebuild.
        connect(service, &SettingsService::changed, this, [this, service, seen]() mutable {
            const AppSettings& now = service->settings();
            const bool rebuild = now.language != seen.language || now.accent != seen.accent
                                 || now.darkMode != seen.darkMode;
            seen = now;
            if (rebuild)
                emit rebuildRequested();
        });
    }
}

AppController::~AppController()
{
    dispose();
}

const AppSettings& AppController::settings() const
{
    return SettingsService::instance().settings();
}

void AppController::setDecisions(std::shared_ptr<UserDecisions> decisions)
{
    // A null argument becomes NoDecisions, which keeps m_decisions dereferenceable for decisions()
    // and the dialogs.
    m_decisions = decisions ? std::move(decisions) : std::make_shared<NoDecisions>();
}

QString AppController::failureText(std::exception_ptr failure)
{
    return DocumentController::failureMessage(failure).value_or(plainFailureText(failure));
}

void AppController::launch(QCoro::Task<void> flow)
{
    runLaunched(std::move(flow));
}

void AppController::launch(QCoro::Task<bool> flow)
{
    runLaunched(discardResult(std::move(flow)));
}

QCoro::Task<void> AppController::runLaunched(QCoro::Task<void> flow)
{
    // Taken before the first wait, so that after it the coroutine can tell whether the controller
    // still exists.
    const FlowGuard life(this);
    std::exception_ptr failure;
    try {
        co_await std::move(flow);
    } catch (...) {
        // The exception is kept and handled below because co_await is not allowed inside a catch
        // handler.
        failure = std::current_exception();
    }
    if (!failure || isAbandoned(failure))
        co_return;
    // With the controller gone there is no dialog to show, so the failure is only logged;
    // failureText is static and needs no live object.
    if (!life.alive()) {
        diag(QStringLiteral("Échec : ") + failureText(failure));
        co_return;
    }
    co_await reportFailure(failure);
}

QCoro::Task<void> AppController::reportFailure(std::exception_ptr failure)
{
    const QString message = failureText(failure);
    diag(QStringLiteral("Échec : ") + message);
    // The dialog's owner may go while it is open; the flow does nothing after it.
    const std::shared_ptr<UserDecisions> decisions = m_decisions;
    if (decisions->canAsk())
        co_await decisions->error(message);
}

void AppController::setRibbonTab(RibbonTabId tab)
{
    // An unchanged value emits nothing, here and in the two setters below, so a listener that
    // writes the same value back does not start a signal loop.
    if (m_ribbonTab == tab)
        return;
    m_ribbonTab = tab;
    emit ribbonTabChanged();
}

void AppController::setFind(std::optional<FindMode> mode)
{
    if (m_find == mode)
        return;
    m_find = mode;
    emit findChanged();
}

void AppController::setRibbonPeek(bool peek)
{
    if (m_ribbonPeek == peek)
        return;
    m_ribbonPeek = peek;
    emit ribbonPeekChanged();
}

QCoro::Task<void> AppController::attachEditor()
{
    if (!m_attach) {
        // Must be set before runAttach, which runs at once up to its first wait and copies
        // *m_attach. It is never cleared, so a failed attach is not retried: later callers receive
        // the same failure.
        m_attach = OneShot();
        runAttach();
    }
    OneShot done = *m_attach;
    co_await done;
}

QCoro::Task<void> AppController::runAttach()
{
    const FlowGuard life(this);
    // This copy shares its outcome with the one the waiters hold and lives in the coroutine's
    // frame, so they can be answered even after the controller is destroyed.
    OneShot done = *m_attach;
    QString assets = m_options.editorAssetsDir;
    if (assets.isEmpty() && PortablePaths::isInitialized())
        assets = PortablePaths::instance().editorAssetsDir();
    std::optional<QString> failure;
    try {
        const bool dark = settings().darkMode;
        co_await life(m_bridge->attach(assets, dark ? QColor::fromRgba(0xFF16181E)
                                                    : QColor::fromRgba(0xFFE9ECF1)));
        // Runs after the attach because the commands need a page to receive them. A failure here
        // counts as a failed attach.
        co_await life(applySettingsToEditor());
    } catch (const FlowAbandoned&) {
        failure = EditorBridgeException::closed();
    } catch (const EditorBridgeException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Disposed meanwhile: only the waiters hear of it, the screens are going away.
    if (!life.alive() || m_disposed) {
        done.fail(failure.value_or(EditorBridgeException::closed()));
        co_return;
    }
    if (failure) {
        m_error = *failure;
        m_status = EditorStatus::error;
        emit statusChanged();
        done.fail(*failure);
        co_return;
    }
    // The status is set and announced before the waiters are released, so a flow resuming from
    // attachEditor finds it up to date. The failure branch keeps the same order.
    m_status = EditorStatus::ready;
    emit statusChanged();
    done.complete();
}

QCoro::Task<void> AppController::applySettingsToEditor()
{
    // The list is a snapshot held in this frame. Commands go one at a time, and one that throws
    // stops the rest.
    const auto commands = settingsCommands(settings(), m_readingMode);
    EditorBridge* bridge = m_bridge.get();
    for (const auto& [name, args] : commands)
        co_await bridge->exec(name, args);
}

void AppController::updateSettings(const std::function<AppSettings(const AppSettings&)>& change)
{
    // A copy is needed, as settings() returns a reference to the record in effect, which would
    // show no difference after the update.
    const AppSettings before = settings();
    std::exception_ptr failure;
    try {
        SettingsService::instance().update(change);
    } catch (...) {
        // The new record is in effect even when it could not be written.
        failure = std::current_exception();
    }
    const AppSettings& after = settings();
    if (after.defaultFont != before.defaultFont || after.defaultFontSize != before.defaultFontSize)
        send(QStringLiteral("setDefaultFont"), fontRecord(after));
    if (after.autosaveSeconds != before.autosaveSeconds && m_doc)
        m_doc->startAutosave();
    // Rethrown last, so the page font and the autosave timer follow the new record even when
    // writing it failed.
    if (failure)
        std::rethrow_exception(failure);
}

void AppController::report(const QString& what, std::exception_ptr error)
{
    diag(what + QStringLiteral(" : ") + plainFailureText(error));
}

void AppController::store(const char* what,
                          const std::function<AppSettings(const AppSettings&)>& change)
{
    // Setters are fired from controls: a failed write is reported, the in-memory value has
    // already changed and the page still follows it.
    try {
        // Only exceptions derived from std::exception are reported here; another type would reach
        // the caller.
        updateSettings(change);
    } catch (const std::exception&) {
        report(QString::fromUtf8(what), std::current_exception());
    }
}

void AppController::send(const QString& name, const Json& args)
{
    // exec reads its arguments before it first waits, so the task may be dropped.
    m_bridge->exec(name, args);
}

void AppController::setDarkMode(bool dark)
{
    store("Réglage du thème", [dark](const AppSettings& s) { return with<&AppSettingsChange::darkMode>(s, dark); });
    send(QStringLiteral("setTheme"), record("dark", dark));
}

void AppController::setAccent(const QString& accent)
{
    // No command follows, as the page has none for the accent; the views learn of it through
    // rebuildRequested.
    store("Réglage de la couleur", [accent](const AppSettings& s) { return with<&AppSettingsChange::accent>(s, accent); });
}

void AppController::setLanguage(const QString& code)
{
    store("Réglage de la langue", [code](const AppSettings& s) { return with<&AppSettingsChange::language>(s, code); });
    send(QStringLiteral("setLanguage"), record("lang", code.toStdString()));
}

void AppController::setSpellcheck(bool on)
{
    store("Réglage de l'orthographe", [on](const AppSettings& s) { return with<&AppSettingsChange::spellcheck>(s, on); });
    send(QStringLiteral("setSpellcheck"), record("on", on));
}

void AppController::setGrid(bool on)
{
    store("Réglage du quadrillage", [on](const AppSettings& s) { return with<&AppSettingsChange::showGrid>(s, on); });
    send(QStringLiteral("setGrid"), record("on", on));
}

void AppController::setRuler(bool on)
{
    store("Réglage de la règle", [on](const AppSettings& s) { return with<&AppSettingsChange::showRuler>(s, on); });
    send(QStringLiteral("setRuler"), record("on", on));
}

void AppController::setZoom(double factor)
{
    // Clamped once, before both uses, so the stored factor and the one sent to the page agree.
    const double zoom = clampZoom(factor);
    store("Réglage du zoom", [zoom](const AppSettings& s) { return with<&AppSettingsChange::zoom>(s, zoom); });
    send(QStringLiteral("setZoom"), record("factor", zoom));
}

void AppController::setReadingMode(bool on)
{
    // Reading mode is not part of AppSettings, which is why settingsCommands takes it separately.
    // The signal needs a real change, while the command is sent every time.
    if (m_readingMode != on) {
        m_readingMode = on;
        emit readingModeChanged();
    }
    send(QStringLiteral("setReadingMode"), record("on", on));
}

void AppController::toggleRibbon()
{
    setRibbonPeek(false);
    store("Réglage du ruban", [](const AppSettings& s) {
        // The flag is inverted on the record handed to the change function, so the toggle starts
        // from the value in effect at the update.
        return with<&AppSettingsChange::ribbonCollapsed>(s, !s.ribbonCollapsed);
    });
}

double AppController::pageWidthZoom(double viewportWidth, double pageWidthMm)
{
    // 96 / 25.4 pixels per millimetre.
    return clampZoom((viewportWidth - 64) / (pageWidthMm * 3.7795275590551185));
}

void AppController::zoomPageWidth()
{
    setZoom(pageWidthZoom(m_viewportWidth, m_doc->page().widthMm()));
}

QCoro::Task<void> AppController::chooseZoom()
{
    if (!m_decisions->canAsk())
        co_return;
    // The dialog may outlive the controller (the window closing under it).
    const std::shared_ptr<UserDecisions> decisions = m_decisions;
    QPointer<AppController> self = this;
    const std::optional<double> chosen = co_await decisions->askZoom(settings().zoom);
    if (chosen && self)
        self->setZoom(*chosen);
}

QCoro::Task<void> AppController::showStatistics()
{
    if (!m_decisions->canAsk())
        co_return;
    const std::shared_ptr<UserDecisions> decisions = m_decisions;
    // The figures are read before the dialog is awaited and no member is used afterwards, so no
    // guard on the controller is needed.
    co_await decisions->showStatistics(m_bridge->stats());
}

void AppController::openBackstage(BackstagePage page)
{
    // Done before the comparison, so the find panel closes even when the requested page is already
    // open.
    setFind(std::nullopt);
    if (m_backstage == page)
        return;
    m_backstage = page;
    emit backstageChanged();
}

void AppController::closeBackstage()
{
    if (m_backstage) {
        m_backstage.reset();
        emit backstageChanged();
    }
    // Sent even if the backstage was already closed, so calling this also serves to return the
    // focus to the page.
    send(QStringLiteral("focus"), Json::object());
}

void AppController::showFind(FindMode mode)
{
    // Closing comes first: the backstage and the find panel are not left open together by this
    // method or by openBackstage.
    if (m_backstage)
        closeBackstage();
    setFind(mode);
}

void AppController::cmd(const QString& name, const Json& args)
{
    emit commandSent(name, QString::fromStdString(args.dump()));
    // Both scripts go to the page in this order; neither waits for the other.
    send(name, args);
    send(QStringLiteral("focus"), Json::object());
}

QCoro::Task<Json> AppController::findRequest(QString name, Json record)
{
    // The bridge reads the name and record from this frame.
    EditorBridge* bridge = m_bridge.get();
    co_return co_await bridge->request(name, record);
}

void AppController::findCommand(const QString& name, const Json& args)
{
    runFindCommand(name, args);
}

// Name and arguments are taken by value because the caller does not wait: its references may be
// gone while this coroutine is still suspended.
QCoro::Task<void> AppController::runFindCommand(QString name, Json args)
{
    const QPointer<EditorBridge> bridge(m_bridge.get());
    try {
        co_await bridge->exec(name, args);
    } catch (const EditorBridgeException& e) {
        diag(QStringLiteral("Recherche impossible : ") + e.message());
    }
}

void AppController::dispose()
{
    if (m_disposed)
        return;
    // Set before the calls below, so a nested call returns at once and a resumed runAttach sees
    // it. The document is disposed while the bridge is still up; the destructor's later call does
    // nothing if the owner already disposed.
    m_disposed = true;
    if (m_doc)
        m_doc->dispose();
    if (m_bridge)
        m_bridge->dispose();
}

} // namespace orvel
