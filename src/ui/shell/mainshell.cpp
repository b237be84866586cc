/*
 * Assembles the main window's content, with title bar, ribbon, editor area and status bar around
 * the web page, and connects it to one AppController. Shortcuts, page signals, dropped files and
 * the window's close event become controller calls or launched coroutines; the controller's
 * signals come back to update or rebuild the screens. EditorArea stacks the loading, failure and
 * find panels over the page and survives a rebuild, while the bars are deleted and made anew. The
 * controller must exist before the screens and outlive them, and the web view has to leave the
 * widget tree before that tree is destroyed.
 */
#include "mainshell.h"

#include "dialogdecisions.h"
#include "documentcontroller.h"
#include "edgeresizer.h"
#include "findpanel.h"
#include "localization.h"
#include "noticebar.h"
#include "ovtheme.h"
#include "quickbars.h"
#include "ribbon.h"
#include "settingsservice.h"
#include "snackbar.h"
#include "statusbar.h"
#include "titlebar.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <qcoro/qcorotimer.h>

namespace orvel {

namespace {

// An accent-coloured arc that turns while the editor starts.
class Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(36, 36);
        auto* timer = new QTimer(this);
        // A step of 12 degrees every 33 ms makes 30 steps, about one second, for a full turn. The
        // timer is a child of the widget and ends with it.
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 12) % 360;
            update();
        });
        timer->start(33);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(OvColors::blue(), 3.5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // angle makes the arc turn clockwise. The span of 270 degrees leaves a quarter open, which
        // is what makes the turning visible.
        p.drawArc(QRectF(4, 4, 28, 28), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

// A red disc with an exclamation mark.
class ErrorIcon final : public QWidget
{
public:
    explicit ErrorIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(OvColors::red());
        p.drawEllipse(QRectF(2, 2, 40, 40));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 12), QPointF(22, 25));
        // With a round cap a single point is drawn as a disc as wide as the pen, here the 4-pixel
        // dot of the mark.
        p.drawPoint(QPointF(22, 32));
    }
};

// The frame shown over the window while files are dragged over it.
class DropHint final : public QWidget
{
public:
    explicit DropHint(QWidget* parent)
        : QWidget(parent)
    {
        // Mouse events pass through to the widgets underneath, so the hint never takes a click
        // meant for them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dropHint"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(13, 13, -13, -13);
        QColor fill = OvColors::blue();
        // A tenth of full opacity tints the window but leaves its content readable.
        fill.setAlphaF(0.10);
        p.setBrush(fill);
        p.setPen(QPen(OvColors::blue(), 2));
        p.drawRoundedRect(frame, 16, 16);
        // A large download arrow into a tray.
        const QPointF c = frame.center();
        QPen pen(OvColors::blue(), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawLine(c + QPointF(0, -48), c + QPointF(0, 16));
        QPainterPath head;
        head.moveTo(c + QPointF(-26, -10));
        head.lineTo(c + QPointF(0, 16));
        head.lineTo(c + QPointF(26, -10));
        p.drawPath(head);
        QPainterPath tray;
        tray.moveTo(c + QPointF(-48, 22));
        tray.lineTo(c + QPointF(-48, 44));
        tray.lineTo(c + QPointF(48, 44));
        tray.lineTo(c + QPointF(48, 22));
        p.drawPath(tray);
    }
};

QWidget* makeLoadingPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("editorLoading"));
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch();
    auto* spinner = new Spinner(panel);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = new QLabel(S::current().editorLoading(), panel);
    text->setFont(AppTheme::font(14));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(OvPalette::of(panel).textMuted.name()));
    layout->addSpacing(12);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
    // A plain QWidget paints no background of its own. Without the fill and the palette colour
    // below, the unfinished page would show through.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, OvPalette::of(panel).workspace);
    panel->setPalette(pal);
    return panel;
}

