#pragma once

#include "appsettings.h"
#include "editorbridge.h"
#include "json.h"
#include "uienums.h"
#include "userdecisions.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>


namespace orvel {

class DocumentController;

// The single object behind the main window: owns the editor bridge and the document, pushes
// the settings to the page and holds the state the ribbon, backstage, find panel and chrome
// follow. Screens receive it in their constructor.
class AppController final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        EditorBridge::Options bridge;
        std::optional<QString> initialPath;
        // Where the editor page is served from; PortablePaths' editorAssetsDir when empty.
        QString editorAssetsDir;
    };

    explicit AppController(Options options = {}, QObject* parent = nullptr);
    ~AppController() override;

    // Throws "SettingsService.init() n'a pas été appelé." before the settings step.
    const AppSettings& settings() const;

    // Where the controllers' questions go; NoDecisions until the window installs its dialogs.
    UserDecisions& decisions() const { return *m_decisions; }
    void setDecisions(std::shared_ptr<UserDecisions> decisions);

    // Starts a flow from a button, key or slot. A failure escaping it is logged and shown in the
    // error dialog instead of being lost; a flow abandoned by its controller ends silently.
    void launch(QCoro::Task<void> flow);
    void launch(QCoro::Task<bool> flow);
    // Logs a failure and shows it in the error dialog when a window can.
    QCoro::Task<void> reportFailure(std::exception_ptr failure);
    // The text the error dialog shows for a failure.
    static QString failureText(std::exception_ptr failure);

    EditorBridge& bridge() { return *m_bridge; }
    DocumentController& doc() { return *m_doc; }
    std::optional<QString> initialPath() const { return m_options.initialPath; }

    EditorStatus status() const { return m_status; }
    QString error() const { return m_error; }
    std::optional<BackstagePage> backstage() const { return m_backstage; }
    RibbonTabId ribbonTab() const { return m_ribbonTab; }
    void setRibbonTab(RibbonTabId tab);
    std::optional<FindMode> find() const { return m_find; }
    void setFind(std::optional<FindMode> mode);
    bool readingMode() const { return m_readingMode; }
    bool ribbonPeek() const { return m_ribbonPeek; }
    void setRibbonPeek(bool peek);
    double viewportWidth() const { return m_viewportWidth; }
    void setViewportWidth(double width) { m_viewportWidth = width; }

    // The first call attaches the page; later calls share its outcome.
    QCoro::Task<void> attachEditor();
    QCoro::Task<void> applySettingsToEditor();
    // The page commands that carry the settings, in the order they are sent.
    static std::vector<std::pair<QString, Json>> settingsCommands(const AppSettings& settings,
                                                                  bool readingMode);
    // Applies a settings change (a failed write throws, the new record stays); a new default
    // font goes to the page.
    void updateSettings(const std::function<AppSettings(const AppSettings&)>& change);

    // Setters: store the setting, then tell the page. Failures are reported on stderr.
    void setDarkMode(bool dark);
    void setAccent(const QString& accent);
    void setLanguage(const QString& code);
    void setSpellcheck(bool on);
    void setGrid(bool on);
    void setRuler(bool on);
    void setZoom(double factor);
    void setReadingMode(bool on);
    void toggleRibbon();
    void zoomPageWidth();
    // The zoom dialog from the current zoom; a chosen factor goes to setZoom.
    QCoro::Task<void> chooseZoom();
    // The statistics dialog with the figures the page reported last.
    QCoro::Task<void> showStatistics();
    static double pageWidthZoom(double viewportWidth, double pageWidthMm);

    void openBackstage(BackstagePage page = BackstagePage::home);
    void closeBackstage();
    void showFind(FindMode mode);

    // Sends an editing command, then gives the focus back to the page.
    void cmd(const QString& name, const Json& args = Json::object());

    // The find panel's searches in the page: a request answered with the counts or the number
    // of replacements (throws EditorBridgeException), and a command whose failure is logged.
    QCoro::Task<Json> findRequest(QString name, Json record);
    void findCommand(const QString& name, const Json& args = Json::object());

    void dispose();

signals:
    void statusChanged();
    void backstageChanged();
    void ribbonTabChanged();
    void findChanged();
    void readingModeChanged();
    void ribbonPeekChanged();
    // Language, accent or theme changed: every view is to be rebuilt.
    void rebuildRequested();
    // Every command sent through cmd, before it reaches the page; args as compact JSON text
    // (a Json in a signal would make moc instantiate nlohmann's conversions for Qt types).
    void commandSent(const QString& name, const QString& argsJson);

private:
    QCoro::Task<void> runAttach();
    QCoro::Task<void> runLaunched(QCoro::Task<void> flow);
    QCoro::Task<void> runFindCommand(QString name, Json args);
    void report(const QString& what, std::exception_ptr error);
    void store(const char* what, const std::function<AppSettings(const AppSettings&)>& change);
    void send(const QString& name, const Json& args);

    Options m_options;
    std::shared_ptr<UserDecisions> m_decisions = std::make_shared<NoDecisions>();
    std::unique_ptr<EditorBridge> m_bridge;
    std::unique_ptr<DocumentController> m_doc;
    EditorStatus m_status = EditorStatus::loading;
    QString m_error;
    std::optional<BackstagePage> m_backstage = BackstagePage::home;
    RibbonTabId m_ribbonTab = RibbonTabId::home;
    std::optional<FindMode> m_find;
    bool m_readingMode = false;
    bool m_ribbonPeek = false;
    double m_viewportWidth = 1200;
    std::optional<OneShot> m_attach;
    bool m_disposed = false;
};

} // namespace orvel
