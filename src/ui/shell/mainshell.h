#pragma once

#include "appcontroller.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMimeData;
class QVBoxLayout;

namespace orvel {

class EditorArea;
class FindPanel;
class NoticeBar;
class Ribbon;
class StatusBar;
class TitleBar;

// The main window's content: title bar, ribbon, editor area and status bar around the
// application controller. Wires the shortcuts, drops, the page's events, the editor start-up
// and the interception of the window's close button.
class MainShell final : public QWidget
{
    Q_OBJECT

public:
    // window: the top-level window the shell fills (its title bar moves and closes it).
    MainShell(AppController::Options options, QWidget* window);
    ~MainShell() override;

    AppController& controller() { return *m_app; }
    // Called instead of ending the process once a close is accepted (tests).
    void setExitAction(std::function<void()> exit) { m_exit = std::move(exit); }

    // The keyboard action table shared by the window's keys and the page's "shortcut" messages.
    // Returns false for names outside the table.
    bool runAction(const QString& name);
    // http, https and mailto links only.
    static bool isOpenableLink(const QString& href);

    TitleBar* titleBar() const { return m_titleBar; }
    Ribbon* ribbon() const { return m_ribbon; }
    StatusBar* statusBar() const { return m_statusBar; }
    EditorArea* editorArea() const { return m_editorArea; }
    QWidget* dropHint() const { return m_dropHint; }
    bool isStarted() const { return m_started; }

signals:
    // The start-up sequence has run (editor attached or failed, command-line document opened).
    void started();
    // The window content was rebuilt after a change of language, accent or theme.
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void rebuild();
    void installShortcuts();
    QCoro::Task<void> startUp();
    QCoro::Task<void> closeWindow();
    void openLink(const QString& href);
    void backstageRequested();
    // Files dragged from the file manager over the page: handled here, where their real path
    // is known, instead of reaching the page as bare bytes.
    void watchPageDrops(QWidget* widget);
    bool pageDragEvent(QEvent* event);
    static std::optional<QString> firstLocalFile(const QMimeData* data);

    std::unique_ptr<AppController> m_app;
    QVBoxLayout* m_layout = nullptr;
    // Children of the shell, replaced together on a rebuild.
    TitleBar* m_titleBar = nullptr;
    Ribbon* m_ribbon = nullptr;
    StatusBar* m_statusBar = nullptr;
    EditorArea* m_editorArea = nullptr;
    QPointer<QWidget> m_dropHint;
    QPointer<QWidget> m_window;
    std::function<void()> m_exit;
    bool m_filtering = false;
    bool m_startRequested = false;
    bool m_started = false;
    bool m_closing = false;
};

// The document area: the web view, its loading and failure panels and the find panel.
class EditorArea final : public QWidget
{
    Q_OBJECT

public:
    EditorArea(AppController& app, QWidget* parent = nullptr);

    FindPanel* findPanel() const { return m_findPanel; }
    QWidget* loadingPanel() const { return m_loading; }
    QWidget* failurePanel() const { return m_failure; }
    NoticeBar* noticeBar() const { return m_noticeBar; }
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateStatus();
    void updateFind();
    void updateNotice();
    void place();

    AppController& m_app;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_failure;
    FindPanel* m_findPanel = nullptr;
    NoticeBar* m_noticeBar = nullptr;
};

} // namespace orvel