// Built once for a given error: the texts and colours are fixed at creation, so a change of
// language or theme needs a new panel, which EditorArea::rebuild makes.
QWidget* makeFailurePanel(QWidget* parent, const QString& error)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("editorFailed"));
    panel->setAutoFillBackground(true);
    const OvPalette& palette = OvPalette::of(panel);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, palette.workspace);
    panel->setPalette(pal);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch();
    layout->addWidget(new ErrorIcon(panel), 0, Qt::AlignHCenter);
    const S s = S::current();
    auto* title = new QLabel(s.editorFailedTitle(), panel);
    title->setObjectName(QStringLiteral("editorFailedTitle"));
    title->setFont(AppTheme::font(18, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(palette.text.name()));
    layout->addSpacing(12);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* message = new QLabel(s.editorFailedMessage() + QStringLiteral("\n\n") + error, panel);
    message->setObjectName(QStringLiteral("editorFailedMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    // Lets the user select the error text and copy it.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Font, word wrap and width are set before the height is measured below; changing one of them
    // afterwards would leave a minimum height that no longer fits the text.
    message->setFont(AppTheme::font(14));
    message->setFixedWidth(520);
    // A fixed-width wrapped label does not ask its layout for the height of all its lines.
    message->setMinimumHeight(message->heightForWidth(520));
    message->setStyleSheet(QStringLiteral("color: %1;").arg(palette.textMuted.name()));
    layout->addSpacing(8);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    layout->addStretch();
    return panel;
}

} // namespace

// ---------------------------------------------------------------------------------------------

EditorArea::EditorArea(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("editorArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_noticeBar = new NoticeBar(this);
    layout->addWidget(m_noticeBar);
    // The bar merely shows the document's notice: closing it tells the document, and the text is
    // read again whenever the document reports a change.
    connect(m_noticeBar, &NoticeBar::closed, this, [this] { m_app.doc().dismissNotice(); });
    connect(&app.doc(), &DocumentController::changed, this, &EditorArea::updateNotice);
    connect(&app.doc(), &DocumentController::notified, this,
            [this](const QString& text) { SnackBar::showMessage(this, text); });
    // The bridge may have no view, in which case the area holds just the notice bar and the
    // overlays. Changing a widget's parent hides it, hence the explicit show().
    if (QWebEngineView* view = app.bridge().view()) {
        view->setParent(this);
        layout->addWidget(view);
        view->show();
    }
    connect(&app, &AppController::statusChanged, this, &EditorArea::updateStatus);
    connect(&app, &AppController::findChanged, this, &EditorArea::updateFind);
    rebuild();
}

// The overlays keep the texts and colours they were made with, so they are deleted and made again
// from the controller's present state. The web view is left alone, and the open page with it. A
// find panel loses its typed query here, and its destructor removes the highlighting.
void EditorArea::rebuild()
{
    delete m_loading;
    delete m_failure;
    delete m_findPanel;
    m_findPanel = nullptr;
    updateStatus();
    updateFind();
    updateNotice();
    update();
}

void EditorArea::updateNotice()
{
    m_noticeBar->setText(m_app.doc().notice());
}

// Can be called repeatedly with the same status: a panel is made only when there is none yet.
void EditorArea::updateStatus()
{
    const EditorStatus status = m_app.status();
    if (status == EditorStatus::loading && !m_loading)
        m_loading = makeLoadingPanel(this);
    if (status != EditorStatus::loading && m_loading) {
        // Fades the loading panel out over the page.
        auto* effect = new QGraphicsOpacityEffect(m_loading);
        m_loading->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", m_loading);
        fade->setDuration(220);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // The fade needs its own guarded pointer, because m_loading is cleared before the
        // animation ends and the panel may also be deleted with the area in the meantime.
        QPointer<QWidget> panel = m_loading;
        connect(fade, &QPropertyAnimation::finished, this, [panel] { delete panel; });
        // Letting go of the panel at once keeps place() from raising it over the page again, and a
        // return to loading during the fade gets a panel of its own.
        m_loading = nullptr;
        fade->start();
    }
    if (status == EditorStatus::error && !m_failure)
        m_failure = makeFailurePanel(this, m_app.error());
    place();
}

// Creates or removes the find panel. A switch between find and replace needs nothing here when a
// panel exists, as it listens to findChanged itself.
void EditorArea::updateFind()
{
    const auto mode = m_app.find();
    if (!mode) {
        if (m_findPanel) {
            m_findPanel->hide();
            // The change may come from the panel's own close button or key handler, which is still
            // running at this point, so the deletion waits for the event loop. The pointer is
            // cleared right away so that reopening makes a fresh panel.
            m_findPanel->deleteLater();
            m_findPanel = nullptr;
        }
        return;
    }
    if (!m_findPanel) {
        m_findPanel = new FindPanel(m_app, this);
        // Must come before the animation is set up, which takes its end point from the position
        // given here: it slides from y = 2 to y = 12.
        place();
        m_findPanel->show();
        m_findPanel->raise();
        // Slides in from slightly above its place.
        auto* slide = new QPropertyAnimation(m_findPanel, "pos", m_findPanel);
        slide->setDuration(220);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setStartValue(m_findPanel->pos() - QPoint(0, 10));
        slide->setEndValue(m_findPanel->pos());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// The overlays are not in the layout, so they are positioned by hand after each resize or change.
// The order of the raise() calls sets the stacking: failure above loading, and the find panel on
// top.
void EditorArea::place()
{
    if (m_loading) {
        m_loading->setGeometry(rect());
        m_loading->show();
        m_loading->raise();
    }
    if (m_failure) {
        m_failure->setGeometry(rect());
        m_failure->show();
        m_failure->raise();
    }
    if (m_findPanel) {
        const QSize size = m_findPanel->sizeHint();
        // Keeps 24 pixels free on the right and 12 above. In an area 1000 wide, a panel asking for
        // 380 starts at 1000 - 24 - 380 = 596.
        m_findPanel->setGeometry(width() - 24 - size.width(), 12, size.width(), size.height());
        m_findPanel->raise();
    }
}

void EditorArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_app.setViewportWidth(width());
    place();
}

void EditorArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), OvPalette::of(this).workspace);
}

