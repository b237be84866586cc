/*
 * Opens a menu in a popup window under a button and reports when it opens and closes.
 * RibbonDropdown makes a new popup for each opening and holds it through a guarded pointer, while
 * the popup deletes itself on closing. Hiding the popup ends in hideEvent(), whose closed() signal
 * clears the dropdown's pointer and is then passed on.
 */
#include "ribbondropdown.h"

#include "ovtheme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace orvel {

RibbonMenuPopup::RibbonMenuPopup(QWidget* anchor, QWidget* content)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("ovMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(AppTheme::menuStyle(OvPalette::of(this)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 6, 1, 6);
    layout->setSpacing(0);
    content->setParent(this);
    layout->addWidget(content);
}

// An open popup also receives presses made outside its frame, so the position decides between
// closing and normal handling.
void RibbonMenuPopup::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        // A press on the button that opened the menu only closes it: replaying it to the
        // button would open the menu again at once.
        if (m_anchor) {
            const QPoint local = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
            if (m_anchor->rect().contains(local))
                setAttribute(Qt::WA_NoMouseReplay);
        }
        close();
        return;
    }
    QFrame::mousePressEvent(event);
}

void RibbonMenuPopup::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Cuts the window's corners to the style sheet's 8 px radius.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 8, 8);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void RibbonMenuPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

RibbonDropdown::RibbonDropdown(const ButtonBuilder& button, MenuBuilder menu, QWidget* parent)
    : QWidget(parent)
    , m_menu(std::move(menu))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder runs before m_button is set, so it may store the toggle action but must not call
    // it yet.
    m_button = button([this] { toggle(); });
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RibbonDropdown::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

void RibbonDropdown::open()
{
    if (isOpen())
        return;
    QWidget* content = m_menu([this] { close(); });
    m_popup = new RibbonMenuPopup(m_button, content);
    // The pointer is cleared before closed() goes out, so a listener sees isOpen() as false and
    // can call open() again.
    connect(m_popup, &RibbonMenuPopup::closed, this, [this] {
        m_popup = nullptr;
        emit closed();
    });
    // Sizes the popup before it is shown, since the clamp below needs its width.
    m_popup->adjustSize();
    QPoint at = m_button->mapToGlobal(QPoint(0, m_button->height() + kGap));
    if (const QScreen* screen = m_button->screen()) {
        const QRect area = screen->availableGeometry();
        // Limits the sideways position only. With an area from 0 to 1919 and a popup 300 px wide,
        // x = 1800 becomes 1619. For a popup wider than the area, the inner max keeps the upper
        // bound from falling below the lower one, as std::clamp requires, and the menu starts at
        // the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(),
                                                          area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    emit opened();
}

void RibbonDropdown::close()
{
    if (m_popup)
        m_popup->close();
}

} // namespace orvel
