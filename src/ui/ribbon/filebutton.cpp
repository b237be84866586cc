/*
 * Draws two entry controls of the ribbon: a gradient pill with a translated label and a square
 * logo that scales with its window. The pill leaves click handling to its base class, while the
 * logo is a plain widget that handles hover and clicks itself. Unless its size is fixed, the logo
 * tracks its top-level window through an event filter, which follow renews whenever the logo is
 * reparented or shown.
 */
#include "filebutton.h"

#include "localization.h"
#include "ovtheme.h"
#include "ribbontooltip.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvel {

FileButton::FileButton(Action action, QWidget* parent)
    : HoverSurface(parent)
{
    setAction(std::move(action));
    retranslate();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Also used by the constructor for the first label. The width depends on the text, so the layout
// has to be told to ask for the size again, not just to repaint.
void FileButton::retranslate()
{
    m_label = S::current().tabFile();
    setAccessibleName(m_label);
    updateGeometry();
    update();
}

QSize FileButton::sizeHint() const
{
    const QFontMetrics fm(AppTheme::font(13, QFont::DemiBold));
    return {fm.horizontalAdvance(m_label) + 32, 30};
}

void FileButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.topRight());
    // Hovering or pressing moves the gradient one step darker: orange to light orange becomes dark
    // orange to orange.
    const bool dim = isHovered() || isPressed();
    g.setColorAt(0, dim ? OvColors::orangeDark() : OvColors::orange());
    g.setColorAt(1, dim ? OvColors::orange() : OvColors::orangeLight());
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A radius of half the height makes the ends full semicircles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(Qt::white);
    p.setFont(AppTheme::font(13, QFont::DemiBold));
    p.drawText(r, Qt::AlignCenter, m_label);
}

BigLogo::BigLogo(std::function<void()> action, std::optional<int> fixedSize, QWidget* parent)
    : QWidget(parent)
    , m_action(std::move(action))
    , m_fixed(fixedSize)
    , m_image(imagePath())
{
    setCursor(Qt::PointingHandCursor);
    RibbonTooltip::attach(this, S::current().tabFile());
    setAccessibleName(S::current().tabFile());
    // The window is not known yet, so sizeFor(0) gives the small 56 px size until follow measures
    // the real width.
    resizeTo(m_fixed.value_or(sizeFor(0)));
}

// The limit is inclusive: 1499 gives 56 and 1500 gives 74.
int BigLogo::sizeFor(int windowWidth)
{
    return windowWidth >= 1500 ? 74 : 56;
}

QString BigLogo::imagePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/app/assets/logo.png");
}

void BigLogo::resizeTo(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

// Does nothing for a fixed size. Otherwise it moves the event filter from the old window to the
// new one, so a logo taken to another window no longer reacts to the first. m_window is a QPointer
// and turns null if that window is destroyed. A logo without a parent is its own window; it is
// then skipped, as it would be sizing itself by its own width.
void BigLogo::follow()
{
    if (m_fixed)
        return;
    QWidget* w = window();
    if (w != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = w;
        if (w && w != this)
            w->installEventFilter(this);
    }
    if (w && w != this)
        resizeTo(sizeFor(w->width()));
}

bool BigLogo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        resizeTo(sizeFor(m_window->width()));
    return QWidget::eventFilter(watched, event);
}

// This event comes only when the logo's own parent changes. If an ancestor is moved to another
// window, showEvent picks up the change.
void BigLogo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        follow();
    QWidget::changeEvent(event);
}

void BigLogo::showEvent(QShowEvent* event)
{
    follow();
    QWidget::showEvent(event);
}

void BigLogo::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void BigLogo::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void BigLogo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_action) {
        // The copy keeps the function alive even if running it destroys the logo.
        const auto action = m_action;
        action();
    }
}

void BigLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at 1/1.04 of the widget so the hover growth stays inside it.
    const double scale = m_hovered ? 1.0 : 1.0 / 1.04;
    const double side = width() * scale;
    const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
    const double radius = side * 0.22;
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.setClipPath(clip);
    // The image is loaded once in the constructor; a missing or unreadable file leaves it null and
    // leads to the fallback below.
    if (!m_image.isNull()) {
        p.drawPixmap(r, m_image, QRectF(m_image.rect()));
        return;
    }
    // Without the asset: the accent square with the initial, so the control stays usable.
    p.fillRect(r, OvColors::titleGradient(r));
    p.setPen(Qt::white);
    p.setFont(AppTheme::font(side * 0.55, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("O"));
}

} // namespace orvel