// ---------------------------------------------------------------------------------------------

MainShell::MainShell(AppController::Options options, QWidget* window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("mainShell"));
    m_app = std::make_unique<AppController>(std::move(options));
    m_app->setDecisions(std::make_shared<DialogDecisions>(this));
    m_exit = [] { QCoreApplication::exit(0); };
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Made before build(), which puts it into the layout, and kept for the life of the shell
    // because it holds the web view.
    m_editorArea = new EditorArea(*m_app, this);
    build();
    installShortcuts();

    AppController* app = m_app.get();
    EditorBridge* bridge = &app->bridge();
    // Shortcuts reported by the page use the same action names as the window's own; a name
    // runAction does not know has no effect.
    connect(bridge, &EditorBridge::shortcut, this, [this](const QString& key) { runAction(key); });
    // The page hands over a name and the bytes rather than a path, so this goes through
    // openDropped and not through open.
    connect(bridge, &EditorBridge::droppedFile, this, [app](const DroppedFile& file) {
        app->launch(app->doc().openDropped(file.name, file.bytes));
    });
    connect(bridge, &EditorBridge::openLink, this, &MainShell::openLink);
    if (QWebEngineView* view = bridge->view())
        watchPageDrops(view);
    // The delay also lets a handler in one of the bars return before rebuild deletes that bar.
    connect(app, &AppController::rebuildRequested, this, [this] {
        // After the current frame, like every other rebuild.
        QTimer::singleShot(0, this, &MainShell::rebuild);
    });
    connect(app, &AppController::backstageChanged, this, &MainShell::backstageRequested);
}

