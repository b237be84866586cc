/*
 * Builds a window's own caption strip: a logo, a centred title that also drags the window, and
 * buttons that minimise, maximise and close it. Document, settings and rebuild signals lead to one
 * rebuild, which writes the title into the strip and onto the window and renews the tooltips.
 * Window state flows the other way: clicks and double clicks ask the window to change, and an
 * event filter on it updates the maximise glyph once the state has changed, whoever caused it.
 */
#include "titlebar.h"

#include "appcontroller.h"
#include "documentcontroller.h"
#include "localization.h"
#include "ovtheme.h"
#include "settingsservice.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace orvel {

// ---------------------------------------------------------------------------------------------
// CaptionButton

CaptionButton::CaptionButton(Icon glyph, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_hover(new QVariantAnimation(this))
    , m_tooltipTimer(new QTimer(this))
{
    setFixedSize(46, TitleBar::kHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    m_hover->setDuration(120);
    m_hover->setStartValue(0.0);
    m_hover->setEndValue(1.0);
    // The animated value is the hover strength from 0 to 1 that paintEvent reads, so each step
    // needs a repaint.
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_tooltipTimer->setSingleShot(true);
    m_tooltipTimer->setInterval(kTooltipDelayMs);
    connect(m_tooltipTimer, &QTimer::timeout, this, [this] {
        // The text is read when the timer fires, so a tooltip changed during the wait appears in
        // its new form.
        if (underMouse() && !toolTip().isEmpty())
            QToolTip::showText(QCursor::pos(), toolTip(), this);
    });
}

void CaptionButton::setGlyph(Icon glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    update();
}

// Close gets an opaque red; the other glyphs get white at 14 %, which lightens the gradient
// beneath.
QColor CaptionButton::hoverColor(Icon glyph)
{
    if (glyph == Icon::close)
        return QColor(0xC4, 0x2B, 0x1C);
    QColor c(Qt::white);
    c.setAlphaF(0.14);
    return c;
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double t = m_hover->currentValue().isValid() ? m_hover->currentValue().toDouble() : 0.0;
    if (t > 0) {
        QColor c = hoverColor(m_glyph);
        // The fade scales the colour's own alpha: halfway, t = 0.5 gives 0.5 for close and 0.14 *
        // 0.5 = 0.07 for the others.
        c.setAlphaF(c.alphaF() * t);
        p.fillRect(rect(), c);
    }
    Icons::paint(p, m_glyph, QRectF(rect()), Qt::white);
}

bool CaptionButton::event(QEvent* event)
{
    // The tooltip waits longer than the application's; it comes from our own timer.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractButton::event(event);
}

void CaptionButton::enterEvent(QEnterEvent* event)
{
    // Turning a running animation around continues from its present value, so a quick pass of the
    // pointer fades without a jump. When it is stopped, start() begins at the end that fits the
    // direction.
    m_hover->setDirection(QAbstractAnimation::Forward);
    if (m_hover->state() != QAbstractAnimation::Running)
        m_hover->start();
    m_tooltipTimer->start();
    QAbstractButton::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event)
{
    m_hover->setDirection(QAbstractAnimation::Backward);
    if (m_hover->state() != QAbstractAnimation::Running)
        m_hover->start();
    // Both calls are needed: stop() cancels a tooltip still pending, hideText() removes one
    // already shown.
    m_tooltipTimer->stop();
    QToolTip::hideText();
    QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// WindowButtons

WindowButtons::WindowButtons(QWidget* window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_minimize(new CaptionButton(Icon::minimize, this))
    , m_maximize(new CaptionButton(Icon::maximize, this))
    , m_close(new CaptionButton(Icon::close, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);
    setFixedHeight(TitleBar::kHeight);

    connect(m_minimize, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });
    connect(m_maximize, &QAbstractButton::clicked, this, [this] {
        if (!m_window)
            return;
        // m_maximized is not flipped here; eventFilter does that when the window reports its new
        // state, so a request that has no effect leaves the glyph correct.
        if (m_maximized)
            m_window->showNormal();
        else
            m_window->showMaximized();
    });
    // The shell intercepts the close event and asks about unsaved changes.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->close();
    });

    if (m_window) {
        m_window->installEventFilter(this);
        m_maximized = m_window->isMaximized();
    }
    // Sets the glyph for a window that is already maximised, since no state event would announce
    // that.
    setMaximized(m_maximized);
    retranslate();
}

WindowButtons::~WindowButtons()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

// Leaving the minimised state is tested first, because the window may come back maximised or
// normal: from minimised plus maximised to maximised gives restore, and eventFilter then asks the
// window which it is. The isMin tests keep minimising from counting as a size change: maximised to
// minimised gives none, whether or not the maximised flag is kept, so the glyph stays as it was.
WindowButtons::StateEvent WindowButtons::classify(Qt::WindowStates oldState,
                                                  Qt::WindowStates newState)
{
    const bool wasMin = oldState.testFlag(Qt::WindowMinimized);
    const bool isMin = newState.testFlag(Qt::WindowMinimized);
    const bool wasMax = oldState.testFlag(Qt::WindowMaximized);
    const bool isMax = newState.testFlag(Qt::WindowMaximized);
    if (wasMin && !isMin)
        return StateEvent::restore;
    if (!wasMax && isMax && !isMin)
        return StateEvent::maximize;
    if (wasMax && !isMax && !isMin)
        return StateEvent::unmaximize;
    return StateEvent::none;
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        switch (classify(change->oldState(), m_window->windowState())) {
        case StateEvent::maximize:
            setMaximized(true);
            break;
        case StateEvent::unmaximize:
            setMaximized(false);
            nudgeSize();
            break;
        case StateEvent::restore:
            setMaximized(m_window->isMaximized());
            // setMaximized has just refreshed m_maximized, so this tests the state the window came
            // back in.
            if (!m_maximized)
                nudgeSize();
            break;
        case StateEvent::none:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::setMaximized(bool maximized)
{
    m_maximized = maximized;
    m_maximize->setGlyph(maximized ? Icon::restore : Icon::maximize);
    // The maximise tooltip depends on m_maximized, so it is renewed after the assignment above.
    retranslate();
}

void WindowButtons::retranslate()
{
    const S s = S::current();
    m_minimize->setToolTip(s.minimize());
    m_maximize->setToolTip(m_maximized ? s.restoreWindow() : s.maximize());
    m_close->setToolTip(s.close());
}

void WindowButtons::nudgeSize()
{
    // Some window managers leave the content unpainted after a state change; a one-pixel
    // resize and back forces a new layout and paint.
    QPointer<QWidget> window = m_window;
    // The window may be destroyed, maximised or minimised during the delay, so the state is
    // checked when the timer fires. The QPointer turns null if the window dies, and the timer
    // itself is dropped with this object.
    QTimer::singleShot(kNudgeDelayMs, this, [window] {
        if (!window || window->isMaximized() || window->isMinimized())
            return;
        const QSize size = window->size();
        window->resize(size + QSize(1, 1));
        window->resize(size);
    });
}

// ---------------------------------------------------------------------------------------------
// TitleArea

TitleArea::TitleArea(QWidget* window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(TitleBar::kHeight);
    // Lets the layout squeeze the title in a narrow window; paintEvent then shortens the text with
    // an ellipsis.
    setMinimumWidth(0);
}

void TitleArea::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void TitleArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont f = AppTheme::font(12.5);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRect area = rect().adjusted(8, 0, -8, 0);
    const QString shown = QFontMetrics(f).elidedText(m_text, Qt::ElideRight, area.width());
    p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void TitleArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_window) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow* handle = m_window->windowHandle();
    // When the platform takes over the move, m_dragOffset stays empty and mouseMoveEvent leaves
    // the window alone.
    if (handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    // No system move on this platform: follow the pointer ourselves.
    if (!m_window->isMaximized())
        m_dragOffset = event->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
    event->accept();
}

void TitleArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset && m_window && (event->buttons() & Qt::LeftButton)) {
        // The offset was taken from the frame's corner because move() places the frame. With the
        // frame at (100, 50) and a press at (340, 60) it is (240, 10), so a pointer at (400, 90)
        // puts the frame at (160, 80). A window that was maximised at the press has no offset and
        // stays put.
        m_window->move(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TitleArea::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void TitleArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_window) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Without an offset, moves with the button still down cannot drag the window after its state
    // changes. The base handler is not called on this path, as it would pass the event to
    // mousePressEvent and could start a new drag.
    m_dragOffset.reset();
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// TitleBar

TitleBar::TitleBar(AppController& app, QWidget* window, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_window(window)
    , m_title(new TitleArea(window, this))
    , m_buttons(new WindowButtons(window, this))
{
    setFixedHeight(kHeight);
    // Qt then skips clearing the background, so paintEvent must cover the whole rectangle, as its
    // gradient fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* logoLabel = new QLabel(this);
    logoLabel->setFixedSize(24, 24);
    logoLabel->setPixmap(logo(24, devicePixelRatioF()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(12);
    row->addWidget(logoLabel, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(m_title, 1);
    row->addWidget(m_buttons);

    connect(&app.doc(), &DocumentController::changed, this, &TitleBar::rebuild);
    connect(&app.bridge(), &EditorBridge::dirtyChanged, this, &TitleBar::rebuild);
    connect(&app, &AppController::rebuildRequested, this, &TitleBar::rebuild);
    if (SettingsService::isInitialized())
        connect(&SettingsService::instance(), &SettingsService::changed, this, &TitleBar::rebuild);
    rebuild();
}

// A dirty document called Letter reads "Letter •" before the suffix; otherwise the suffix follows
// the name directly.
QString TitleBar::titleText(const QString& title, bool dirty)
{
    return title + (dirty ? QStringLiteral(" •") : QString())
           + QStringLiteral("  —  ORVEL WORD");
}

// The same parts as in titleText, but with single spaces around the dash.
QString TitleBar::windowTitle(const QString& title, bool dirty)
{
    return title + (dirty ? QStringLiteral(" •") : QString()) + QStringLiteral(" — ORVEL WORD");
}

QString TitleBar::text() const
{
    return m_title->text();
}

void TitleBar::rebuild()
{
    m_title->setText(titleText(m_app.doc().title(), m_app.doc().isDirty()));
    // The taskbar and the window switcher tell several open documents apart by it.
    if (m_window && m_window->isWindow())
        m_window->setWindowTitle(windowTitle(m_app.doc().title(), m_app.doc().isDirty()));
    m_buttons->retranslate();
    // The title area asks for a repaint when its text changes; the gradient behind it needs this
    // request of its own.
    update();
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), OvColors::titleGradient(QRectF(rect())));
}

// Scales to device pixels, then marks the result with dpr so it draws at the logical size: 24 at a
// ratio of 1.5 gives 36 pixels shown as 24. The source is loaded on the first call and kept, so
// the application object must exist by then.
QPixmap TitleBar::logo(int size, qreal dpr)
{
    static const QPixmap source(QCoreApplication::applicationDirPath()
                                + QStringLiteral("/data/app/assets/logo.png"));
    const int pixels = int(std::lround(size * dpr));
    QPixmap pm;
    if (!source.isNull()) {
        pm = source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        // A white tile with the accent ring stands in when the assets were not installed.
        pm = QPixmap(pixels, pixels);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // All measures are fractions of the tile, so the mark keeps its proportions: at 36 pixels
        // the ring's box starts at 9 and is 18 wide, with a pen of 4.32.
        p.drawRoundedRect(QRectF(0, 0, pixels, pixels), pixels * 0.22, pixels * 0.22);
        p.setPen(QPen(OvColors::blue(), pixels * 0.12));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(pixels * 0.25, pixels * 0.25, pixels * 0.5, pixels * 0.5));
    }
    pm.setDevicePixelRatio(dpr);
    return pm;
}

} // namespace orvel
