#pragma once

#include "hoversurface.h"

#include <QFrame>
#include <QPointer>

#include <functional>

namespace orvel {

// The popup frame of a ribbon menu, in the menu style of the theme.
class RibbonMenuPopup : public QFrame
{
    Q_OBJECT

public:
    // anchor: the button that opened it; a press on it closes the popup without reopening it.
    RibbonMenuPopup(QWidget* anchor, QWidget* content);

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
};

// A control owning a popup menu. The button's action toggles the menu; the menu opens 4 px
// below the button and is rebuilt at every opening; entries close it before they act.
class RibbonDropdown : public QWidget
{
    Q_OBJECT

public:
    using Action = HoverSurface::Action;
    using ButtonBuilder = std::function<QWidget*(Action toggle)>;
    using MenuBuilder = std::function<QWidget*(Action close)>;

    RibbonDropdown(const ButtonBuilder& button, MenuBuilder menu, QWidget* parent = nullptr);

    QWidget* button() const { return m_button; }
    // The open popup, nullptr while closed.
    RibbonMenuPopup* popup() const { return m_popup; }
    bool isOpen() const { return m_popup && m_popup->isVisible(); }

    void open();
    void close();
    void toggle();

    static constexpr int kGap = 4;

signals:
    void opened();
    void closed();

private:
    QWidget* m_button = nullptr;
    MenuBuilder m_menu;
    QPointer<RibbonMenuPopup> m_popup;
};

} // namespace orvel