MainShell::~MainShell()
{
    // The screens must not hear of the controller's last changes while they are destroyed.
    m_app->disconnect();
    m_app->bridge().disconnect(this);
    if (m_window)
        m_window->removeEventFilter(this);
    // The web view belongs to the bridge; take it out before the children go. The screens hold
    // the controller, so they go before it does.
    if (QWebEngineView* view = m_app->bridge().view())
        view->setParent(nullptr);
    // Deleted by hand because C++ destroys the members, m_app among them, before the QWidget base
    // deletes its children; left to the base, the screens would hold a dead controller.
    delete m_titleBar;
    delete m_ribbon;
    delete m_statusBar;
    delete m_editorArea;
    delete m_dropHint;
    // Comes after the screens, whose destructors may still send commands, such as the find panel's
    // findClear.
    m_app->dispose();
}

// Runs at construction and on each rebuild. Accent and theme are applied first, since the widgets
// made below read their colours while they are being created.
void MainShell::build()
{
    const AppSettings& settings = m_app->settings();
    OvColors::setAccent(settings.accent);
    AppTheme::apply(settings.darkMode);

    m_titleBar = new TitleBar(*m_app, m_window ? m_window.data() : this, this);
    m_ribbon = new Ribbon(*m_app, this);
    m_ribbon->setTrailingWidgets(new QuickSettingsBar(*m_app), new QuickAccessBar(*m_app));
    m_statusBar = new StatusBar(*m_app, this);
    m_layout->addWidget(m_titleBar);
    m_layout->addWidget(m_ribbon);
    // On a rebuild the area is still in the layout. Adding it again moves it to the end, behind
    // the new title bar and ribbon and before the new status bar, so the order from top to bottom
    // stays the same.
    m_layout->addWidget(m_editorArea, 1);
    m_layout->addWidget(m_statusBar);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, OvPalette::of(this).chrome);
    setPalette(pal);
    setAutoFillBackground(true);

    if (!m_dropHint)
        m_dropHint = new DropHint(this);
    m_dropHint->setGeometry(rect());
}

// Expects the settings to hold the new values while AppTheme still has the old ones; comparing the
// two tells whether the brightness changes. Other changes, such as the language, are shown without
// a fade.
void MainShell::rebuild()
{
    // A change between light and dark fades from the old picture of the window over 220 ms.
    QLabel* fade = nullptr;
    if (AppTheme::isApplied() && AppTheme::isDark() != m_app->settings().darkMode && isVisible()) {
        fade = new QLabel(this);
        // Grabbed before the bars are deleted and the new theme is applied. The label itself is
        // still hidden, so it does not appear in its own picture.
        fade->setPixmap(grab());
        fade->setGeometry(rect());
        fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    delete m_titleBar;
    delete m_ribbon;
    delete m_statusBar;
    build();
    m_editorArea->rebuild();
    if (fade) {
        fade->show();
        fade->raise();
        auto* effect = new QGraphicsOpacityEffect(fade);
        fade->setGraphicsEffect(effect);
        auto* animation = new QPropertyAnimation(effect, "opacity", fade);
        animation->setDuration(220);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        connect(animation, &QPropertyAnimation::finished, fade, &QObject::deleteLater);
        animation->start();
    }
    if (m_window)
        m_window->update();
    // Emitted once the new bars and panels are in place; the fade may still be running.
    emit rebuilt();
}

// The shortcuts belong to the shell and not to a bar, so they are installed once and survive
// rebuilds. They work while the shell's window is active, whichever of its widgets has the focus.
void MainShell::installShortcuts()
{
    const auto bind = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { runAction(QStringLiteral("save")); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { runAction(QStringLiteral("saveAs")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { runAction(QStringLiteral("open")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { runAction(QStringLiteral("new")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { runAction(QStringLiteral("print")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { runAction(QStringLiteral("find")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { runAction(QStringLiteral("replace")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_app->cmd(QStringLiteral("undo")); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { m_app->cmd(QStringLiteral("redo")); });
    bind(QKeySequence(Qt::Key_Escape), [this] {
        // With no document open the backstage stays, since there would be nothing behind it to
        // return to. The find panel closes in either case.
        if (m_app->backstage() && m_app->doc().hasDocument())
            m_app->closeBackstage();
        m_app->setFind(std::nullopt);
    });
}

// Common entry for named actions from the keyboard and from the page. Saving and printing are
// launched as coroutines; open, new and save as just select a backstage page, and
// backstageRequested takes it from there. Returns false for an unknown name without doing
// anything.
bool MainShell::runAction(const QString& name)
{
    AppController& app = *m_app;
    if (name == QLatin1String("save"))
        app.launch(app.doc().save());
    else if (name == QLatin1String("saveAs"))
        app.openBackstage(BackstagePage::saveAs);
    else if (name == QLatin1String("open"))
        app.openBackstage(BackstagePage::open);
    else if (name == QLatin1String("new"))
        app.openBackstage(BackstagePage::newDoc);
    else if (name == QLatin1String("print"))
        app.launch(app.doc().printDocument());
    else if (name == QLatin1String("find"))
        app.showFind(FindMode::find);
    else if (name == QLatin1String("replace"))
        app.showFind(FindMode::replace);
    else
        return false;
    return true;
}

// Ctrl+O, for example, passes through runAction, which opens the backstage on its open page; the
// resulting signal leads here, and the file picker follows. A change to no page returns early, so
// closing the backstage starts nothing.
void MainShell::backstageRequested()
{
    // Until the backstage pages exist, their file actions run directly: the system's open
    // dialog, its save dialog with every format, a new blank document.
    const auto page = m_app->backstage();
    if (!page)
        return;
    AppController* app = m_app.get();
    switch (*page) {
    case BackstagePage::open:
        // Waits for the event loop so that the backstage is not closed in the middle of the signal
        // announcing it. The timer is bound to the shell, which owns the controller, so the
        // captured pointer is valid when it fires.
        QTimer::singleShot(0, this, [app] {
            app->closeBackstage();
            app->launch(app->doc().openWithPicker());
        });
        break;
    case BackstagePage::saveAs:
        QTimer::singleShot(0, this, [app] {
            app->closeBackstage();
            app->launch(app->doc().saveAs());
        });
        break;
    case BackstagePage::newDoc:
        QTimer::singleShot(0, this, [app] {
            app->closeBackstage();
            app->launch(app->doc().newFromTemplate(QStringLiteral("vierge")));
        });
        break;
    default:
        break;
    }
}

// Accepts just the three schemes listed. A file or javascript link gives false, and so does a
// relative one, whose scheme is empty.
bool MainShell::isOpenableLink(const QString& href)
{
    const QUrl url(href, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("mailto");
}

// Parses the text in the same strict mode as the test, so the address opened is the one that was
// tested. Other links are ignored without a message.
void MainShell::openLink(const QString& href)
{
    if (isOpenableLink(href))
        QDesktopServices::openUrl(QUrl(href, QUrl::StrictMode));
}

// Does its work on the first show, when the shell has its place in a window and window() can find
// it if none was given. The two flags keep later shows from installing the filter or starting up
// again.
void MainShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_filtering) {
        m_filtering = true;
        if (!m_window)
            m_window = window();
        m_window->installEventFilter(this);
        // A window with a system frame is already resized by its own border.
        if (m_window->windowFlags() & Qt::FramelessWindowHint)
            new EdgeResizer(m_window);
    }
    if (!m_startRequested) {
        m_startRequested = true;
        // After the shell's first frame.
        QTimer::singleShot(0, this, [this] { m_app->launch(startUp()); });
    }
}

QCoro::Task<void> MainShell::startUp()
{
    const FlowGuard life(this);
    AppController* app = m_app.get();
    app->attachEditor();
    app->doc().startAutosave();
    bool attached = true;
    try {
        co_await life(app->attachEditor());
    } catch (const EditorBridgeException&) {
        attached = false;
    }
    if (attached) {
        co_await life(app->doc().checkRecoveries());
        // A restored document takes the place of the one named on the command line. One that
        // cannot be opened (missing, a folder) says why in the error dialog.
        const auto path = app->initialPath();
        if (path && !path->isEmpty() && !app->doc().hasDocument())
            co_await life(app->doc().open(*path));
    }
    m_started = true;
    emit started();
}

// Serves two kinds of watched objects: the window, for its close event, and the web view with its
// descendants, for file drags. Returning true keeps the event from its target.
bool MainShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // Asking about unsaved changes takes time, while a close event has to be answered at once.
        // It is therefore refused, and closeWindow hides the window later if the user agrees.
        event->ignore();
        m_app->launch(closeWindow());
        return true;
    }
    if (watched != m_window) {
        // The web view draws through a child it creates later.
        if (event->type() == QEvent::ChildAdded) {
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                watchPageDrops(static_cast<QWidget*>(child));
        }
        if (pageDragEvent(event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Goes down the whole tree, since a drag event is delivered to the innermost widget and not to the
// view itself. Installing the same filter on a widget again does not double it.
void MainShell::watchPageDrops(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        watchPageDrops(child);
}

// Skips addresses that are not local files: a web link followed by two files gives the first file.
// Absent data, or data without addresses, gives nothing.
std::optional<QString> MainShell::firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    }
    return std::nullopt;
}

// Takes over drags that carry a local file, so the page does not handle them itself. Drags without
// one, such as text moved within the page, return false and reach the page as usual.
bool MainShell::pageDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Moves are
        // accepted as well as the entry, which keeps the drop possible along the way.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!firstLocalFile(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        if (m_dropHint) {
            m_dropHint->setGeometry(rect());
            m_dropHint->show();
            m_dropHint->raise();
        }
        return true;
    }
    case QEvent::DragLeave:
        if (m_dropHint)
            m_dropHint->hide();
        // Hiding the hint is all that is needed here; the page still receives the leave event and
        // can end its own drag state.
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto file = firstLocalFile(drop->mimeData());
        if (!file)
            return false;
        if (m_dropHint)
            m_dropHint->hide();
        drop->acceptProposedAction();
        m_app->launch(m_app->doc().open(*file));
        return true;
    }
    default:
        return false;
    }
}

// m_closing turns away further close events while the question is open. If the user cancels it
// goes back to false, so the next attempt asks again; after a yes it stays true until the program
// exits.
QCoro::Task<void> MainShell::closeWindow()
{
    if (m_closing)
        co_return;
    m_closing = true;
    const FlowGuard life(this);
    const bool goOn = co_await life(m_app->doc().confirmDiscard());
    if (!goOn) {
        m_closing = false;
        co_return;
    }
    // Nothing is written after this: the snapshot goes once the last one has landed.
    co_await life(m_app->doc().finishAutosave());
    if (m_window)
        m_window->hide();
    m_exit();
}

// Receives drags over the shell's own bars; those over the page are taken by the event filter
// first.
void MainShell::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        m_dropHint->setGeometry(rect());
        m_dropHint->show();
        m_dropHint->raise();
    }
}

void MainShell::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    m_dropHint->hide();
}

// Opens the first local file among the addresses and ignores the rest, as the shell shows one
// document at a time.
void MainShell::dropEvent(QDropEvent* event)
{
    m_dropHint->hide();
    const auto urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            m_app->launch(m_app->doc().open(url.toLocalFile()));
            return;
        }
    }
}

void MainShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps a visible hint covering the whole shell. The test matters because a resize can arrive
    // before build() has created it.
    if (m_dropHint)
        m_dropHint->setGeometry(rect());
}

} // namespace orvel
